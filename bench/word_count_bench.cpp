// The word count on a host data file: the real run the main window calls,
// on a generated corpus (bench/make_corpus.cpp) next to a bare floor on the
// same texts, or on any data file.
//
//   word_count_bench DIR [--dict none|D1|D2] [--disk] [--lemma LANGUAGE]
//                        [--program FOLDER] [--no-crosstab] [--threads N] [--block CASES]
//   word_count_bench DIR --floor        read + tokenize + hash count only
//   word_count_bench DIR --tokenize-only   read + tokenize only
//   word_count_bench DIR --dump FILE    write every text to FILE (for wc -w)
//   word_count_bench --data FILE TEXTVAR... [/ CROSSVAR...] [--dict FILE.CAT]
//                    [--lemma LANGUAGE] [--threads N] [--disk] [--compare-wc]
//                    [--program FOLDER]
//
// Prints MB of text per second, cases per second, tokens per second and
// the peak resident memory of the process; with --compare-wc also the time
// of `LC_ALL=C wc -w` over the same texts dumped to a file, as a ratio.
// Run each mode in its own process so the peaks do not mix.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "engine/HostVariables.h"
#include "engine/RunState.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"
#include "engine/WordCount.h"
#include "platform/DbfTable.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

using lexi::bench::Clock;
using lexi::bench::CpuSeconds;
using lexi::bench::PeakMiB;
using lexi::bench::Seconds;
using lexi::bench::ThreadCpuSeconds;

// Bytes of text and number of cases (reads every memo once: also warms the
// page cache for the timed pass).
void TextSize(lexi::DbfTable& table, double& bytes, uint32_t& cases) {
  bytes = 0;
  cases = 0;
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.Go(r);
    bytes += static_cast<double>(table.GetString(0).size());
    ++cases;
  }
}

// Services that note when each pass after the record loop starts.
class PhaseUi : public lexi::SilentUiServices {
 public:
  std::vector<std::pair<std::string, Clock::time_point>> phases;
  void SetStatusText(const std::string& text) override {
    if (text.rfind("Words processed", 0) != 0) phases.emplace_back(text, Clock::now());
  }
  // How long each pass took, the first from start.
  void Print(Clock::time_point start) const {
    Clock::time_point last = start;
    std::string name = "compile + record loop";
    for (const auto& [text, at] : phases) {
      std::printf("  %-28s %.2f s\n", name.c_str(), std::chrono::duration<double>(at - last).count());
      name = text;
      last = at;
    }
    std::printf("  %-28s %.2f s\n", (name + " .. end").c_str(), Seconds(last));
  }
};

// Where the count's time went: its phases, the driving thread's waits, the
// merge thread's and the workers' busy time (as a share of the loop).
void PrintProfile(const lexi::CountProfile& p) {
  std::printf("  phases: set-up %.2f s, record loop %.2f s, after the loop %.2f s\n", p.setup, p.loop, p.after);
  const double loop = p.loop > 0 ? p.loop : 1;
  std::printf("  driving thread: reading %.2f s, waiting for a block %.2f s, for the merge thread %.2f s, "
              "taking blocks back %.2f s; merge thread busy %.2f s (%.0f%%, CPU %.2f s)\n",
              p.readWait, p.blockWait, p.mergeWait, p.takeBack, p.mergeBusy, 100 * p.mergeBusy / loop, p.mergeCpu);
  if (p.workerBusy.empty()) return;
  double busy = 0, idle = 0;
  for (size_t w = 0; w < p.workerBusy.size(); ++w) {
    busy += p.workerBusy[w];
    idle += p.workerIdle[w];
  }
  const double n = static_cast<double>(p.workerBusy.size());
  std::printf("  workers: busy %.2f s each (%.0f%% of the loop), waiting for a block %.2f s each\n", busy / n,
              100 * busy / n / loop, idle / n);
  std::printf("  window: at most %zu blocks held, %.1f MiB of text; spare blocks at most %.1f MiB\n", p.heldBlocksPeak,
              static_cast<double>(p.heldTextPeak) / 1048576.0, static_cast<double>(p.spareRoomPeak) / 1048576.0);
}

}  // namespace

