/*
 * Runs the "Chart" dialog around one ChartView, whose ChartModel is the single state that every
 * button reads or changes. The bar and line radio buttons and the 3-D toggle rewrite the model
 * through ApplyBarView, ApplyLineView and Apply3DSetting, then set the view's mouse mode. Opening
 * a file, exchanging series and editing replace or change that same model in place. Copying,
 * saving and printing all take their picture from ChartOnWhite. A click on the chart stores the
 * hit series title and point label as the search target, and the Search item hands that target to
 * the caller's request.
 */
#include "maps/ui/ChartWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <exception>

#include "engine/ui/HelpKey.h"
#include "engine/ui/PictureSaving.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "maps/ChartFile.h"
#include "maps/ui/ChartEditorDialog.h"
#include "maps/ui/ChartOptionsDialog.h"
#include "maps/ui/ChartView.h"

namespace lexi {

namespace chartwindow_impl {

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace chartwindow_impl

TGraphDlg::TGraphDlg(ChartModel chart, UiServices& ui, const TFileDialog& saveChartDialog1, ChartSearchRequest search,
                     QWidget* parent)
    : QDialog(parent), ui_(ui), saveChartDialog1_(saveChartDialog1), search_(std::move(search)) {
  using namespace chartwindow_impl;
  setObjectName("GraphDlg");
  setWindowTitle("Chart");
  resize(820, 560);
  BarChart = new ChartView(this);
  BarChart->setObjectName("BarChart");
  BarChart->Chart() = std::move(chart);
  // The screen always shows the button-face background whatever the model brought; ChartOnWhite
  // swaps in white for output.
  BarChart->Chart().background = SystemColorValue(SystemColor::ButtonFace);

  BarBtn = new QRadioButton("Barchart", this);
  BarBtn->setObjectName("BarBtn");
  BarBtn->setChecked(true);
  LineBtn = new QRadioButton("Line chart", this);
  LineBtn->setObjectName("LineBtn");
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(BarBtn);
  kinds->addButton(LineBtn);
  EditBtn = Button(this, "Edit chart", "EditBtn");
  // The lambda calls ChartOnWhite at each copy, so it copies the current chart.
  CopyBtn = ChartCopyButton(this, "CopyBtn", [this] { return ChartOnWhite(); });
  OpenBtn = Button(this, "Open chart", "OpenBtn");
  SaveBtn = Button(this, "Save chart", "SaveBtn");
  ExchangeBtn = Button(this, "Exchange variables", "ExchangeBtn");
  View3DBtn = new QToolButton(this);
  View3DBtn->setObjectName("View3DBtn");
  View3DBtn->setText("3D View");
  View3DBtn->setCheckable(true);
  CloseBtn = Button(this, "Close", "CloseBtn");
  PrintBtn = Button(this, "Print chart", "PrintBtn");
  // F1 opens the window's help page.
  AddHelpKey(this, ui_, kHelpTopic);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  SearchItem = PopupMenu1->addAction("Search");
  SearchItem->setObjectName("SearchItem");
  // Search stays enabled or disabled for the dialog's whole life, depending only on whether a
  // request was given.
  SearchItem->setEnabled(static_cast<bool>(search_));

  auto* side = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{BarBtn, LineBtn, EditBtn, CopyBtn, OpenBtn, SaveBtn, ExchangeBtn,
                                                    View3DBtn, PrintBtn})
    side->addWidget(w);
  side->addStretch(1);
  side->addWidget(CloseBtn);
  auto* row = new QHBoxLayout(this);
  // The stretch factor 1 gives the chart all extra width; the button column keeps its natural
  // size.
  row->addWidget(BarChart, 1);
  row->addLayout(side);

