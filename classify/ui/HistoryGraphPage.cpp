/*
 * Builds the Graph page. PlotWhat chooses what is plotted, and PlotWhat2 the X column that the
 * history rows are sorted by. Below the boxes are a ChartView and the edit, copy, save and print
 * commands. Redraw sorts the history page's rows, makes that page show them, and rebuilds the
 * chart from them. Changing PlotWhat refills PlotWhat2's choices and redraws once; changing
 * PlotWhat2 redraws directly. Copy, save and print all use ChartOnWhite.
 */
#include "classify/ui/HistoryGraphPage.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "classify/HistoryChart.h"
#include "classify/ui/HistoryPage.h"
#include "engine/ui/PictureSaving.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "maps/ChartFile.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartRenderer.h"

namespace lexi {

namespace history_graph_page_impl {

void Fill(QComboBox* box, const std::vector<std::string>& items) {
  box->clear();
  for (const std::string& item : items) box->addItem(ToQString(item));
}

QPushButton* Button(QWidget* parent, const char* caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace history_graph_page_impl

HistoryGraphPage::HistoryGraphPage(UiServices& ui, const TFileDialog& saveChartDialog1, HistoryPage& history,
                                   QWidget* parent)
    : QWidget(parent), ui_(ui), saveChartDialog1_(saveChartDialog1), history_(history) {
  using namespace history_graph_page_impl;
  setObjectName("GraphPage");
  PlotWhat = new QComboBox(this);
  PlotWhat->setObjectName("PlotWhat");
  Fill(PlotWhat, PlotWhatItems());
  PlotWhat2 = new QComboBox(this);
  PlotWhat2->setObjectName("PlotWhat2");
  Fill(PlotWhat2, InitialPlotWhat2Items());
  HChart = new ChartView(this);
  HChart->setObjectName("HChart");
  HChart->setMinimumSize(320, 200);
  EditBtn = Button(this, "Edit chart", "EditChartBtn");
  // The copy button receives a callback, so the picture is rendered at the time of the copy.
  CopyBtn = ChartCopyButton(this, "CopyChartBtn", [this] { return ChartOnWhite(); });
  SaveBtn = Button(this, "Save chart", "SaveChartBtn");
  PrintBtn = Button(this, "Print chart", "PrintChartBtn");
  connect(PlotWhat, &QComboBox::currentIndexChanged, this, &HistoryGraphPage::PlotWhatChange);
  connect(PlotWhat2, &QComboBox::currentIndexChanged, this, &HistoryGraphPage::Redraw);
  connect(EditBtn, &QPushButton::clicked, this, &HistoryGraphPage::EditClick);
  connect(SaveBtn, &QPushButton::clicked, this, &HistoryGraphPage::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &HistoryGraphPage::PrintClick);

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(PlotWhat);
  boxes->addWidget(PlotWhat2);
  boxes->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{EditBtn, CopyBtn, SaveBtn, PrintBtn}) boxes->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addWidget(HChart, 1);
}

void HistoryGraphPage::PlotWhatChange() {
  {
    // The X choice is kept by its text. If the new list lacks it, findText gives -1 and max picks
    // item 0.
    const QString kept = PlotWhat2->currentText();
    // The blocker stops clear, addItem and setCurrentIndex from each firing Redraw. It ends with
    // this scope, before the single Redraw below.
    const QSignalBlocker block(PlotWhat2);
    // max(0, …) turns the -1 of a box with no current item into index 0.
    history_graph_page_impl::Fill(PlotWhat2, PlotWhat2Items(std::max(0, PlotWhat->currentIndex())));
    PlotWhat2->setCurrentIndex(std::max(0, PlotWhat2->findText(kept)));
  }
  Redraw();
}

void HistoryGraphPage::Redraw() {
  const std::string x = FromQString(PlotWhat2->currentText());
  // The sort reorders the history page's rows, so they are shown again before the chart is built
  // from them.
  SortHistoryRows(history_.Rows(), PlotXColumn(x));
  history_.ShowRows();
  // Assigning a new chart model drops any changes made earlier with "Edit chart".
  HChart->Chart() = BuildHistoryChart(history_.Rows(), std::max(0, PlotWhat->currentIndex()), x);
  HChart->update();
}

QtPicture HistoryGraphPage::ChartOnWhite() const {
  // This is a copy, so the view keeps its own background.
  ChartModel white = HChart->Chart();
  white.background = kWhite;
  // A view that has never been laid out has an empty size; 640×400 is used instead.
  const QSize size = HChart->size().isEmpty() ? QSize(640, 400) : HChart->size();
  return ChartPicture(white, size);
}

void HistoryGraphPage::EditClick() {
  // The view repaints only when EditChart returns true.
  if (EditChart(HChart->Chart(), "Edit chart", this)) HChart->update();
}

void HistoryGraphPage::SaveClick() {
  const ChartModel chart = HChart->Chart();
  // The lambda captures its own copy of the chart, so what it writes does not depend on later
  // redraws.
  SaveChartToDisk(ui_, saveChartDialog1_, ChartOnWhite(),
                  [chart](const std::filesystem::path& path) { WriteChartFile(path, chart); });
}

void HistoryGraphPage::PrintClick() { PrintPreview(ui_, ChartOnWhite(), this); }

}  // namespace lexi
