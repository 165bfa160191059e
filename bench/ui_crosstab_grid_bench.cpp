// The crosstab grid at width: a table of keywords by cases ("<cases
// number>", one column per case) built, shown through the crosstab model,
// laid out (a width per column) and painted offscreen. Prints the time of
// each step.
//
// With "dense" as the third argument the table by cases is stored dense
// (the comparison). Also prints the table's memory and the process's peak
// resident memory before and after the build.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/ui_crosstab_grid_bench [cases] [keywords] [dense]
#include <QApplication>
#include <QStyleFactory>
#include <QTableView>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "bench/BenchUtil.h"
#include "engine/UiHelpers.h"
#include "mainwin/ui/CrosstabTableModel.h"

int main(int argc, char** argv) {
  using lexi::bench::Clock;
  using lexi::bench::Ms;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const uint32_t cases = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 20000;
  const int keywords = argc > 2 ? std::atoi(argv[2]) : 500;
  const bool dense = argc > 3 && std::string(argv[3]) == "dense";

  // Keyword k is in a case with probability about 3 / (k + 1)^0.8.
  lexi::CaseRecordStore store({1, 1, lexi::OccurrenceUnit::SameCase}, false);
  lexi::FastStringList list;
  std::vector<std::string> words;
  for (int k = 0; k < keywords; ++k) words.push_back("KEYWORD_" + std::to_string(k));
  lexi::bench::Rng rng;
  for (uint32_t c = 0; c < cases; ++c) {
    store.BeginCase(c + 1, {lexi::CrossValue::Num(static_cast<double>(rng.Next() % 10))});
    double total = 0;
    for (int k = 0; k < keywords; ++k) {
      const double p = std::min(0.95, 3.0 / std::pow(k + 1.0, 0.8));
      if (rng.Uniform() >= p) continue;
      store.AddCount(words[static_cast<size_t>(k)], 1, 1, 1);
      list.AddCount(words[static_cast<size_t>(k)], c + 1, 1);
      total += 1;
    }
    store.EndCase(total + 20);
  }
  store.Finish();
  list.Sort();

  lexi::SilentUiServices ui;
  lexi::TeststatState teststat;
  lexi::CrosstabState crosstab;
  crosstab.ByCasesStorage = dense ? lexi::CrosstabTable::Storage::Dense : lexi::CrosstabTable::Storage::Sparse;
  lexi::CrosstabInput in;
  in.Store = &store;
  in.KeywordFreqList = &list;
  in.ProcessedWords = 1;
  in.TextVariables = {"TEXT"};
  in.CrossVariables = {"GROUP"};
  in.Ui = &ui;
  in.Teststat = &teststat;
  lexi::CrosstabChoices choices;
  choices.CrossWithIndex = 1;  // "<cases number>"

  lexi::CrosstabTableModel model(crosstab);
  QTableView view;
  view.setModel(&model);
  view.resize(1000, 700);
  view.show();
  app.processEvents();

  const double peakBefore = lexi::bench::PeakMiB();
  const auto t0 = Clock::now();
  crosstab.BuildCrosstab(in, choices);
  const auto t1 = Clock::now();
  const double peakAfterBuild = lexi::bench::PeakMiB();
  model.Refill();
  const auto t2 = Clock::now();
  lexi::LayOutCrosstabGrid(view, 0);
  const auto t3 = Clock::now();
  view.viewport()->repaint();
  app.processEvents();
  const auto t4 = Clock::now();
  view.scrollTo(model.index(model.rowCount() - 1, model.columnCount() - 1));
  view.viewport()->repaint();
  app.processEvents();
  const auto t5 = Clock::now();

  std::printf("crosstab grid: %d keywords x %u cases (%d columns), %s table, %llu records\n", keywords, cases,
              model.columnCount(), dense ? "dense" : "sparse", static_cast<unsigned long long>(store.RowCount()));
  std::printf("  table memory         %10.1f MiB\n",
              static_cast<double>(crosstab.CrosstabMatrix->MemoryBytes()) / (1024.0 * 1024.0));
  std::printf("  peak RSS before build %9.1f MiB, after build %.1f MiB (+%.1f)\n", peakBefore, peakAfterBuild,
              peakAfterBuild - peakBefore);
  std::printf("  build (tabulation)   %10.1f ms\n", Ms(t0, t1));
  std::printf("  model reset          %10.1f ms\n", Ms(t1, t2));
  std::printf("  layout (widths)      %10.1f ms\n", Ms(t2, t3));
  std::printf("  first paint          %10.1f ms\n", Ms(t3, t4));
  std::printf("  scroll to the end    %10.1f ms\n", Ms(t4, t5));
  std::printf("  total                %10.1f ms\n", Ms(t0, t5));
  return 0;
}
