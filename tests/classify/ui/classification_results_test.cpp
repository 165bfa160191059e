// The result pages on hand-made test passes: class values shown by their
// labels, the error review's colours and preview (records that cannot be
// read, an external table changed since the test), a batch pass without
// the review, the history's class box and deleted lines, its printout, and
// the chart's copies.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/GridSaving.h"
#include "classify/HistoryChart.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/TestResultsPanel.h"
#include "engine/HostVariables.h"
#include "engine/ui/QtText.h"
#include "maps/ChartFile.h"
#include "maps/ui/ChartEditorDialog.h"
#include "platform/DbfTable.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace classification_results_test {

struct Doc {
  int record;
  const char* actual;
  const char* predicted;
};

// A pass of a classifier that knows classes 1 and 2.
TestResult Pass(const std::vector<Doc>& docs, bool external = false) {
  TestResult r;
  for (const Doc& d : docs) TallyPrediction(r, d.actual, d.predicted, std::to_string(d.record), "\t0.2500\t0.7500");
  r.ClassifierClasses = {"1", "2"};
  r.External = external;
  r.Settings.TestMethod = external ? 4 : 0;
  FinishTallies(r);
  return r;
}

void WriteTable(const std::filesystem::path& path, const char* field, int records, int deleted = 0) {
  auto t = DbfTable::Create(path, {{field, 'C', 30, 0}});
  for (int r = 1; r <= records; ++r) {
    t->Append();
    t->SetString(0, "document " + std::to_string(r));
  }
  if (deleted > 0) {
    t->Go(uint32_t(deleted));
    t->Delete();
  }
  t->Close();
}

std::string Cell(const QAbstractItemModel& m, int row, int col) {
  return FromQString(m.index(row, col).data(Qt::DisplayRole).toString());
}

std::string Text(const QTableWidget& grid, int row, int col) {
  const QTableWidgetItem* item = grid.item(row, col);
  return item ? FromQString(item->text()) : std::string();
}

// Scripted services that keep the text an input box was pre-filled with.
struct TitleServices : test::ScriptedUiServices {
  std::string proposed;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override {
    proposed = initial;
    return test::ScriptedUiServices::InputText(caption, prompt, initial);
  }
};

class ResultPages : public ::testing::Test {
 protected:
  ResultPages() {
    VariableInfo topic;
    topic.Name = "TOPIC";
    topic.ValueLabels = {"1 = Sports", "2 = Politics", "3 = Arts", "4 = Travel"};
    variables.Append(topic);
    pages.addTab(learn, " Learn && Test ");
    results = std::make_unique<ClassificationResults>(
        ResultsContext{"TOPIC", &variables, folders.root() / "DATA.DBF", {"T1"}}, ui, ui, saveInfo, chartDialog,
        pages, *learn);
    pages.resize(900, 640);
    pages.show();
  }

  test::TestFolders folders;
  TitleServices ui;
  TSaveInfoDlg saveInfo{ui};
  TFileDialog chartDialog{TFileDialog::Kind::Save, "", "Lexitune Chart (*.QVX)|*.QVX", true, true};
  VariableInfoList variables;
  QTabWidget pages;
  LearnTestPage* learn = new LearnTestPage(&pages);
  std::unique_ptr<ClassificationResults> results;
};

