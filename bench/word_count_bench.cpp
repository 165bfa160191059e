// The word count on a generated data file (bench/make_corpus.cpp): the real
// run the main window calls, next to a bare floor on the same texts.
//
//   word_count_bench DIR [--dict none|D1|D2] [--disk] [--lemma LANGUAGE]
//                        [--program FOLDER] [--no-crosstab] [--threads N]
//   word_count_bench DIR --floor        read + tokenize + hash count only
//   word_count_bench DIR --tokenize-only   read + tokenize only
//   word_count_bench DIR --dump FILE    write every text to FILE (for wc -w)
//
// Prints MB of text per second, cases per second and the peak resident
// memory of the process. Run each mode in its own process so the peaks do
// not mix.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>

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
using lexi::bench::PeakMiB;
using lexi::bench::Seconds;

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
};

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc < 2) {
    std::fprintf(stderr, "usage: word_count_bench DIR [--dict none|D1|D2] [--disk] [--floor] [--dump FILE]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::string dict = "D2", lemma, dump;
  fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  bool disk = false, floor = false, noCrosstab = false, noHash = false;
  int threads = 0;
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
  const AnalysisOptions& options = setup.options;
  const WordCountInput& input = setup.input;

  const auto start = Clock::now();
  const WordCountResult result = CountWords(state, options, input);
  const double s = Seconds(start);
  std::printf("count (dict %s, %s%s%s, %d workers): %.2f s, %.1f MB/s, %.0f cases/s, peak %.0f MiB (%.2f x the text)\n",
              dict.c_str(), disk ? "disk" : "memory", lemma.empty() ? "" : ", lemmas", noCrosstab ? ", no crosstab" : "",
              threads, s, bytes / 1e6 / s, cases / s, PeakMiB(), PeakMiB() * 1048576.0 / bytes);
  std::printf("  cases %lld (excluded %lld), tokens %lld, words %d, keywords %d, per-case rows %llu, store %.0f MiB%s%s\n",
              static_cast<long long>(state.ValidCaseCount), static_cast<long long>(state.ExcludedCases),
              static_cast<long long>(state.WordsProcessed), state.WordFreqList.Count(), state.KeywordFreqList.Count(),
              static_cast<unsigned long long>(state.CaseRecords->RowCount()),
              static_cast<double>(state.CaseRecords->MemoryBytes()) / 1048576.0, result.Error.empty() ? "" : ", error: ",
              result.Error.c_str());
  Clock::time_point last = start;
  std::string name = "compile + record loop";
  for (const auto& [text, at] : ui.phases) {
    std::printf("  %-28s %.2f s\n", name.c_str(), std::chrono::duration<double>(at - last).count());
    name = text;
    last = at;
  }
  std::printf("  %-28s %.2f s\n", (name + " .. end").c_str(), Seconds(last));
  return 0;
}
