// The classification dialog's own cost: opening it on a crosstab of
// keywords x 10 classes by case occurrence (the statistics, the grid model
// and the first paint, beside the crosstab's build), and a Run's time
// against the engine's time for the same learning and test.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_classification_dialog_bench [cases] [keywords]
#include <QApplication>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QComboBox>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/GridSaving.h"
#include "bench/CrosstabCorpus.h"
#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SelectFeaturesPage.h"

int main(int argc, char** argv) {
  using namespace lexi;
  using bench::Clock;
  using bench::CpuSeconds;
  using bench::Seconds;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const uint32_t cases = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 5000;
  const int keywords = argc > 2 ? std::atoi(argv[2]) : 20000;

  auto t0 = Clock::now();
  bench::CrosstabCorpus corpus(cases, keywords, 10);
  FastStringList list;
  for (const std::string& w : corpus.words) {
    const int i = list.Add(w);
    list.SetValue(i, 1, corpus.store.GetWordTotal(w, 0));
    list.SetValue(i, 2, corpus.store.GetWordTotal(w, 1));
  }
  SilentUiServices ui;
  corpus.in.KeywordFreqList = &list;
  corpus.in.TextVariables = {"TEXT"};
  corpus.in.CrossVariables = {"CODED", "FINE"};
  corpus.in.Ui = &ui;
  CrosstabState crosstab;
  CrosstabChoices choices;
  choices.CrossWithIndex = 2;
  choices.ValueKind = 1;
  crosstab.BuildCrosstab(corpus.in, choices);
  std::printf("corpus of %u cases and %d keywords with its crosstab: %.2f s\n", cases, keywords, Seconds(t0));
  if (!crosstab.CrosstabReady) return 1;

  ClassificationSource source;
  source.Store = &corpus.store;
  source.KeywordFreqList = &list;
  source.Crosstab = &crosstab;
  source.Choices = choices;
  source.ClassVariable = "CODED";
  source.ClassVariableIndex = 2;
  source.ValidCases = cases;
  source.MainUi = &ui;
  TSaveInfoDlg saveInfo(ui);

  t0 = Clock::now();
  double c0 = CpuSeconds();
  TClassificationDlg dialog(source, ui, saveInfo);
  if (!dialog.FormCreate()) return 1;
  dialog.show();
  dialog.repaint();
  QApplication::processEvents();
  std::printf("opening (statistics, grid model, first paint): %.3f s (CPU %.3f s), %zu rows\n", Seconds(t0),
              CpuSeconds() - c0, dialog.Selection().Rows().size());

  // A Run: naive Bayes, 10 folds, case occurrence; then the engine alone on
  // the same input and seed.
  LearnTestPage& page = *dialog.LearnPage;
  page.CrossvalidationMethod->setCurrentIndex(2);
  dialog.Learner().FixSeed(7);
  ClassificationLearner engine;
  engine.FixSeed(7);
  engine.ChangeSettings({0, 30, 0, 0, 2});
  LearnInput in;
  in.Store = &corpus.store;
  in.KeywordFreqList = &list;
  in.ClassVariable = 0;
  in.ValidCases = cases;
  in.Selected.assign(static_cast<size_t>(list.Count()), true);
  in.FeatureWeights.assign(static_cast<size_t>(list.Count()), 1.0);
  in.Ui = &ui;
  // Each Run learns and tests; the median CPU time of 5 of each, taken in turns.
  std::vector<double> dialogCpu, engineCpu;
  std::optional<TestResult> r;
  for (int k = 0; k < 5; ++k) {
    dialog.Learner().RequestRetrain();
    c0 = CpuSeconds();
    page.RunBtn->click();
    dialogCpu.push_back(CpuSeconds() - c0);
    engine.RequestRetrain();
    c0 = CpuSeconds();
    r = engine.Run(in);
    engineCpu.push_back(CpuSeconds() - c0);
  }
  std::sort(dialogCpu.begin(), dialogCpu.end());
  std::sort(engineCpu.begin(), engineCpu.end());
  const double d = dialogCpu[2], e = engineCpu[2];
  const bool same = r && dialog.LastResult() && r->Correct == dialog.LastResult()->Correct &&
                    r->Pairs == dialog.LastResult()->Pairs;
  std::printf("Run (learn and test, median CPU of 5): through the dialog %.3f s, the engine alone %.3f s; "
              "the dialog adds %.1f %%; same result: %s\n",
              d, e, 100.0 * (d - e) / e, same ? "yes" : "no");
  return same ? 0 : 1;
}