namespace word_count_bench {

using namespace lexi;

// The --data form's command line.
struct DataArgs {
  fs::path file;
  std::vector<std::string> textVariables, crossVariables;
  std::string dict, lemma;
  fs::path program;
  int threads = 0;
  bool disk = false, compareWc = false;
};

bool ParseDataArgs(int argc, char** argv, DataArgs& a) {
  int i = 2;
  if (i >= argc) return false;
  a.file = argv[i++];
  bool cross = false;
  for (; i < argc && std::strncmp(argv[i], "--", 2) != 0; ++i) {
    if (!std::strcmp(argv[i], "/")) cross = true;
    else (cross ? a.crossVariables : a.textVariables).push_back(argv[i]);
  }
  for (; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dict") && i + 1 < argc) a.dict = argv[++i];
    else if (!std::strcmp(argv[i], "--lemma") && i + 1 < argc) a.lemma = argv[++i];
    else if (!std::strcmp(argv[i], "--program") && i + 1 < argc) a.program = argv[++i];
    else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) a.threads = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--disk")) a.disk = true;
    else if (!std::strcmp(argv[i], "--compare-wc")) a.compareWc = true;
    else return false;
  }
  return !a.textVariables.empty();
}

// Every text of the text variables, record by record, one line each (when
// out is given); returns their bytes.
double DumpTexts(DbfTable& table, const std::vector<int>& fields, std::ostream* out) {
  double bytes = 0;
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.Go(r);
    for (const int f : fields) {
      const std::string t = table.GetString(f);
      bytes += static_cast<double>(t.size());
      if (out) *out << t << '\n';
    }
  }
  return bytes;
}

