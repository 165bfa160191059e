// The classification dialog's result pages on one core (run under taskset
// -c N, offscreen): a 300-class test result (a 303 x 303 confusion matrix,
// 30,000 documents) filling the result pages and painting the matrix's
// first screen; and the history chart redrawn over 1,000 history rows
// (sorting the table, building and painting the chart). Medians of 5
// runs, CPU time.
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_classification_results_bench
#include <QApplication>
#include <QImage>
#include <QTabWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/GridSaving.h"
#include "bench/BenchUtil.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/TestResultsPanel.h"
#include "engine/DataModule.h"
#include "engine/NumberFormat.h"

namespace ui_classification_results_bench {

// The "%03u" format pads the index to three digits, so k = 7 gives "class007" and the 300 names
// keep their numeric order.
std::string ClassName(uint64_t k) {
  char name[16];
  std::snprintf(name, sizeof name, "class%03u", static_cast<unsigned>(k));
  return name;
}

// 30,000 documents over 300 classes, 60 % right, with scores for the review.
lexi::TestResult LargeResult() {
  lexi::bench::Rng rng;
  lexi::TestResult r;
  std::string scores;
  for (int k = 0; k < 300; ++k) {
    r.ClassifierClasses.push_back(ClassName(uint64_t(k)));
    // Each class adds one tab-separated score, so every document carries the same 300 equal
    // scores.
    scores += "\t0.0033";
  }
  for (int d = 0; d < 30000; ++d) {
    const uint64_t actual = rng.Next() % 300;
    // A miss is drawn uniformly and can still hit the actual class, so the share right is 0.6 +
    // 0.4 / 300, just over 60 %.
    const uint64_t predicted = rng.Uniform() < 0.6 ? actual : rng.Next() % 300;
    // Documents are numbered from 1 to 30,000 as their identifiers.
    lexi::TallyPrediction(r, ClassName(actual), ClassName(predicted), std::to_string(d + 1), scores);
  }
  // Called once, after all 30,000 tallies.
  lexi::FinishTallies(r);
  return r;
}

// Members are destroyed in reverse order, so results goes first, before the save dialog, data
// module, tab widget and learn page that it holds references to.
struct Pages {
  explicit Pages(lexi::UiServices& ui) : saveInfo(ui), dm(ui) {
    // Parented to the tab widget, which deletes the page; learn is never deleted by hand.
    learn = new lexi::LearnTestPage(&tabs);
    tabs.addTab(learn, " Learn && Test ");
    results = std::make_unique<lexi::ClassificationResults>(lexi::ResultsContext{"CLASS", nullptr, "DATA.DBF", {"T1"}},
                                                            ui, ui, saveInfo, dm.SaveChartDialog1, tabs, *learn);
    // A real size and a shown widget give the grid and chart geometry to paint into.
    tabs.resize(1000, 760);
    tabs.show();
  }
  lexi::TSaveInfoDlg saveInfo;
  lexi::TDM dm;
  QTabWidget tabs;
  lexi::LearnTestPage* learn = nullptr;
  std::unique_ptr<lexi::ClassificationResults> results;
};

}  // namespace ui_classification_results_bench

int main(int argc, char** argv) {
  using namespace ui_classification_results_bench;
  QApplication app(argc, argv);
  lexi::SilentUiServices ui;
  const lexi::TestResult result = LargeResult();
  // Each run builds fresh pages, so their construction is part of the measured time.
  const double matrixMs = lexi::bench::MedianCpuMs([&] {
    Pages pages(ui);
    pages.results->ShowTestResult(result, {"All", false, "10 folds crossvalidation"}, nullptr, false);
    QTableView& grid = *pages.results->Panel->ClassGrid;
    // The image is the viewport's size, so only the matrix's first screen of cells is painted.
    QImage frame(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&frame);
  });
  std::printf("300 classes (303 x 303 matrix, 30,000 documents): result pages filled, first screen painted: %.1f ms\n",
              matrixMs);

  // These pages are kept outside the timing and reused for every chart run.
  Pages pages(ui);
  lexi::bench::Rng rng;
  for (int i = 0; i < 1000; ++i) {
    lexi::HistoryRow row;
    const int method = i % 7;
    row.Cells = {"kNN-" + std::to_string(method + 1), "Occur", std::to_string(10 + rng.Next() % 2000), "All",
                 "10 folds crossvalidation", lexi::FormatFixed(rng.Uniform(), 4), "0.5000", "0.5000", "1s",
                 "0.5000|0.5000|0.5000"};
    // Rows go straight into the history's row list; the timed Redraw builds the table and chart
    // from them.
    pages.results->History->Rows().push_back(std::move(row));
  }
  pages.tabs.setCurrentWidget(pages.results->Graph);
  lexi::HistoryGraphPage& graph = *pages.results->Graph;
  const double chartMs = lexi::bench::MedianCpuMs([&] {
    graph.Redraw();
    QImage frame(graph.HChart->size(), QImage::Format_RGB32);
    graph.HChart->render(&frame);
  });
  std::printf("History chart over 1,000 rows (sort, table, chart, paint): %.1f ms\n", chartMs);
  return 0;
}
