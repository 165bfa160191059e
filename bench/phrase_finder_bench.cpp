// The phrase finder on a generated data file (bench/make_corpus.cpp), with
// the exclusion list of the corpus compiled, "Min words:" 2, "Max words:" 6
// and "Min frequency:" 2: the whole run (reading, counting, removal of the
// shorter phrases), its peak memory, and the n-gram counting alone.
//
//   phrase_finder_bench DIR [DUMPDIR]
//
// With DUMPDIR it also writes, for bench/phrase_reference.py:
//   segments.txt  one segment a line: its case number, TAB, its words
//   phrases.txt   every phrase of frequency >= 2 before the containment
//                 rule: phrase TAB frequency TAB cases
// Run on one core: taskset -c 2 build/release/bench/phrase_finder_bench DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/PhraseFinder.h"
#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"

namespace fs = std::filesystem;

namespace phrase_bench {

void Dump(const lexi::PhraseCorpus& corpus, const std::vector<lexi::PhraseItem>& phrases, const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream seg(dir / "segments.txt", std::ios::binary);
  for (size_t s = 0; s < corpus.SegmentCount(); ++s) {
    seg << corpus.SegmentCase(s) << '\t';
    const auto words = corpus.Segment(s);
    for (size_t k = 0; k < words.size(); ++k) seg << (k ? " " : "") << corpus.Word(words[k]);
    seg << '\n';
  }
  std::ofstream out(dir / "phrases.txt", std::ios::binary);
  for (const lexi::PhraseItem& p : phrases) out << p.Phrase << '\t' << p.Frequency << '\t' << p.Cases << '\n';
}

}  // namespace phrase_bench

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc < 2) {
    std::fprintf(stderr, "usage: phrase_finder_bench DIR [DUMPDIR]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "none", false, true, "", program);
  AnalysisOptions& o = setup.options;
  o.MinWords = 2;
  o.MaxWords = 6;
  o.MinFreqPhrase = 2;
  o.RemoveEndWithStop = true;
  // The exclusion list compiled as a count compiles it, without counting.
  Tokenizer tok;
  const CompileResult compiled =
      state.Dictionary.CompileDictionaries(o, std::vector<DictionaryItem>{}, CompileHooks{}, tok, state.KeywordFreqList, ui);
  (void)compiled;
  const double peakBefore = bench::PeakMiB();

  const TextSearchInput in = setup.SearchInput();
  PhraseCorpus corpus;
  const auto start = bench::Clock::now();
  const double cpu0 = bench::CpuSeconds();
  const PhraseRunResult r = FindPhrasesBtnClick(state, o, in, &corpus);
  const double seconds = bench::Seconds(start);
  const double cpu = bench::CpuSeconds() - cpu0;
  std::printf("phrase finder (MinWords 2, MaxWords 6, MinFreq 2, exclusion on): %.2f s (cpu %.2f s), %lld cases, "
              "%zu segments, %zu tokens, %zu words, %zu phrases listed, peak %.0f MiB (%.0f MiB before the run)%s\n",
              seconds, cpu, static_cast<long long>(r.CasesRead), corpus.SegmentCount(), corpus.TokenCount(),
              corpus.WordCount(), r.Phrases.size(), bench::PeakMiB(), peakBefore, r.Error.c_str());

  PhraseCountOptions all;
  all.MinWords = 2;
  all.MaxWords = 6;
  all.MinFreqPhrase = 2;
  const auto countStart = bench::Clock::now();
  const std::vector<PhraseItem> phrases = CountAllPhrases(corpus, all);
  std::printf("n-gram counting alone (2..6 words, frequency >= 2, no exclusion): %.2f s, %zu phrases\n",
              bench::Seconds(countStart), phrases.size());
  if (argc > 2) {
    phrase_bench::Dump(corpus, phrases, argv[2]);
    std::printf("dumped to %s\n", argv[2]);
  }
  return 0;
}