// Seconds `LC_ALL=C wc -w file` takes (its output discarded), wall clock
// and CPU; a negative wall time when it cannot be run.
struct ToolTime {
  double wall = -1, cpu = 0;
};
ToolTime TimeWordCountTool(const fs::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string path = file.string();
  char wc[] = "wc", w[] = "-w", locale[] = "LC_ALL=C";
  char* args[] = {wc, w, path.data(), nullptr};
  char* env[] = {locale, nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "wc", &actions, nullptr, args, env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  ToolTime t;
  t.wall = Seconds(start);
  t.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return t;
}

// The resident set of this process now, in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

int RunDataForm(int argc, char** argv) {
  DataArgs a;
  a.program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  if (!ParseDataArgs(argc, argv, a)) {
    std::fprintf(stderr,
                 "usage: word_count_bench --data FILE TEXTVAR... [/ CROSSVAR...] [--dict FILE.CAT] "
                 "[--lemma LANGUAGE] [--threads N] [--disk] [--compare-wc] [--program FOLDER]\n");
    return 2;
  }
  auto table = DbfTable::Open(a.file);
  std::vector<int> textFields;
  for (const std::string& v : a.textVariables) {
    const auto f = table->FieldIndex(v);
    if (!f) {
      std::fprintf(stderr, "Variable not found: %s\n", v.c_str());
      return 1;
    }
    textFields.push_back(*f);
  }
  // Reading every text once also warms the page cache for the timed count.
  const double bytes = DumpTexts(*table, textFields, nullptr);
  const uint32_t records = table->RecordCount();
  std::printf("text: %.1f MB in %u records\n", bytes / 1e6, records);

  DbfTable& data = *table;
  bench::CorpusCount setup(a.file, std::move(table), a.textVariables, a.crossVariables, a.dict, a.disk, a.lemma,
                           a.program);
  setup.input.Threading.Threads = a.threads;
  CountProfile profile;
  setup.input.Threading.Profile = &profile;
  const AnalysisOptions& options = setup.options;
  const WordCountInput& input = setup.input;

  PhaseUi ui;
  RunState state(ui);
  state.Show = ShowMode::Included;
  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  const double drivingStart = ThreadCpuSeconds();
  const WordCountResult result = CountWords(state, options, input);
  const double s = Seconds(start);
  const double cpu = CpuSeconds() - cpuStart;
  const double driving = ThreadCpuSeconds() - drivingStart;
  const double peak = PeakMiB();
  std::printf("count (%s, %s%s, threads %d): %.2f s (CPU %.2f s, driving thread %.2f s), %.1f MB/s, %.0f cases/s, "
              "%.0f tokens/s, peak %.0f MiB (%.2f x the text)\n",
              a.dict.empty() ? "no dictionary" : a.dict.c_str(), a.disk ? "disk" : "memory",
              a.lemma.empty() ? "" : ", lemmas", result.Workers, s, cpu, driving, bytes / 1e6 / s,
              static_cast<double>(state.ValidCaseCount) / s, static_cast<double>(state.WordsProcessed) / s, peak,
              peak * 1048576.0 / bytes);
  std::printf("  cases %lld (excluded %lld), tokens %lld, words %d, keywords %d%s%s\n",
              static_cast<long long>(state.ValidCaseCount), static_cast<long long>(state.ExcludedCases),
              static_cast<long long>(state.WordsProcessed), state.WordFreqList.Count(), state.KeywordFreqList.Count(),
              result.Error.empty() ? "" : ", error: ", result.Error.c_str());
  // Where the peak goes: the case store, and what stays resident after the
  // count (the store, the lists). Their difference is only a hint of what
  // the record loop held while it ran (the counters' word tables, the
  // blocks): freed heap the allocator keeps counts as resident, and the
  // peak is read after the count.
  const double resident = ResidentMiB();
  std::printf("  memory: case store %.0f MiB (%llu rows), resident after the count %.0f MiB, "
              "peak - resident after %.0f MiB\n",
              state.CaseRecords ? static_cast<double>(state.CaseRecords->MemoryBytes()) / 1048576.0 : 0.0,
              state.CaseRecords ? static_cast<unsigned long long>(state.CaseRecords->RowCount()) : 0ULL, resident,
              peak - resident);
  PrintProfile(profile);
  ui.Print(start);
  if (a.compareWc) {
    const fs::path dump = setup.temp.path() / "texts.txt";
    {
      std::ofstream out(dump, std::ios::binary);
      DumpTexts(data, textFields, &out);
    }
    const ToolTime wc = TimeWordCountTool(dump);
    if (wc.wall < 0) {
      std::fprintf(stderr, "LC_ALL=C wc -w could not be run\n");
      return 1;
    }
    std::printf("LC_ALL=C wc -w on the same texts: %.2f s (CPU %.2f s, %.1f MB/s); the count takes %.2f x its "
                "time (%.2f x its CPU time)\n",
                wc.wall, wc.cpu, bytes / 1e6 / wc.wall, s / wc.wall, wc.cpu > 0 ? cpu / wc.cpu : 0.0);
  }
  return result.Error.empty() ? 0 : 1;
}

}  // namespace word_count_bench

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc >= 2 && !std::strcmp(argv[1], "--data")) return word_count_bench::RunDataForm(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: word_count_bench DIR [--dict none|D1|D2] [--disk] [--floor] [--dump FILE]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::string dict = "D2", lemma, dump;
  fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  bool disk = false, floor = false, noCrosstab = false, noHash = false;
  int threads = 0, block = 0;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dict") && i + 1 < argc) dict = argv[++i];
    else if (!std::strcmp(argv[i], "--disk")) disk = true;
    else if (!std::strcmp(argv[i], "--floor")) floor = true;
    else if (!std::strcmp(argv[i], "--tokenize-only")) floor = noHash = true;
    else if (!std::strcmp(argv[i], "--no-crosstab")) noCrosstab = true;
    else if (!std::strcmp(argv[i], "--lemma") && i + 1 < argc) lemma = argv[++i];
    else if (!std::strcmp(argv[i], "--program") && i + 1 < argc) program = argv[++i];
    else if (!std::strcmp(argv[i], "--dump") && i + 1 < argc) dump = argv[++i];
    else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) threads = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--block") && i + 1 < argc) block = std::atoi(argv[++i]);
  }

  auto table = DbfTable::Open(dir / "BENCH.DBF");
  if (!dump.empty()) {
    std::FILE* f = std::fopen(dump.c_str(), "wb");
    if (!f) return 1;
    for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
      table->Go(r);
      const std::string t = table->GetString(0);
      std::fwrite(t.data(), 1, t.size(), f);
      std::fputc('\n', f);
    }
    std::fclose(f);
    return 0;
  }

  double bytes = 0;
  uint32_t cases = 0;
  const auto sizeStart = Clock::now();
  TextSize(*table, bytes, cases);
  const double readSeconds = Seconds(sizeStart);
  std::printf("text: %.1f MB in %u cases (reading the memos alone: %.2f s, %.0f MB/s)\n", bytes / 1e6, cases,
              readSeconds, bytes / 1e6 / readSeconds);

  if (floor) {
    // The floor: the same reads, the same tokenizer, one hash count.
    Tokenizer tok;
    tok.Options.UpperCaseWords = true;
    std::unordered_map<std::string, uint64_t> counts;
    std::string word;
    uint64_t tokens = 0;
    const auto start = Clock::now();
    RecordCursor cursor(*table);
    for (bool at = cursor.First(); at; at = cursor.Next()) {
      const std::string text = tok.NormalizeCase(table->GetString(0));
      TextCursor cur(text);
      tok.StartCase();
      while (!cur.Empty()) {
        tok.GetNextWord(cur, word);
        if (word.empty()) continue;
        if (!noHash) ++counts[word];
        ++tokens;
      }
    }
    const double s = Seconds(start);
    std::printf("floor (read + tokenize%s): %.2f s, %.1f MB/s, %.0f cases/s, %llu tokens, %zu words, "
                "peak %.0f MiB\n",
                noHash ? "" : " + hash count", s, bytes / 1e6 / s, cases / s, static_cast<unsigned long long>(tokens),
                counts.size(), PeakMiB());
    return 0;
  }

  // The real count, as the window runs it.
  PhaseUi ui;
  RunState state(ui);
  state.Show = ShowMode::Included;
  bench::CorpusCount setup(dir, std::move(table), dict, disk, noCrosstab, lemma, program);
  setup.input.Threading.Threads = threads;
  setup.input.Threading.BlockSize = block;
  const AnalysisOptions& options = setup.options;
  const WordCountInput& input = setup.input;

  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  const double drivingStart = ThreadCpuSeconds();
  const WordCountResult result = CountWords(state, options, input);
  const double s = Seconds(start);
  const double cpu = CpuSeconds() - cpuStart;
  const double driving = ThreadCpuSeconds() - drivingStart;
  std::printf("count (dict %s, %s%s%s, %d workers): %.2f s (CPU %.2f s, driving thread %.2f s), %.1f MB/s, "
              "%.0f cases/s, peak %.0f MiB (%.2f x the text)\n",
              dict.c_str(), disk ? "disk" : "memory", lemma.empty() ? "" : ", lemmas", noCrosstab ? ", no crosstab" : "",
              result.Workers, s, cpu, driving, bytes / 1e6 / s, cases / s, PeakMiB(), PeakMiB() * 1048576.0 / bytes);
  std::printf("  cases %lld (excluded %lld), tokens %lld, words %d, keywords %d, per-case rows %llu, store %.0f MiB%s%s\n",
              static_cast<long long>(state.ValidCaseCount), static_cast<long long>(state.ExcludedCases),
              static_cast<long long>(state.WordsProcessed), state.WordFreqList.Count(), state.KeywordFreqList.Count(),
              static_cast<unsigned long long>(state.CaseRecords->RowCount()),
              static_cast<double>(state.CaseRecords->MemoryBytes()) / 1048576.0, result.Error.empty() ? "" : ", error: ",
              result.Error.c_str());
  ui.Print(start);
  return 0;
}
