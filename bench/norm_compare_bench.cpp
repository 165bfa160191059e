// Comparing the frequency table with a 1,000,000-line word-frequency file:
// the categorization dictionary D2 of the word-count corpus
// (bench/make_corpus) compiled, a table of 200,000 rows (its keywords and
// made-up words), and a file whose lines are dictionary entries, table
// words (in lower case), words that only a pattern matches and unknown
// words. Then a resort of the table by its Z column.
//   build/release/bench/make_corpus /tmp/corpus --mb 10
//   taskset -c 2 build/release/bench/norm_compare_bench /tmp/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/NormComparison.h"
#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "engine/DictionaryMatch.h"
#include "engine/UiHelpers.h"
#include "platform/AtomicFile.h"

int main(int argc, char** argv) {
  using namespace lexi;
  using lexi::bench::Clock;
  if (argc < 2) {
    std::fprintf(stderr, "usage: norm_compare_bench CORPUSDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  SilentUiServices ui;
  RunState state{ui};
  lexi::bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "D2", false, true, "", dir);
  Tokenizer tok;
  state.Dictionary.CompileDictionaries(setup.options, setup.input.Tree, CompileHooks{}, tok, state.KeywordFreqList, ui);

  // The table: every keyword, then made-up words up to 200,000 rows.
  constexpr int kRows = 200000;
  char word[32];
  double total = 0;
  for (int i = 0; i < state.KeywordFreqList.Count(); ++i) {
    const int at = state.WordFreqList.Add(state.KeywordFreqList.Strings(i));
    state.WordFreqList.SetValue(at, 1, 1 + i % 300);
    total += 1 + i % 300;
  }
  for (int i = 0; state.WordFreqList.Count() < kRows; ++i) {
    std::snprintf(word, sizeof word, "GW%06d", i);
    const int at = state.WordFreqList.Add(word);
    state.WordFreqList.SetValue(at, 1, 1 + i % 97);
    total += 1 + i % 97;
  }
  state.TotalWordsRead = total * 3;
  state.Show = ShowMode::All;
  FillWordGrid(state);

  // The file: entries, table words, pattern-only words and unknown words.
  std::vector<std::string> entries;
  for (int i = 0; i < state.Dictionary.InclusionList.Count(); ++i) {
    const std::string& e = state.Dictionary.InclusionList.Strings(i);
    if (!HasWildcard(e) && e.find('_') == std::string::npos && e.find('@') == std::string::npos) entries.push_back(e);
  }
  const std::filesystem::path file = setup.temp.path() / "bench.wfreq";
  {
    AtomicFileWriter out(file);
    out.Write("D2.CAT\t\t\t\t3\tFFFFFTFFFFFFTT\t30\t30\t_'-\r\n");
    for (int i = 0; i < 1000000; ++i) {
      switch (i % 4) {
        case 0: out.Write(entries[static_cast<size_t>(i / 4) % entries.size()]); break;
        case 1: std::snprintf(word, sizeof word, "gw%06d", (i / 4) % kRows); out.Write(word); break;
        case 2: std::snprintf(word, sizeof word, "S%07dQ", i); out.Write(word); break;
        default: std::snprintf(word, sizeof word, "X%07d", i); out.Write(word); break;
      }
      std::snprintf(word, sizeof word, "\t%d\r\n", 1 + i % 5000);
      out.Write(word);
    }
    out.Commit();
  }

  ComparisonFileCache cache;
  const auto t0 = Clock::now();
  const ComparisonFile& parsed = cache.Load(file, kFrequencyNotANumber);
  const auto t1 = Clock::now();
  ApplyFrequencyFile(state, parsed, state.Dictionary, setup.options, nullptr);
  const auto t2 = Clock::now();
  // Applying again: the file is kept, only the table is computed.
  ApplyFrequencyFile(state, cache.Load(file, kFrequencyNotANumber), state.Dictionary, setup.options, nullptr);
  const auto t3 = Clock::now();
  state.WordGrid.SortRowsByValue(state, 10, false);
  const auto t4 = Clock::now();
  int withShare = 0;
  for (int r = 0; r < state.WordGrid.RowCount(); ++r) withShare += !std::isnan(state.WordGrid.RowShare(r));
  std::printf("ApplyFrequencies: %zu lines, %d rows (%d compared), %zu dictionary entries: read %.0f ms, "
              "apply %.0f ms, total %.0f ms; again %.0f ms; resort by Z %.0f ms\n",
              parsed.Lines.size(), state.WordGrid.RowCount(), withShare,
              static_cast<size_t>(state.Dictionary.InclusionList.Count()), lexi::bench::Ms(t0, t1),
              lexi::bench::Ms(t1, t2), lexi::bench::Ms(t0, t2), lexi::bench::Ms(t2, t3), lexi::bench::Ms(t3, t4));
  return 0;
}
