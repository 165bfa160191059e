// The keyword-in-context search.
//
//   kwic_search_bench --long
//       one 10 MB text with 50,000 hits, each context delimiter
//   kwic_search_bench DIR [--word WORD] [--disk]
//       on a generated data file (bench/make_corpus.cpp): the word count
//       (D2), then "User defined" for one word (by default the word whose
//       frequency is nearest 50,000), then "Included" for the keyword found
//       in the number of cases nearest 1 % of them
//
// Prints the times, the rows listed and the memory the rows hold.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/KwicSearch.h"
#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "platform/DbfTable.h"

namespace fs = std::filesystem;

namespace kwic_bench {

using lexi::bench::Clock;
using lexi::bench::PeakMiB;
using lexi::bench::Seconds;

// Estimates the heap the rows hold: the row vector's capacity times the row size, plus each row's
// four string capacities, plus each Cross entry's object size and capacity.
double RowBytes(const lexi::KwicResult& r) {
  double bytes = static_cast<double>(r.Rows.capacity() * sizeof(lexi::KwicRow));
  for (const lexi::KwicRow& row : r.Rows) {
    bytes += static_cast<double>(row.Left.capacity() + row.Keyword.capacity() + row.Right.capacity() +
                                 row.Variable.capacity());
    for (const std::string& c : row.Cross) bytes += static_cast<double>(sizeof(std::string) + c.capacity());
  }
  return bytes;
}

// Builds a fresh KwicInput and KwicState for every call, so no search reuses another's state. The
// word and list kind go into both the input and the options. Options is taken by value, so the
// caller's copy stays unchanged. Only RunKwicSearch is timed, and the time comes back through
// seconds.
lexi::KwicResult Search(lexi::RunState& state, lexi::AnalysisOptions options, const lexi::TextSearchInput& in,
                        int list, const std::string& word, double& seconds) {
  lexi::KwicInput input;
  // Assigning through the base reference copies only the TextSearchInput part and leaves the
  // KWIC-specific fields at their defaults.
  static_cast<lexi::TextSearchInput&>(input) = in;
  input.KWICWord = word;
  options.KWICList = list;
  options.KwicUserWord = word;
  lexi::KwicState kwic;
  const auto start = Clock::now();
  lexi::KwicResult r = lexi::RunKwicSearch(kwic, state, options, input, true);
  seconds = Seconds(start);
  return r;
}

int LongText() {
  using namespace lexi;
  PrivateTempFolder temp;
  const fs::path dbf = temp.path() / "LONG.DBF";
  std::string text;
  text.reserve(10'500'000);
  bench::Rng rng;
  int hits = 0;
  // Each block is 30 words of "word" plus a random letter, with every ninth word followed by ". ".
  // Then comes one target: hits 0, 4, 8… end with ".\r\n", giving paragraph breaks, and the others
  // end with " / ".
  while (text.size() < 10'000'000) {
    for (int k = 0; k < 30; ++k) {
      text += "word";
      text += static_cast<char>('a' + rng.Next() % 26);
      text += (k % 9 == 8) ? ". " : " ";
    }
    text += (hits % 4 == 0) ? "target.\r\n" : "target / ";
    ++hits;
  }
  {
    auto t = DbfTable::Create(dbf, {{"TEXT", 'M', 10, 0}});
    t->Append();
    t->SetMemo(0, text);
    t->Post();
    t->Close();
  }
  auto table = DbfTable::Open(dbf);
  RecordCursor cursor(*table);
  SilentUiServices ui;
  RunState state(ui);
  TextSearchInput in;
  in.Table = table.get();
  in.Cursor = &cursor;
  in.TextVariables = {"TEXT"};
  in.Folders.tempFolder = temp.path();
  AnalysisOptions options;
  options.SubstitutionActive = options.ExclusionActive = false;
  std::printf("one text of %.1f MB with %d hits\n", static_cast<double>(text.size()) / 1e6, hits);
  // Each name's index is the ContextDelimitor value it labels.
  const char* names[] = {"None", "Paragraph", "Sentences", "Use defined", "Window of n words"};
  for (int d = 0; d < 5; ++d) {
    options.ContextDelimitor = d;
    options.WithinSentence = true;
    double s = 0;
    // List kind 2 is the one main prints as "User defined".
    const KwicResult r = Search(state, options, in, 2, "TARGET", s);
    std::printf("  %-18s %.3f s, %zu rows%s\n", names[d], s, r.Rows.size(), r.Error.empty() ? "" : r.Error.c_str());
  }
  return 0;
}

}  // namespace kwic_bench

