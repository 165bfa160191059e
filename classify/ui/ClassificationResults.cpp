/*
 * Builds the result widgets once and then feeds each finished test pass into them. The constructor
 * puts a hidden TestResultsPanel into the learning page's vertical layout, adds the History and
 * Graph pages as notebook tabs, and wires two connections that redraw the chart. ShowTestResult
 * turns a result into labelled confusion counts and measures, gives them to the panel, adds a
 * history row, and then either clears or fills the error review. The connections are stored so
 * that the destructor can cut them.
 */
#include "classify/ui/ClassificationResults.h"

#include <QVBoxLayout>

#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/TestResultsPanel.h"
#include "engine/HostVariables.h"

namespace lexi {

ClassificationResults::ClassificationResults(ResultsContext context, UiServices& ui, UiServices& status,
                                             TSaveInfoDlg& saveInfo, const TFileDialog& saveChartDialog1,
                                             QTabWidget& pageControl, LearnTestPage& learnPage)
    : context_(std::move(context)), status_(status), pageControl_(pageControl) {
  // The panel is parented to the learning page, so Qt deletes it with that page; History and Graph
  // are parented to the notebook.
  Panel = new TestResultsPanel(ui, saveInfo, &learnPage);
  Panel->hide();  // shown by the first result
  // If the page has no vertical layout, the panel is still created and parented but is not placed
  // in any layout.
  if (auto* layout = qobject_cast<QVBoxLayout*>(learnPage.layout())) {
    // Above the page's closing stretch, taking the room it had.
    layout->insertWidget(layout->count() - 1, Panel, 1);
    // count() grew by one, so count()-1 now indexes the old last item, not the panel. For example,
    // with 3 items before, the panel sits at 2 and the old last item at 3.
    layout->setStretch(layout->count() - 1, 0);
  }
  History = new HistoryPage(ui, saveInfo, &pageControl);
  // Graph reads and sorts History's rows, so History has to exist first.
  Graph = new HistoryGraphPage(ui, saveChartDialog1, *History, &pageControl);
  pageControl.addTab(History, "History");
  pageControl.addTab(Graph, "Graph");
  connections_.push_back(QObject::connect(&pageControl, &QTabWidget::currentChanged, Graph, [this](int index) {
    QWidget* shown = pageControl_.widget(index);
    // Both tabs show the history order that Redraw sorts and refreshes, so switching to either one
    // redraws.
    if (shown == History || shown == Graph) Graph->Redraw();
  }));
  connections_.push_back(QObject::connect(History, &HistoryPage::HistoryChanged, Graph, [this] {
    // While neither page is visible, the redraw waits for the tab switch above.
    if (Graph->isVisible() || History->isVisible()) Graph->Redraw();
  }));
}

ClassificationResults::~ClassificationResults() {
  // The lambdas capture this, so they are disconnected before this object goes away while the
  // widgets may still live.
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

std::string ClassificationResults::Label(const std::string& value) const {
  // With no variable list, the raw value is its own label.
  return context_.Variables ? context_.Variables->ValueLabelText(value, context_.ClassVariable) : value;
}

void ClassificationResults::ShowTestResult(const TestResult& result, const HistoryRowInput& history,
                                           const ExternalTestSource* external, bool quiet) {
  std::vector<std::string> labels;
  labels.reserve(result.ActualClasses.size());
  // labels runs parallel to result.ActualClasses, index for index.
  for (const std::string& c : result.ActualClasses) labels.push_back(Label(c));
  // The counts are computed once and shared by the measures, the matrix and the confusion list.
  const ConfusionCounts counts = CountConfusions(result);
  const TestMeasures measures = MeasureTest(result, counts);
  Panel->ShowSummary(ResultTitle(context_.ClassVariable, result.Settings), measures);
  Panel->ShowMatrix(counts, measures, labels, status_);
  Panel->ShowConfusions(ConfusionList(counts, labels));
  // A history row is added on every pass, quiet or not.
  History->AddRun(MakeHistoryRow(result, measures, labels, history));
  if (quiet) {
    // A quiet pass clears any earlier error review instead of leaving a stale one.
    Panel->ClearErrors();
  } else {
    status_.SetStatusText("Prediction error");
    ErrorPreviewSource preview;
    // The external table is previewed only when the result is marked external and a source was
    // passed. Otherwise the dialog's own data file and text variables are used, with no stamp set.
    if (result.External && external) {
      preview.Table = external->Table;
      preview.TextFields = {external->TextField};
      preview.Stamp = StampOf(external->Table);
    } else {
      preview.Table = context_.DataFile;
      preview.TextFields = context_.TextVariables;
    }
    // Errors are labelled through Label, the same way as the matrix.
    Panel->ShowErrors(result, [this](const std::string& v) { return Label(v); }, std::move(preview));
  }
  // The panel is shown only after every part is filled, so the first result reveals a complete
  // panel.
  Panel->show();
}

}  // namespace lexi
