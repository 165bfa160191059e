// The vocabulary finder on a generated data file (bench/make_corpus.cpp):
// the unknown-word scan with the program's English spelling dictionary
// ("Min frequency:" 2, irregular capitals on), the speller's answers asked
// against the distinct spellings, and the replacement pass of 50 pairs on a
// copy of the data file.
//
//   vocabulary_bench DIR [--dump FILE] [--no-replace]
//
// --dump writes every case text to FILE (cases separated by a byte 1) for
// bench/vocabulary_reference.py.
// Run on one core: taskset -c 2 build/release/bench/vocabulary_bench DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>

#include "analysis/KeywordRetrieval.h"
#include "analysis/VocabularyFinder.h"
#include "analysis/WordReplacement.h"
#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "engine/CaseText.h"
#include "engine/DataModule.h"
#include "platform/Cp1252.h"

namespace fs = std::filesystem;

namespace vocabulary_bench {

// The distinct spellings of the words the scan reads, counted on their own.
size_t DistinctSpellings(lexi::bench::CorpusCount& setup, const fs::path& dump) {
  std::unordered_set<std::string> seen;
  std::ofstream out;
  if (!dump.empty()) out.open(dump, std::ios::binary);
  const int field = *setup.table->FieldIndex("TEXT");
  bool first = true;
  for (bool at = setup.cursor.First(); at; at = setup.cursor.Next()) {
    const std::string text = lexi::GetCaseText(setup.cursor.Record(), field, {}, nullptr);
    if (out.is_open()) {
      if (!first) out.put('\x01');
      out << text;
      first = false;
    }
    const std::string clean = lexi::RemoveBracedText(text + " ");
    lexi::ForEachLetterRun(clean, [&](size_t s, size_t length) {
      if (length >= 2) seen.emplace(clean, s, length);
    });
  }
  return seen.size();
}

}  // namespace vocabulary_bench

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc < 2) {
    std::fprintf(stderr, "usage: vocabulary_bench DIR [--dump FILE] [--no-replace]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::path dump;
  bool replace = true;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dump") && i + 1 < argc) dump = argv[++i];
    else if (!std::strcmp(argv[i], "--no-replace")) replace = false;
  }
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  SilentUiServices ui;
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "none", false, true, "", program);
  AnalysisOptions& o = setup.options;
  o.MinFreq = 2;
  o.isIrregular = true;
  const SpellerSetup speller{program, {"American.adm"}, false, false};
  const uintmax_t bytes = fs::file_size(dir / "BENCH.FPT");

  Speller spell;
  const auto start = bench::Clock::now();
  const VocabularyScanResult r = ScanUnknownWords(spell, speller, o, setup.SearchInput(), ui);
  const double seconds = bench::Seconds(start);
  const size_t distinct = vocabulary_bench::DistinctSpellings(setup, dump);
  std::printf("unknown-word scan: %.2f s, %.1f MB/s of memo file (%.0f MB), %zu rows, speller asked %zu times while "
              "reading for %zu distinct spellings, %zu times in all\n",
              seconds, static_cast<double>(bytes) / 1e6 / seconds, static_cast<double>(bytes) / 1e6, r.Rows.size(),
              r.SpellerCallsReading, distinct, r.SpellerCalls);
  if (!replace) return 0;

  // 50 pairs from the listed words, over a copy of the data file.
  std::vector<ReplacementPair> pairs;
  for (size_t i = 0; i < r.Rows.size() && pairs.size() < 50; ++i)
    pairs.push_back({r.Rows[i].Word, cp1252::ToLower(r.Rows[i].Word) + "x"});
  const fs::path copy = setup.temp.path() / "COPY";
  fs::create_directories(copy);
  for (const char* f : {"BENCH.DBF", "BENCH.FPT"}) fs::copy_file(dir / f, copy / f);
  TDM dm(ui);
  dm.OpenTable1(copy / "BENCH.DBF");
  const auto replaceStart = bench::Clock::now();
  const ReplacementOutcome out = ApplyReplacements(dm, {{"TEXT"}, copy / "BENCH.DBF", {}}, pairs, ui);
  std::printf("replacements (%zu pairs): %.2f s, %lld records written%s\n", pairs.size(),
              bench::Seconds(replaceStart), static_cast<long long>(out.RecordsWritten),
              out.Done() ? "" : " (not carried out completely)");
  return 0;
}
