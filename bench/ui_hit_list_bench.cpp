// The heat map's hit list with 100,000 hits: the window made, shown and
// painted for the first time, and the additional variable's column, which
// reads the data file only for the rows it paints.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_hit_list_bench [cases keywords]
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/BenchUtil.h"
#include "bench/CrosstabCorpus.h"
#include "maps/HeatMapHits.h"
#include "maps/ui/HitListWindow.h"
#include "platform/DbfTable.h"

int main(int argc, char** argv) {
  using namespace lexi;
  namespace fs = std::filesystem;
  QApplication app(argc, argv);
  const uint32_t cases = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 50000;
  const int keywords = argc > 2 ? std::atoi(argv[2]) : 2000;
  const fs::path temp = fs::temp_directory_path() / ("hit_list_bench_" + std::to_string(::getpid()));
  fs::create_directories(temp);
  bench::CrosstabCorpus corpus(cases, keywords, 10);
  const CrossGroups groups = corpus.store.GetTempValue(2, corpus.words);
  const std::vector<std::string> rows(corpus.words.begin(), corpus.words.begin() + 10);
  std::vector<HeatHit> hits = FindHeatHits(corpus.store, groups, rows, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  if (hits.size() > 100000) hits.resize(100000);
  std::printf("%zu hits\n", hits.size());

  const fs::path file = temp / "HITS.DBF";
  {
    auto t = DbfTable::Create(file, {{"NAME", 'C', 20, 0}, {"TEXT", 'C', 60, 0}});
    for (uint32_t r = 1; r <= cases; ++r) {
      t->Append();
      t->SetString(0, "case " + std::to_string(r));
      t->SetString(1, "KEYWORD_0 KEYWORD_1 and other words");
      t->Post();
    }
    t->Close();
  }
  auto table = DbfTable::Open(file);
  HitListHost host;
  host.settingsFile = temp / "settings.ini";
  host.source.text = HitTextSource{&corpus.store, &groups, nullptr, "CODED", {"TEXT"}};
  host.source.valueHeading = "CODED";
  host.source.table = table.get();
  host.keywords = rows;

  // The window made, shown and painted once; then the same with the
  // additional column added and painted.
  size_t reads = 0;
  auto open = [&](bool extra) {
    THitDlg d(host, hits);
    d.show();
    QApplication::processEvents();
    d.repaint();
    if (!extra) return;
    d.AddVar->setCurrentText("NAME");
    d.HitGrid->viewport()->repaint();
    reads = d.Model().RecordsRead();
  };
  const bench::Timing first = bench::Median3([&] { open(false); });
  const bench::Timing withExtra = bench::Median3([&] { open(true); });
  std::printf("first paint of the hit list: median %.1f ms (cpu %.1f ms)\n", first.wall * 1000, first.cpu * 1000);
  std::printf("with the additional column: median %.1f ms (cpu %.1f ms), %zu records read for %zu rows\n",
              withExtra.wall * 1000, withExtra.cpu * 1000, reads, hits.size());
  table.reset();
  fs::remove_all(temp);
  return 0;
}
