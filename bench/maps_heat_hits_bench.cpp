// The heat map's hits and the case list at scale: the hits of a 10-row x
// 5-column selection on the crosstab corpus (50,000 cases x 2,000
// keywords, millions of keyword records) in memory and disk mode, and the
// listing of 500 cases of a 50,000-record data file.
//
//   maps_heat_hits_bench [cases] [keywords]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/CrosstabCorpus.h"
#include "maps/CaseList.h"
#include "maps/HeatMapHits.h"
#include "platform/DbfTable.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  namespace fs = std::filesystem;
  const uint32_t cases = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 50000;
  const int keywords = argc > 2 ? std::atoi(argv[2]) : 2000;
  const fs::path temp = fs::temp_directory_path() / ("heat_hits_bench_" + std::to_string(::getpid()));
  fs::create_directories(temp);
  const std::vector<std::string> words = bench::CorpusWords(keywords);

  // The selection: the 10 most frequent keywords (the worst case) x 5 of
  // the 10 groups.
  const std::vector<std::string> rows(words.begin(), words.begin() + std::min<size_t>(10, words.size()));
  const std::vector<int> columns = {0, 2, 4, 6, 8};
  for (bool disk : {false, true}) {
    CaseRecordStore store({1, 2, OccurrenceUnit::SameCase}, disk, temp);
    auto t0 = Clock::now();
    bench::FillCrosstabCorpus(store, words, cases, 10);
    std::printf("%s store: %u cases, %d keywords, %llu records, built in %.2f s\n", disk ? "disk" : "memory", cases,
                keywords, static_cast<unsigned long long>(store.RowCount()), Seconds(t0));
    const CrossGroups groups = store.GetTempValue(2, words);
    size_t hits = 0;
    const bench::Timing t = bench::Median3([&] { hits = FindHeatHits(store, groups, rows, columns).size(); });
    std::printf("hits of 10 rows x 5 columns (%s): %zu hits, median %.3f s (cpu %.3f s)\n", disk ? "disk" : "memory",
                hits, t.wall, t.cpu);
  }

  // The case list: 500 cases of a 50,000-record data file with a header of
  // two variables and two text variables.
  const fs::path file = temp / "CASES.DBF";
  {
    auto t = DbfTable::Create(file, {{"REGION", 'N', 4, 0}, {"NAME", 'C', 20, 0}, {"TEXT", 'C', 250, 0},
                                     {"NOTE", 'M', 10, 0}});
    std::string text;
    for (int i = 0; i < 40; ++i) text += words[static_cast<size_t>(i % words.size())] + " ";
    for (uint32_t r = 1; r <= 50000; ++r) {
      t->Append();
      t->SetNumber(0, r % 10);
      t->SetString(1, "case " + std::to_string(r));
      t->SetString(2, text.substr(0, 250));
      t->SetString(3, text + text);
      t->Post();
    }
    t->Close();
  }
  auto table = DbfTable::Open(file);
  CaseListInput in;
  in.table = table.get();
  in.checked = {"REGION", "NAME"};
  in.textVariables = {"TEXT", "NOTE"};
  std::string selection = ";";
  for (uint32_t k = 0; k < 500; ++k) selection += "case #" + std::to_string(1 + (k * 9973u) % 50000u) + ";";
  size_t lines = 0;
  const bench::Timing t =
      bench::Median3([&] { lines = CaseListLines(in, ParseCaseSelection(selection, table->RecordCount())).size(); });
  std::printf("case list of 500 cases: %zu lines, median %.3f s (cpu %.3f s)\n", lines, t.wall, t.cpu);
  table.reset();
  fs::remove_all(temp);
  return 0;
}