TEST_F(ResultPages, LabelsColoursAndThePreview) {
  WriteTable(folders.root() / "DATA.DBF", "T1", 6, 3);
  // Record 5's empty prediction and record 6's class 9 are errors in no cell.
  const TestResult r = Pass({{1, "1", "1"}, {2, "1", "2"}, {3, "2", "1"}, {4, "2", "2"}, {5, "3", ""}, {6, "3", "9"}});
  results->ShowTestResult(r, {"All", false, "Leave one out"}, nullptr, false);
  TestResultsPanel& panel = *results->Panel;
  EXPECT_EQ(Text(*panel.SummaryGrid, 0, 1) + "/" + Text(*panel.SummaryGrid, 1, 1), "2/4");
  // Arts is never predicted: a blank precision that still counts in the average.
  EXPECT_EQ(Text(*panel.SummaryGrid, 3, 1), "0.3333");
  EXPECT_EQ(Text(*panel.SummaryGrid, 4, 1), "0.3333");
  const QAbstractItemModel& m = *panel.ClassGrid->model();
  EXPECT_EQ(Cell(m, 1, 1) + "," + Cell(m, 1, 2) + "," + Cell(m, 1, 3), "Sports,Politics,Arts");
  EXPECT_EQ(Cell(m, 4, 0), "Arts");
  EXPECT_EQ(Cell(m, 4, 5), "\n0.0000");
  EXPECT_EQ(Cell(m, 5, 4), "4\n100.00");
  ASSERT_EQ(panel.EGrid->rowCount(), 2);
  EXPECT_EQ(Text(*panel.EGrid, 0, 0) + ">" + Text(*panel.EGrid, 0, 1), "Sports>Politics");
  EXPECT_EQ(Text(*panel.EGrid, 0, 3), "0.5000");

  const QAbstractItemModel& e = *panel.ErrorGrid->model();
  ASSERT_EQ(e.rowCount(), 4);
  EXPECT_EQ(FromQString(e.headerData(3, Qt::Horizontal).toString()), "Sports");
  EXPECT_EQ(FromQString(e.headerData(4, Qt::Horizontal).toString()), "Politics");
  EXPECT_EQ(Cell(e, 0, 0) + "|" + Cell(e, 0, 1) + "|" + Cell(e, 0, 2) + "|" + Cell(e, 0, 4), "2|Sports|Politics|0.7500");
  EXPECT_EQ(e.index(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
  EXPECT_EQ(e.index(0, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_FALSE(e.index(0, 2).data(Qt::ForegroundRole).isValid());
  // No prediction: nothing red; the actual class is no class of the classifier.
  EXPECT_EQ(Cell(e, 2, 0) + "|" + Cell(e, 2, 2), "5|");
  EXPECT_FALSE(e.index(2, 3).data(Qt::ForegroundRole).isValid() || e.index(2, 4).data(Qt::ForegroundRole).isValid());

  panel.ErrorGrid->selectRow(0);
  EXPECT_EQ(FromQString(panel.Preview->toPlainText()), "document 2");
  // The deleted record says so; the grids stay.
  panel.ErrorGrid->selectRow(1);
  EXPECT_EQ(FromQString(panel.Preview->toPlainText()), "Record 3 of DATA.DBF cannot be shown: the record is deleted.");
  EXPECT_EQ(e.rowCount(), 4);
  EXPECT_EQ(panel.EGrid->rowCount(), 2);

  // An external test reads its own table, until that table changes.
  const auto external = folders.root() / "EXT.DBF";
  WriteTable(external, "NOTE", 3);
  ExternalTestSource source;
  source.Table = external;
  source.TextField = "NOTE";
  results->ShowTestResult(Pass({{1, "4", "1"}, {2, "2", "2"}, {3, "4", "4"}}, true), {"All", false, "External data"},
                          &source, false);
  ASSERT_EQ(e.rowCount(), 1);
  panel.ErrorGrid->selectRow(0);
  EXPECT_EQ(FromQString(panel.Preview->toPlainText()), "document 1");
  WriteTable(external, "NOTE", 4);
  panel.ErrorGrid->clearSelection();
  panel.ErrorGrid->setCurrentIndex({});
  panel.ErrorGrid->selectRow(0);
  EXPECT_EQ(FromQString(panel.Preview->toPlainText()),
            "Record 1 of EXT.DBF cannot be shown: the table has changed since the test.");

  // A batch pass has no review: nothing of the earlier pass's errors stays
  // beside its summary, and it still adds its row.
  ASSERT_FALSE(panel.Preview->toPlainText().isEmpty());
  results->ShowTestResult(Pass({{1, "1", "2"}, {2, "1", "2"}}), {"All", false, "Leave one out"}, nullptr, true);
  EXPECT_EQ(e.rowCount(), 0);
  EXPECT_TRUE(panel.Preview->toPlainText().isEmpty());
  EXPECT_EQ(results->History->HGrid->rowCount(), 3);
}

TEST_F(ResultPages, HistoryClassBoxDeletedLinesPrintoutAndCopies) {
  HistoryPage& history = *results->History;
  QTableWidget& h = *history.HGrid;
  ASSERT_EQ(h.rowCount(), 1);  // the empty first row
  QStringList headers;
  for (int c = 0; c < 9; ++c) headers << h.horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, (QStringList{"Method", "Parameters", "Nb Features", "Selection method", "Validation", "Accuracy",
                                  "Precision", "Recall", ""}));
  results->ShowTestResult(Pass({{1, "1", "1"}, {2, "2", "1"}, {3, "3", "2"}}), {"All", false, "Leave one out"},
                          nullptr, true);
  ASSERT_EQ(h.rowCount(), 1);  // filled
  history.ShowClass->setCurrentIndex(history.ShowClass->findText("Arts"));
  // A second run that never met Arts; the box keeps Arts while it is offered.
  results->ShowTestResult(Pass({{1, "1", "1"}, {2, "2", "2"}, {3, "4", "2"}}), {"All", true, "Leave one out"},
                          nullptr, true);
  ASSERT_EQ(h.rowCount(), 2);
  QStringList items;
  for (int i = 0; i < history.ShowClass->count(); ++i) items << history.ShowClass->itemText(i);
  EXPECT_EQ(items, (QStringList{"<all classes>", "Sports", "Politics", "Travel"}));
  EXPECT_EQ(history.ShowClass->currentText(), "<all classes>");
  EXPECT_EQ(Text(h, 1, 3), "All *");
  history.ShowClass->setCurrentIndex(history.ShowClass->findText("Travel"));
  // Travel: in the second run only (accuracy 2/3, precision 0 of 0, recall 0).
  EXPECT_EQ(Text(h, 0, 5) + "|" + Text(h, 0, 6) + "|" + Text(h, 0, 7), "||");
  EXPECT_EQ(Text(h, 1, 5) + "|" + Text(h, 1, 6) + "|" + Text(h, 1, 7), "0.6667||0.0000");
  history.ShowClass->setCurrentIndex(history.ShowClass->findText("Politics"));
  EXPECT_EQ(Text(h, 0, 5) + "|" + Text(h, 0, 6) + "|" + Text(h, 0, 7), "0.3333|0.0000|0.0000");
  EXPECT_EQ(Text(h, 1, 5) + "|" + Text(h, 1, 6) + "|" + Text(h, 1, 7), "0.6667|0.5000|1.0000");

  // The printout of the table.
  const auto pdf = folders.root() / "history.pdf";
  ui.Queue(std::string("Runs of today"));
  PrintTarget target;
  target.pdfFile = pdf;
  ui.Queue(target);
  history.PrintBtn->click();
  ASSERT_TRUE(ui.AllAnswersUsed());
  EXPECT_EQ(ui.proposed, "Classification history");
  const std::string printed = test::RunCommand("pdftotext '" + pdf.string() + "' -");
  EXPECT_NE(printed.find("Runs of today"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Naive Bayes"), std::string::npos) << printed;

  // The chart and its copies.
  pages.setCurrentWidget(results->Graph);
  HistoryGraphPage& graph = *results->Graph;
  // The selection differs: one series each, named by it.
  ASSERT_EQ(graph.HChart->Chart().series.size(), 2u);
  EXPECT_EQ(graph.HChart->Chart().series[0].title, "Naive Bayes / All *");
  EXPECT_EQ(graph.HChart->Chart().series[0].points.size(), 1u);
  const QList<QAction*> copies = graph.CopyBtn->menu()->actions();
  ASSERT_EQ(copies.size(), 2);
  EXPECT_EQ(copies[0]->text(), "Copy as bitmap");
  copies[0]->trigger();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  copies[1]->trigger();
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));
  // The chart saved as a chart file, and printed.
  ui.Queue(test::SavedAs{folders.root() / "history", 1});
  graph.SaveBtn->click();
  const ChartModel saved = ReadChartFile(folders.root() / "history.QVX");
  EXPECT_EQ(saved.series.size(), 2u);
  EXPECT_EQ(saved.series[1].marker.style, MarkerStyle::Circle);
  PrintTarget chartTarget;
  chartTarget.pdfFile = folders.root() / "chart.pdf";
  ui.Queue(chartTarget);
  graph.PrintBtn->click();
  ASSERT_TRUE(std::filesystem::exists(chartTarget.pdfFile));
  const std::string info = test::RunCommand("pdfinfo '" + chartTarget.pdfFile.string() + "'");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  ASSERT_TRUE(ui.AllAnswersUsed());
  // The editor works on the chart shown.
  EXPECT_TRUE(test::OnModal<ChartEditorDialog>([&] { graph.EditBtn->click(); },
                                               [](ChartEditorDialog& editor) { editor.reject(); }));

  // Y and X boxes: X is refilled with the measures not on Y.
  graph.PlotWhat->setCurrentIndex(2);
  items.clear();
  for (int i = 0; i < graph.PlotWhat2->count(); ++i) items << graph.PlotWhat2->itemText(i);
  EXPECT_EQ(items, (QStringList{"Attributes", "Accuracy", "Precision"}));
  EXPECT_EQ(graph.HChart->Chart().left.titleLines, std::vector<std::string>{"Recall"});

  // Deleting every line leaves one empty row and an empty chart.
  h.selectAll();
  history.DeleteBtn->click();
  ASSERT_EQ(h.rowCount(), 1);
  EXPECT_EQ(Text(h, 0, 0), "");
  EXPECT_TRUE(graph.HChart->Chart().series.empty());
}

}  // namespace classification_results_test
}  // namespace lexi
