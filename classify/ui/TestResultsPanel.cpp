/*
 * Builds the panel that shows a test pass: a title label, a five-row summary grid, and three
 * result tabs for the confusion matrix, the confusion list and an error review with a text
 * preview. Each Show method fills one of these from the test result types, and ClearErrors empties
 * the review. The preview follows the current row of ErrorGrid and reads the record through the
 * source that ShowErrors last stored. Save and Print act on whichever tab is shown, using the tab
 * index as an index into kTitles.
 */
#include "classify/ui/TestResultsPanel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QVBoxLayout>
#include <exception>

#include "analysis/GridSaving.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace test_results_panel_impl {

// Cells are selectable but never editable, whatever the view's edit triggers are.
QTableWidgetItem* Item(const std::string& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* item = new QTableWidgetItem(ToQString(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(alignment);
  return item;
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The result pages in tab order, with their save and print titles.
struct PageTitles {
  const char* save;
  const char* print;
};
// The order must match the addTab calls in BuildPages, because SaveClick and PrintClick index this
// array with the current tab index.
constexpr PageTitles kTitles[] = {{"Confusion Matrix", "Confusion matrix"},
                                  {"Error lists", "Error lists"},
                                  {"Review errors", "Review errors"}};

}  // namespace test_results_panel_impl

TestResultsPanel::TestResultsPanel(UiServices& ui, TSaveInfoDlg& saveInfo, QWidget* parent)
    : QWidget(parent), ui_(ui), saveInfo_(saveInfo) {
  setObjectName("TestResultsPanel");
  TitlePanel = new QLabel(this);
  TitlePanel->setObjectName("TitlePanel");
  TitlePanel->setFrameShape(QFrame::Panel);
  TitlePanel->setFrameShadow(QFrame::Sunken);
  // Five rows match the five captions below; column 0 holds the caption and column 1 the value.
  SummaryGrid = new QTableWidget(5, 2, this);
  SummaryGrid->setObjectName("SummaryGrid");
  SummaryGrid->horizontalHeader()->hide();
  SummaryGrid->verticalHeader()->hide();
  SummaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SummaryGrid->setMaximumWidth(260);
  const char* const captions[] = {"Correct =", "Incorrect =", "Accuracy =", "Average precision =", "Average recall ="};
  for (int r = 0; r < 5; ++r) {
    SummaryGrid->setItem(r, 0, test_results_panel_impl::Item(captions[r]));
    // The value cells start empty and right-aligned. ShowSummary only changes their text, so they
    // have to exist from here on.
    SummaryGrid->setItem(r, 1, test_results_panel_impl::Item("", test_results_panel_impl::kRight));
  }
  SummaryGrid->resizeColumnToContents(0);
  // ResultPages is created here because the layout below adds it.
  BuildPages();
  SaveBtn = new QPushButton("Save", this);
  SaveBtn->setObjectName("SaveResultsBtn");
  PrintBtn = new QPushButton("Print", this);
  PrintBtn->setObjectName("PrintResultsBtn");
  connect(SaveBtn, &QPushButton::clicked, this, &TestResultsPanel::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &TestResultsPanel::PrintClick);

  auto* side = new QVBoxLayout;
  side->addWidget(SummaryGrid, 1);
  side->addWidget(SaveBtn);
  side->addWidget(PrintBtn);
  auto* body = new QHBoxLayout;
  body->addLayout(side);
  body->addWidget(ResultPages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TitlePanel);
  layout->addLayout(body, 1);
}

void TestResultsPanel::BuildPages() {
  ResultPages = new QTabWidget(this);
  ResultPages->setObjectName("ResultPages");
  ClassGrid = new QTableView(ResultPages);
  ClassGrid->setObjectName("ClassGrid");
  ClassModel = new ClassGridModel(ClassGrid);
  ClassGrid->setModel(ClassModel);
  ClassGrid->setItemDelegate(new MultiLineDelegate(ClassGrid));
  ClassGrid->horizontalHeader()->hide();
  ClassGrid->verticalHeader()->hide();
  // Every row has room for the four lines of a cell; sizing rows to their
  // contents would format every cell of a large matrix.
  ClassGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Four lines plus 6 pixels of padding, from the panel's font.
  ClassGrid->verticalHeader()->setDefaultSectionSize(4 * QFontMetrics(font()).lineSpacing() + 6);
  ClassGrid->horizontalHeader()->setDefaultSectionSize(90);

  EGrid = new QTableWidget(0, 4, ResultPages);
  EGrid->setObjectName("EGrid");
  EGrid->setHorizontalHeaderLabels({"Actual", "Predicted", "Frequency", "P"});
  EGrid->verticalHeader()->hide();
  EGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  EGrid->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* review = new QSplitter(Qt::Vertical, ResultPages);
  review->setObjectName("ReviewPage");
  ErrorGrid = new QTableView(review);
  ErrorGrid->setObjectName("ErrorGrid");
  ErrorModel = new ErrorListModel(ErrorGrid);
  // The model is cleared before the view gets it, so the review starts with no rows.
  ErrorModel->Clear();
  ErrorGrid->setModel(ErrorModel);
  ErrorGrid->verticalHeader()->hide();
  ErrorGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ErrorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  Preview = new QPlainTextEdit(review);
  Preview->setObjectName("Preview");
  Preview->setReadOnly(true);
  review->addWidget(ErrorGrid);
  review->addWidget(Preview);
  // The view's selection model exists only after setModel, so this connection has to follow it.
  // Moving to no row gives row -1, which clears the preview.
  connect(ErrorGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ShowPreview(current.row()); });

  ResultPages->addTab(ClassGrid, "Confusion matrix");
  ResultPages->addTab(EGrid, "Error list");
  ResultPages->addTab(review, "Review errors");
}

void TestResultsPanel::ShowSummary(const std::string& title, const TestMeasures& t) {
  TitlePanel->setText(ToQString(title));
  // The order matches the captions: the two counts as plain integers, and the three measures
  // through MeasureText.
  const std::string values[] = {std::to_string(t.Correct), std::to_string(t.Incorrect), MeasureText(t.Accuracy),
                                MeasureText(t.AveragePrecision), MeasureText(t.AverageRecall)};
  for (int r = 0; r < 5; ++r) SummaryGrid->item(r, 1)->setText(ToQString(values[r]));
}

void TestResultsPanel::ShowMatrix(const ConfusionCounts& counts, const TestMeasures& measures,
                                  const std::vector<std::string>& labels, UiServices& status) {
  status.SetStatusText("Confusion matrix 2");
  // The spans of an earlier matrix are removed first, because a new class count n changes which
  // cells should be merged.
  ClassGrid->clearSpans();
  const int n = counts.n;
  status.SetStatusText("Confusion matrix 3 " + std::to_string(n));
  ClassModel->SetResult(counts, measures, labels);
  // In row 0, the cells from column 1 onward are merged into one cell n + 1 columns wide. For n =
  // 3, that is columns 1 to 4.
  ClassGrid->setSpan(0, 1, 1, n + 1);
  // Row 0 holds a single line, so it gets one line height instead of the four-line default.
  ClassGrid->setRowHeight(0, QFontMetrics(font()).lineSpacing() + 6);
  ClassGrid->setColumnWidth(0, 110);
}

void TestResultsPanel::ShowConfusions(const std::vector<Confusion>& list) {
  using namespace test_results_panel_impl;
  // Sorting is switched off so that the table cannot move rows while they are being filled one by
  // one.
  EGrid->setSortingEnabled(false);
  // The row count is set to exactly the list's size, so rows left from a longer earlier list are
  // dropped, and setItem replaces the old cells.
  EGrid->setRowCount(int(list.size()));
  for (int r = 0; r < int(list.size()); ++r) {
    const Confusion& c = list[size_t(r)];
    EGrid->setItem(r, 0, Item(c.Actual));
    EGrid->setItem(r, 1, Item(c.Predicted));
    EGrid->setItem(r, 2, Item(c.Frequency, kRight));
    EGrid->setItem(r, 3, Item(c.P, kRight));
  }
}

void TestResultsPanel::ShowErrors(const TestResult& result, const std::function<std::string(const std::string&)>& label,
                                  ErrorPreviewSource preview) {
  // The source is stored before the model changes, so a preview triggered by the new rows reads
  // from the new test's records.
  previewSource_ = std::move(preview);
  Preview->clear();
  ErrorModel->SetErrors(result.Errors, result.ClassifierClasses, label);
}

void TestResultsPanel::ClearErrors() {
  // Resetting the source as well means no later preview can read records of the earlier pass.
  previewSource_ = {};
  Preview->clear();
  ErrorModel->Clear();
}

void TestResultsPanel::ShowPreview(int row) {
  // Row -1 comes from a cleared selection; a row past the end can follow a model reset.
  if (row < 0 || row >= ErrorModel->rowCount()) {
    Preview->clear();
    return;
  }
  // A record that cannot be read says so in the preview; nothing else
  // changes.
  try {
    Preview->setPlainText(ToQString(ErrorRecordText(previewSource_, ErrorModel->RecordOf(row))));
  } catch (const std::exception& e) {
    Preview->setPlainText(ToQString(e.what()));
  }
}

void TestResultsPanel::SaveClick() {
  const int page = ResultPages->currentIndex();
  // Tab 0 is saved through ClassGridSource, and the two other tabs through the generic
  // ViewGridSource of their views.
  const char* title = test_results_panel_impl::kTitles[page].save;
  if (page == 0) {
    saveInfo_.SaveTableToDisk(true, title, ClassGridSource(*ClassGrid));
  } else {
    // EGrid is a QTableWidget, which is also a QTableView, so both tabs can be saved through the
    // same source type.
    const QTableView& view = page == 1 ? *EGrid : *ErrorGrid;
    saveInfo_.SaveTableToDisk(true, title, ViewGridSource(view));
  }
}

void TestResultsPanel::PrintClick() {
  const int page = ResultPages->currentIndex();
  // Every tab prints through the same generic grid source, with the tab's print title from
  // kTitles.
  const QTableView& view = page == 0 ? *ClassGrid : page == 1 ? *EGrid : *ErrorGrid;
  PrintTheGrid(ui_, printTitle_, test_results_panel_impl::kTitles[page].print,
               GridPrintSourceOf(view, GridKind::Other));
}

}  // namespace lexi
