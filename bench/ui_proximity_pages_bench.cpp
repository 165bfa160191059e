// The dendrogram window's proximity and statistics pages on a synthetic
// run (random counts and similarities, a random agglomeration): building
// the proximity rows of one item and filling the proximity page at n items,
// the statistics model with the paint of one screen of its grid (800 x 600,
// offscreen), and the statistics grid saved as text at m items with the
// process's peak memory. Medians of 3.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_proximity_pages_bench [n=5000] [m=2000]
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "analysis/GridSaving.h"
#include "analysis/GridSource.h"
#include "bench/BenchUtil.h"
#include "maps/ClusterStatistics.h"
#include "maps/ui/ProximityPage.h"
#include "maps/ui/StatisticsPage.h"

namespace {

using namespace lexi;

std::shared_ptr<KeywordClusterResult> SyntheticRun(int n) {
  auto run = std::make_shared<KeywordClusterResult>();
  run->outcome = KeywordClusterResult::Outcome::Completed;
  bench::Rng rng;
  run->Counts = PairCounts(n);
  run->SimilarityMatrix = SingleMatrix(n, n);
  for (int i = 1; i <= n; ++i) {
    run->ItemNames.push_back("word" + std::to_string(i));
    const int own = 50 + static_cast<int>(rng.Uniform() * 500);
    run->Counts.Add(i, i, own);
    run->SimilarityMatrix.Put(i, i, static_cast<float>(own));
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double u = rng.Uniform();
      const int a = u < 0.5 ? 0 : static_cast<int>(u * 40);
      run->Counts.Add(i, j, a);
      run->SimilarityMatrix.Put(i, j, static_cast<float>(a / 100.0));
    }
  // A chain of merges: every item joins the cluster of item 1.
  for (int b = 2; b <= n; ++b) {
    run->Steps.Merges.push_back({1, b});
    run->Steps.MergeValues.push_back(1.0 / b);
  }
  for (int i = 1; i <= n; ++i) run->LeafOrder.push_back(i);
  return run;
}

class StatisticsSource : public GridSource {
 public:
  explicit StatisticsSource(const ClusterStatistics& s) : s_(s) {}
  int RowCount() const override { return s_.RowCount(); }
  int ColCount() const override { return s_.ColCount(); }
  std::string CellText(int row, int col) const override { return s_.CellText(row, col); }
  int ColumnWidth(int) const override { return 64; }

 private:
  const ClusterStatistics& s_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int m = argc > 2 ? std::atoi(argv[2]) : 2000;
  SilentUiServices ui;

  // The statistics grid saved as text at m items (first: the peak memory
  // is this part's).
  {
    const auto run = SyntheticRun(m);
    StatisticsInput in;
    in.source.run = run.get();
    const ClusterStatistics stats(in);
    const StatisticsSource grid(stats);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "proximity_bench_stats.TXT";
    const double before = bench::PeakMiB();
    const bench::Timing save = bench::Median3([&] { WriteGridInFormat(grid, GridFormat::Text, file); });
    std::printf("statistics grid saved as text, m = %d (%d x %d cells, %.0f MB): %.2f s wall, %.2f s cpu; "
                "peak RSS %.0f MiB (%.0f MiB before the save)\n",
                m, stats.RowCount(), stats.ColCount(), std::filesystem::file_size(file) / 1e6, save.wall, save.cpu,
                bench::PeakMiB(), before);
    std::filesystem::remove(file);
  }

  const auto run = SyntheticRun(n);
  ProximitySource source;
  source.run = run.get();
  const bench::Timing rows = bench::Median3([&] {
    volatile size_t count = ProximityRows(source, n / 2).size();
    (void)count;
  });
  std::printf("proximity rows of one item, n = %d: %.4f s wall, %.4f s cpu\n", n, rows.wall, rows.cpu);

  ProximityHost host;
  host.ui = &ui;
  TProximityPage page(host);
  page.resize(800, 600);
  page.show();
  page.SetRun(run, source, 0);
  const bench::Timing fill = bench::Median3([&] {
    page.ShowPage();
    page.grab();
  });
  std::printf("proximity page filled and painted, n = %d: %.3f s wall, %.3f s cpu\n", n, fill.wall, fill.cpu);

  TStatisticsPage stats(ui, nullptr);
  stats.resize(800, 600);
  stats.show();
  StatisticsInput in;
  in.source = source;
  stats.SetRun(run, in);
  const bench::Timing model = bench::Median3([&] {
    stats.MatrixTypeChange();
    stats.grab();
  });
  std::printf("statistics model (%d x %d cells) and one screen painted, n = %d: %.3f s wall, %.3f s cpu\n",
              stats.Model->rowCount(), stats.Model->columnCount(), n, model.wall, model.cpu);
  std::printf("peak RSS %.0f MiB\n", bench::PeakMiB());
  return 0;
}