int main(int argc, char** argv) {
  using namespace lexi;
  using namespace kwic_bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: kwic_search_bench --long | DIR [--word WORD] [--disk]\n");
    return 2;
  }
  // --long ignores any further arguments.
  if (!std::strcmp(argv[1], "--long")) return LongText();
  const fs::path dir = argv[1];
  std::string word;
  bool disk = false;
  for (int i = 2; i < argc; ++i) {
    // A trailing --word with no value, and any unknown argument, are ignored.
    if (!std::strcmp(argv[i], "--word") && i + 1 < argc) word = argv[++i];
    else if (!std::strcmp(argv[i], "--disk")) disk = true;
  }
  // The bin folder beside the executable's folder, e.g. build/release/bench/kwic_search_bench
  // gives build/release/bin.
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "D2", disk, false, "", program);
  auto start = Clock::now();
  // The word list, keyword list and case records read below come from state after this count, so
  // it must run before the searches.
  const WordCountResult counted = CountWords(state, setup.options, setup.input);
  const double countSeconds = Seconds(start);
  std::printf("count (D2, %s): %.2f s, %lld cases, peak %.0f MiB%s\n", disk ? "disk" : "memory", countSeconds,
              static_cast<long long>(state.ValidCaseCount), PeakMiB(), counted.Error.c_str());

  const TextSearchInput in = setup.SearchInput();

  // Only words made entirely of A–Z that are not keywords qualify. Column 1 holds the frequency:
  // with 48,000 and 51,000 the gaps are 2,000 and 1,000, so the second wins. On a tie the first
  // word is kept. If nothing qualifies, word stays empty.
  if (word.empty()) {
    // The plain word whose frequency is nearest 50,000.
    const FastStringList& words = state.WordFreqList;
    double best = 1e300;
    for (int i = 0; i < words.Count(); ++i) {
      const std::string& w = words.Strings(i);
      if (w.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
      if (state.KeywordFreqList.IndexOf(w) >= 0) continue;
      const double gap = std::fabs(words.GetValue(i, 1) - 50000);
      if (gap < best) {
        best = gap;
        word = w;
      }
    }
  }
  double s = 0;
  const double peakBefore = PeakMiB();
  KwicResult r = Search(state, setup.options, in, 2, word, s);
  // Measured before r is overwritten below.
  const double rowBytes = RowBytes(r);
  // The average bytes per row is 0 when no rows were listed, which avoids a division by zero.
  std::printf("User defined \"%s\": %.2f s (%.2f x the count), %zu rows, %llu texts read, rows hold %.0f bytes a row; "
              "peak %.0f MiB (before %.0f)%s\n",
              word.c_str(), s, s / countSeconds, r.Rows.size(), static_cast<unsigned long long>(r.TextsRead),
              r.Rows.empty() ? 0.0 : rowBytes / static_cast<double>(r.Rows.size()), PeakMiB(), peakBefore,
              r.Error.c_str());
  // Drops the first result's rows before the next search runs.
  r = KwicResult{};

  // The keyword in the number of cases nearest 1 % of them.
  const FastStringList& keywords = state.KeywordFreqList;
  double cases = 0;
  const std::string keyword = bench::KeywordNearCaseShare(state, 0.01, cases);
  // The cases-by-keyword index is built on first use, once after the count.
  start = Clock::now();
  // Building the index here, with its own timing, keeps that cost out of the "Included" search
  // time. The build is skipped when there are no keywords.
  if (state.CaseRecords->KeywordCount() > 0) state.CaseRecords->CasesWithKeyword(0);
  std::printf("cases-by-keyword index over %llu rows: %.2f s\n",
              static_cast<unsigned long long>(state.CaseRecords->RowCount()), Seconds(start));
  // List kind 0 is the one printed as "Included".
  r = Search(state, setup.options, in, 0, keyword, s);
  std::printf("Included \"%s\" (%.0f cases): %.2f s, %llu texts read, %zu rows (frequency %.0f)%s\n", keyword.c_str(),
              cases, s, static_cast<unsigned long long>(r.TextsRead), r.Rows.size(),
              keywords.GetValue(keywords.IndexOf(keyword), 1), r.Error.c_str());
  return 0;
}