  // The radio buttons react to clicked, which programmatic setChecked does not emit. The 3-D
  // button reacts to toggled, which it does emit; OpenClick blocks it for that reason.
  connect(BarBtn, &QRadioButton::clicked, this, &TGraphDlg::BarView);
  connect(LineBtn, &QRadioButton::clicked, this, &TGraphDlg::LineView);
  connect(View3DBtn, &QToolButton::toggled, this, &TGraphDlg::Set3D);
  connect(ExchangeBtn, &QPushButton::clicked, this, &TGraphDlg::ExchangeClick);
  connect(EditBtn, &QPushButton::clicked, this, &TGraphDlg::EditClick);
  connect(OpenBtn, &QPushButton::clicked, this, &TGraphDlg::OpenClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TGraphDlg::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &TGraphDlg::PrintClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(BarChart, &ChartView::Clicked, this, &TGraphDlg::ChartClicked);
  connect(SearchItem, &QAction::triggered, this, [this] {
    if (search_) search_(target_);
  });
}

ChartModel& TGraphDlg::Chart() { return BarChart->Chart(); }

void TGraphDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Activate runs only on the first show, so hiding and showing the dialog again keeps the chart
  // as the user left it.
  if (activated_) return;
  activated_ = true;
  Activate();
}

void TGraphDlg::Activate() {
  // With the bar button checked, the model is kept as constructed; only a checked line button
  // rewrites it.
  if (LineBtn->isChecked()) LineView();
  ExchangeBtn->setEnabled(CanExchangeSeries(Chart()));
}

void TGraphDlg::LineView() {
  // The view is applied for the current 3-D state, then Set3D reapplies the 3-D setting and the
  // matching mouse mode.
  ApplyLineView(Chart(), View3DBtn->isChecked());
  Set3D();
}

void TGraphDlg::BarView() {
  ApplyBarView(Chart(), View3DBtn->isChecked());
  Set3D();
}

void TGraphDlg::Set3D() {
  const bool on = View3DBtn->isChecked();
  Apply3DSetting(Chart(), on);
  // In 3-D a drag turns the chart; a click still offers the search.
  BarChart->SetMode(on ? ChartView::Mode::Rotate : ChartView::Mode::None);
  BarChart->update();
}

void TGraphDlg::ExchangeClick() {
  ExchangeSeries(Chart());
  Set3D();
  // Pending events, including the repaint that Set3D requested, are handled before the line view
  // is reapplied to the exchanged series. Whether exchanging is still possible is then recomputed
  // from the new model.
  QApplication::processEvents();
  if (LineBtn->isChecked()) LineView();
  ExchangeBtn->setEnabled(CanExchangeSeries(Chart()));
}

void TGraphDlg::EditClick() {
  int result = 0;
  {
    // The options dialog is scoped so it is destroyed before the advanced editor opens; its
    // callback repaints the chart while options change.
    TChartOptions options(Chart(), View3DBtn->isChecked(), [this] { BarChart->update(); }, this);
    result = options.exec();
  }
  if (result == TChartOptions::kAdvancedEditing) EditChart(Chart(), "Edit descriptive chart", this);
  BarChart->update();
}

void TGraphDlg::OpenClick() {
  FileChoice choice;
  // The filter is description and pattern separated by "|".
  choice.filter = "Lexitune chart|*.QVX";
  choice.defaultExtension = "QVX";
  const auto path = ui_.ChooseOpenFile(choice);
  if (!path) return;
  // The file is read whole before the chart shown is replaced: a file that
  // cannot be read leaves the chart as it was.
  ChartModel loaded;
  try {
    // ReadChartFile reports failure by throwing; the message is shown and the method returns
    // before the chart is touched.
    loaded = ReadChartFile(*path);
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
    return;
  }
  Chart() = std::move(loaded);
  {
    // Without the blockers, checking the 3-D button would call Set3D and rewrite the loaded model;
    // the mouse mode is instead set by hand below.
    const QSignalBlocker blockLine(LineBtn), blockBar(BarBtn), block3D(View3DBtn);
    (IsLineChart(Chart()) ? LineBtn : BarBtn)->setChecked(true);
    View3DBtn->setChecked(Chart().view.on);
  }
  BarChart->SetMode(Chart().view.on ? ChartView::Mode::Rotate : ChartView::Mode::None);
  ExchangeBtn->setEnabled(CanExchangeSeries(Chart()));
  BarChart->update();
}

QtPicture TGraphDlg::ChartOnWhite() const {
  // The picture paints a copy, so the screen keeps the button face.
  ChartModel white = BarChart->Chart();
  white.background = kWhite;
  return ChartPicture(white, BarChart->size());
}

void TGraphDlg::SaveClick() {
  // The chart is copied now, so the writer saves the model as it was at the click, with its screen
  // background, while the picture is on white.
  const ChartModel chart = BarChart->Chart();
  SaveChartToDisk(ui_, saveChartDialog1_, ChartOnWhite(),
                  [chart](const std::filesystem::path& path) { WriteChartFile(path, chart); });
}

void TGraphDlg::PrintClick() { PrintPreview(ui_, ChartOnWhite(), this); }

void TGraphDlg::ChartClicked(QPoint at) {
  const std::optional<ChartHit> hit = HitTestChart(Chart(), BarChart->size(), at);
  if (!hit) return;
  const ChartSeries& s = Chart().series[hit->series];
  // The target is the series title and the point's label; the Search item's caption is rebuilt
  // from it at each hit.
  target_ = {s.title, s.points[hit->point].label};
  SearchItem->setText(ToQString(ChartSearchCaption(target_)));
  // The menu opens with its corner 15 pixels up and left of the click point, in screen
  // coordinates.
  PopupMenu1->popup(BarChart->mapToGlobal(at - QPoint(15, 15)));
}

}  // namespace lexi
