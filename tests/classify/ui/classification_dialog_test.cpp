// The classification dialog on the learning fixture (60 cases of three
// classes, 25 keywords in two text variables): the feature grid against
// scipy (tools/make_classification_dialog_reference.py), the selection by
// hand, by the selection dialog and by the class filter, the bar chart,
// and a learning run whose tallies are sklearn's (learn_tallies.csv).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <sstream>

#include "analysis/GridSaving.h"
#include "classify/ui/ApplyModelPage.h"
#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/TestResultsPanel.h"
#include "classify/ui/FeatureTableModel.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SelectFeaturesDialog.h"
#include "classify/ui/SelectFeaturesPage.h"
#include "classify/ui/SplitDialog.h"
#include "engine/CaseRecords.h"
#include "engine/Probability.h"
#include "engine/ui/QtText.h"
#include "maps/ui/ChartView.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"
#include "tests/support/ModalWindow.h"
#include "tests/classify/ui/LearnFixture.h"

namespace lexi {
namespace classification_dialog_test {


// Returns the display text of a cell as a std::string; an index outside the model is invalid in
// Qt, so its data converts to an empty string rather than failing.
std::string Cell(const QAbstractItemModel& m, int row, int col) {
  return FromQString(m.index(row, col).data(Qt::DisplayRole).toString());
}

// The shown row of a feature; -1 when it is not shown.
int ShownRowOf(const FeatureTableModel& m, const std::string& name) {
  // Scans only the rows the current class filter shows, matching column 1 (the feature name)
  // exactly and returning the first hit; a feature filtered out by the class list gives -1 even
  // though it still exists.
  for (int r = 0; r < m.rowCount(); ++r)
    if (Cell(m, r, 1) == name) return r;
  return -1;
}

// Clicks the centre of the check column through the viewport, so the view's real mouse handling
// toggles the row, not a direct model call.
void ClickSelectionCell(SelectFeaturesPage& page, int shownRow) {
  const QRect cell = page.LGrid->visualRect(page.Model()->index(shownRow, 0));
  // A shown row of -1 yields an invalid index and an empty rectangle, so a missing feature fails
  // here; gtest's ASSERT in a void helper returns from the helper only, not from the calling test.
  ASSERT_TRUE(cell.isValid());
  QTest::mouseClick(page.LGrid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Each test builds a fresh fixture and dialog; the dialog borrows the fixture's source, scripted
// UI services and save info, so both are held here and dropped together after the test.
class ClassificationDialog : public ::testing::Test {
 protected:
  // valueKind picks how the fixture tabulates its values: 1 is the default used by most tests,
  // while the opening test at the end also builds the dialog on 0.
  void Open(int valueKind = 1) {
    data = std::make_unique<LearnData>(valueKind);
    // The fixture's crosstab must be ready before the dialog is built on it, or FormCreate would
    // have no statistics to show.
    ASSERT_TRUE(data->crosstab.CrosstabReady);
    dialog = std::make_unique<TClassificationDlg>(data->Source(), data->ui, data->saveInfo);
    // FormCreate fills the pages and can refuse (see the stop test below), so it is checked before
    // the window is shown.
    ASSERT_TRUE(dialog->FormCreate());
    dialog->show();
    // Waiting for exposure gives the grid real geometry; visualRect and the mouse clicks in
    // ClickSelectionCell depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  SelectFeaturesPage& Page() { return *dialog->FeaturesPage; }
  std::unique_ptr<LearnData> data;
  std::unique_ptr<TClassificationDlg> dialog;
};

TEST_F(ClassificationDialog, CaptionsAndTheFeatureGridAgainstScipy) {
  Open();
  EXPECT_EQ(dialog->windowTitle(), "Automated Text Classification ");
  EXPECT_EQ(dialog->PageControl->tabText(0), "Select Features");
  // In Qt button and tab text "&&" stands for one literal ampersand rather than a mnemonic marker,
  // so the captions are compared with the doubled form.
  EXPECT_EQ(dialog->PageControl->tabText(1), " Learn && Test ");
  EXPECT_EQ(dialog->PageControl->tabText(2), " Apply ");
  EXPECT_FALSE(dialog->PageControl->isTabEnabled(2));
  EXPECT_EQ(Page().DragDropItem->text(), "Drag && Drop editor...");
  EXPECT_FALSE(Page().DragDropItem->isEnabled());
  QStringList menu;
  for (QAction* a : Page().LGrid->actions()) menu << a->text();
  EXPECT_EQ(menu, (QStringList{"Select all", "Unselect all", "Contrast all", "Drag && Drop editor..."}));
  EXPECT_EQ(dialog->ClassVariableIndex(), 2);

  const FeatureTableModel& m = *Page().Model();
  std::vector<std::string> headers;
  // Eight visible headers; column 0 is the check column with an empty title, and a ninth column
  // exists but is hidden (checked next).
  for (int c = 0; c < 8; ++c) headers.push_back(FromQString(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  EXPECT_EQ(headers, (std::vector<std::string>{"", "Name", "Global Chi\xB2", "P", "Max Chi\xB2", "P", "Biserial", "Predict"}));
  EXPECT_TRUE(Page().LGrid->isColumnHidden(8));
  ASSERT_EQ(m.rowCount(), 25);
  // The leading rows, sorted by the max chi-square descending.
  const auto reference = test::ReadFixtureCsv("classify/dialog_feature_rows.csv");
  ASSERT_GE(reference.size(), 8u);
  // Only the first eight rows are compared with the reference file; the reference row holds the
  // name at index 0, so grid column c maps to reference field c - 1.
  for (int r = 0; r < 8; ++r) {
    const auto& ref = reference[size_t(r)];
    EXPECT_EQ(Cell(m, r, 0), "Y");
    EXPECT_EQ(m.index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(Cell(m, r, c), ref[size_t(c - 1)]) << r << "," << c;
    // The biserial column is compared as a number with a 2e-3 tolerance, since its text need not
    // match the reference's digits exactly, while the other columns must match as text.
    EXPECT_NEAR(std::stod(Cell(m, r, 6)), std::stod(ref[5]), 2e-3) << r;
    EXPECT_EQ(Cell(m, r, 7), ref[6]) << r;
  }
  EXPECT_EQ(Page().SelectionLabel->text(), "Selection: 25 of 25 features");
  // Five entries: the two pseudo-entries "<all classes>" and "<selected>" followed by the
  // fixture's three classes, with "C" last.
  EXPECT_EQ(Page().ClassList->count(), 5);
  EXPECT_EQ(Page().ClassList->itemText(0), "<all classes>");
  EXPECT_EQ(Page().ClassList->itemText(1), "<selected>");
  EXPECT_EQ(Page().ClassList->itemText(4), "C");
}

TEST_F(ClassificationDialog, HandSelectionFilterAndTheBarChart) {
  Open();
  SelectFeaturesPage& page = Page();
  const FeatureTableModel& m = *page.Model();
  // A click in the check column toggles the row and the count label.
  ClickSelectionCell(page, 0);
  EXPECT_EQ(Cell(m, 0, 0), "N");
  EXPECT_EQ(page.SelectionLabel->text(), "Selection: 24 of 25 features");
  // A click in the check column marks the selection as edited by hand, which is what later lets
  // the history row show a marker after the selection label.
  EXPECT_TRUE(dialog->Selection().HandEdited());
  ClickSelectionCell(page, 0);
  EXPECT_EQ(Cell(m, 0, 0), "Y");
  // Row 0 was restored by the second click, so unselecting row 2 brings the count back to 24 of 25
  // and leaves exactly one unselected feature, whose name is kept for the filter check.
  ClickSelectionCell(page, 2);
  EXPECT_EQ(page.SelectionLabel->text(), "Selection: 24 of 25 features");
  const std::string unselected = Cell(m, 2, 1);

  // "<selected>" leaves the unselected row out; a class shows the rows it
  // is predicted by, still sorted by the max chi-square.
  page.ClassList->setCurrentIndex(1);
  // Filtering on "<selected>" hides the single unselected feature, leaving 24 of the 25 rows.
  EXPECT_EQ(m.rowCount(), 24);
  EXPECT_EQ(ShownRowOf(m, unselected), -1);
  page.ClassList->setCurrentIndex(page.ClassList->findText("C"));
  ASSERT_GT(m.rowCount(), 0);
  for (int r = 0; r < m.rowCount(); ++r) {
    // Column 7 holds the predicted class letters of a row (for example "A & C"), so each row shown
    // under class C must contain the letter C.
    EXPECT_NE(Cell(m, r, 7).find('C'), std::string::npos) << Cell(m, r, 1);
    if (r > 0) {
      // Column 4 is the max chi-square; the filtered rows keep the descending order, so each value
      // is no larger than the one above it.
      EXPECT_GE(std::stod(Cell(m, r - 1, 4)), std::stod(Cell(m, r, 4)));
    }
  }
  // "Select all" from the menu marks the hidden rows too.
  page.ClassList->setCurrentIndex(0);
  page.SelectAllItem->trigger();
  EXPECT_EQ(page.SelectionLabel->text(), "Selection: 25 of 25 features");
  // After "Select all" the selection label reverts to "All", dropping any hand-edited state.
  EXPECT_EQ(dialog->Selection().SelectionLabel(), "All");

  // The chart of the selected row: one horizontal bar per class, ascending,
  // the predicted class red and the others blue.
  const int row = ShownRowOf(m, "k20");  // predicts "A & C"
  ASSERT_GE(row, 0);
  // Selecting a grid row is what redraws the chart for that feature.
  page.LGrid->selectRow(row);
  const ChartModel& chart = page.FeatureChartView->Chart();
  ASSERT_EQ(chart.title.lines, (std::vector<std::string>{"Percentage of cases with k20"}));
  ASSERT_EQ(chart.series.size(), 1u);
  const ChartSeries& bars = chart.series[0];
  EXPECT_EQ(bars.kind, SeriesKind::BarsHorizontal);
  ASSERT_EQ(bars.points.size(), 3u);
  for (size_t i = 0; i < bars.points.size(); ++i) {
    const ChartPoint& p = bars.points[i];
    // Each bar is the share of a class's cases containing feature 20; for example 12 occurrences
    // in a class of 20 cases give 100 * 12 / 20 = 60.
    const double expected = 100.0 * data->occurrence[{20, p.label}] / data->classCases[p.label];
    EXPECT_NEAR(p.y, expected, 1e-9) << p.label;
    if (i > 0) {
      EXPECT_LE(bars.points[i - 1].y, p.y);
    }
    const bool predicted = p.label == "A" || p.label == "C";
    // k20 predicts A and C, so those two bars must carry the predicted colour and B the other one,
    // whatever their order on the axis.
    EXPECT_EQ(p.color, predicted ? PlatformColor{0x000000FF} : PlatformColor{0x00FF0000}) << p.label;
  }

  // The two placements keep their own share of the panel.
  page.PlaceChart(false);
  EXPECT_EQ(page.Panel->orientation(), Qt::Horizontal);
  page.Panel->setSizes({300, 500});
  page.PlaceChart(true);
  EXPECT_EQ(page.Panel->orientation(), Qt::Vertical);
  // The chart took 500 of 300 + 500 pixels, 100 * 500 / 800 = 62.5 percent; the tolerance of 1
  // allows for the pixels the splitter's handle takes from the panes.
  EXPECT_NEAR(page.ChartShare(false), 62.5, 1);  // the splitter's handle takes its pixels
  page.PlaceChart(false);
  const QList<int> sizes = page.Panel->sizes();
  // Returning to the side-by-side placement must restore that remembered share, within 2 points
  // for the rounding of pixel sizes.
  EXPECT_NEAR(100.0 * sizes[1] / (sizes[0] + sizes[1]), page.ChartShare(false), 2);
}

TEST_F(ClassificationDialog, SelectionDialogWithMaxChiSquareAndOptimization) {
  Open();
  // OnModal runs the first callable to open the modal dialog and the second on that dialog while
  // it is open; the test expects it to report that the dialog appeared.
  EXPECT_TRUE(test::OnModal<TSelectFeaturesDlg>([&] { Page().SelectBtn->click(); },
                                                [&](TSelectFeaturesDlg& d) {
                                                  // The feature count cannot exceed the 25 features of
                                                  // the fixture.
                                                  EXPECT_EQ(d.NBFeatures->maximum(), 25);
                                                  EXPECT_EQ(d.TestBtn->text(), "Test Naive Bayes");
                                                  EXPECT_TRUE(d.SelectBtn->isChecked());
                                                  EXPECT_FALSE(d.isCycle->isVisible());
                                                  EXPECT_FALSE(d.isOptimize->isVisible());
                                                  // Five features chosen by max chi-square with
                                                  // isCycle2 checked; the resulting label "Max Chi²
                                                  // opt" shows that this box turns on the optimized
                                                  // selection.
                                                  d.NBFeatures->setValue(5);
                                                  d.OnStat->setCurrentIndex(d.OnStat->findText("Max chi-square"));
                                                  d.isCycle2->setChecked(true);
                                                  d.OKBtn->click();
                                                }));
  EXPECT_EQ(dialog->Selection().SelectionLabel(), "Max Chi\xB2 opt");
  EXPECT_EQ(Page().SelectionLabel->text(), "Selection: 5 of 25 features");
  // The engine's class-balanced choice on the same statistics, and every
  // class has a feature among the five.
  FeatureSelection reference(dialog->Selection().Input());
  SelectionCriteria criteria;
  criteria.Count = 5;
  criteria.By = SelectionCriteria::Statistic::MaxChi2;
  criteria.Optimization = true;
  reference.SelectFeatures(criteria);
  EXPECT_EQ(dialog->Selection().SelectedByFeature(), reference.SelectedByFeature());
  std::set<char> classes;
  const FeatureTableModel& m = *Page().Model();
  // Collects the class letters found in the Predict column of the selected rows; all three classes
  // must appear, so the optimized five features cover every class.
  for (int r = 0; r < m.rowCount(); ++r)
    if (Cell(m, r, 0) == "Y")
      for (char c : Cell(m, r, 7))
        if (c >= 'A' && c <= 'C') classes.insert(c);
  EXPECT_EQ(classes, (std::set<char>{'A', 'B', 'C'}));
  // Cancel changes nothing.
  EXPECT_TRUE(test::OnModal<TSelectFeaturesDlg>([&] { Page().SelectBtn->click(); },
                                                [&](TSelectFeaturesDlg& d) {
                                                  d.AllBtn->setChecked(true);
                                                  d.CancelBtn->click();
                                                }));
  EXPECT_EQ(Page().SelectionLabel->text(), "Selection: 5 of 25 features");
}

TEST_F(ClassificationDialog, ContrastAllShowsItsColumnsInAFixedFont) {
  Open();
  // The contrast report opens as a modal box whose text widget is looked up by its object name
  // "ContrastText".
  EXPECT_TRUE(test::OnModal<QDialog>([&] { Page().ContrastAllItem->trigger(); },
                                     [&](QDialog& box) {
                                       auto* text = box.findChild<QPlainTextEdit*>("ContrastText");
                                       ASSERT_NE(text, nullptr);
                                       // A face the package list installs, whatever the
                                       // platform's fixed font is on this machine.
                                       EXPECT_EQ(text->font().family(), "Liberation Mono");
                                       EXPECT_EQ(text->font().styleHint(), QFont::Monospace);
                                       EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
                                       const QStringList lines = text->toPlainText().split('\n');
                                       // One line per class, three in the fixture; the first
                                       // starts with the class name padded to 15 characters, a tab
                                       // and a contrast of 0.000.
                                       ASSERT_EQ(lines.size(), 3);
                                       EXPECT_TRUE(lines[0].startsWith("A              \t0.000\t"));
                                       box.accept();
                                     }));
  // Column 5 now holds each row's contrast value with 4 decimals.
  const std::string contrast = Cell(*Page().Model(), 0, 5);
  // Four decimals means five characters from the dot to the end; for "0.1234" size is 6 and the
  // dot is at 1, and 6 - 1 = 5.
  ASSERT_EQ(contrast.size() - contrast.find('.'), 5u) << contrast;
}

TEST_F(ClassificationDialog, RunWithNaiveBayesAndTenFoldsGivesTheReferenceTallies) {
  Open();
  LearnTestPage& p = *dialog->LearnPage;
  EXPECT_EQ(p.RunBtn->text(), "&Run");
  // The neighbour count defaults to 30 and stays hidden until method index 1 is chosen, which
  // reveals it.
  EXPECT_EQ(p.NbKNN->value(), 30);
  EXPECT_TRUE(p.NbKNN->isHidden());
  p.ClassificationMethodList->setCurrentIndex(1);
  EXPECT_FALSE(p.NbKNN->isHidden());
  p.NbKNN->setValue(7);
  // Changing the spin box writes straight into the learner's settings, without a run.
  EXPECT_EQ(dialog->Learner().Settings().K, 7);
  // These choices match the reference tallies labelled "nb10" in the fixture file.
  p.ClassificationMethodList->setCurrentIndex(p.ClassificationMethodList->findText("Naive Bayes"));
  p.LearnUsing->setCurrentIndex(p.LearnUsing->findText("Keyword frequency"));
  p.isIDF->setCurrentIndex(p.isIDF->findText("x IDF"));
  p.CrossvalidationMethod->setCurrentIndex(p.CrossvalidationMethod->findText("10 folds crossvalidation"));
  EXPECT_TRUE(p.FileLabel->text().isEmpty());
  // The reference left k02, k07 and k09 out, with its folds and exact logarithms.
  for (const char* name : {"k02", "k07", "k09"}) ClickSelectionCell(Page(), ShownRowOf(*Page().Model(), name));
  EXPECT_EQ(Page().SelectionLabel->text(), "Selection: 22 of 25 features");
  // Exact logarithms and the fixture's own folds make the run deterministic and comparable count
  // for count with the reference.
  dialog->Learner().UseLog(ExactLn);
  dialog->Learner().FixFolds(data->folds);
  dialog->PageControl->setCurrentIndex(1);
  // Cleared so that the final check can show the run reported only on the page's own status line,
  // not through the shared UI services.
  data->ui.statusTexts.clear();
  int highestMeter = 0;
  QObject::connect(p.Meter, &QProgressBar::valueChanged, [&](int v) { highestMeter = std::max(highestMeter, v); });
  // The run completes inside the click, so its result, the meter and the controls can be read
  // right after it.
  QTest::mouseClick(p.RunBtn, Qt::LeftButton);
  // The meter moved during the run and is back at 0 once it ended.
  EXPECT_GT(highestMeter, 0);
  EXPECT_EQ(p.Meter->value(), 0);

  ASSERT_TRUE(dialog->LastResult().has_value());
  const TestResult& r = *dialog->LastResult();
  // 25 features minus the three unselected by hand gives 22.
  EXPECT_EQ(r.SelectedFeatures, 22);
  EXPECT_FALSE(dialog->Learner().RetrainNeeded);
  bool found = false;
  // Each reference row holds a label, the correct count, the incorrect count and ';'-separated
  // pairs; only the "nb10" row applies here.
  for (const auto& row : test::ReadFixtureCsv("classify/learn_tallies.csv")) {
    if (row[0] != "nb10") continue;
    found = true;
    EXPECT_EQ(r.Correct, std::stoi(row[1]));
    EXPECT_EQ(r.Incorrect, std::stoi(row[2]));
    std::vector<std::pair<std::string, int>> pairs;
    for (const std::string& pair : test::SplitFields(row[3], ';')) {
      // A pair such as "A>B:3" splits at the first '>' and the last ':' into "A\tB" and 3 (gt = 1,
      // colon = 3, middle length 3 - 1 - 1 = 1), the form TestResult::Pairs holds.
      const size_t gt = pair.find('>'), colon = pair.rfind(':');
      pairs.emplace_back(pair.substr(0, gt) + "\t" + pair.substr(gt + 1, colon - gt - 1),
                         std::stoi(pair.substr(colon + 1)));
    }
    EXPECT_EQ(r.Pairs, pairs);
  }
  // Guards against the reference row being absent, which would otherwise let the test pass without
  // comparing anything.
  EXPECT_TRUE(found);
  // The controls are back, the page's own status line and meter were used.
  EXPECT_TRUE(p.SettingsPanel->isEnabled());
  EXPECT_TRUE(Page().SelectBtn->isEnabled());
  EXPECT_FALSE(p.StatusText->text().isEmpty());
  EXPECT_TRUE(data->ui.statusTexts.empty());
}

TEST_F(ClassificationDialog, ClicksDuringARunNeitherReenterNorClose) {
  Open();
  LearnTestPage& p = *dialog->LearnPage;
  dialog->PageControl->setCurrentIndex(1);
  bool ran = false;
  // The fixture calls duringPass while the learning pass is running, which is the only point where
  // clicks can arrive mid-run.
  data->ui.duringPass = [&] {
    ran = true;
    EXPECT_FALSE(p.SettingsPanel->isEnabled());
    EXPECT_FALSE(Page().SelectBtn->isEnabled());
    EXPECT_FALSE(dialog->PageControl->isTabEnabled(2));  // " Apply "
    // A second Run during the pass is refused and counted as one beep by the scripted services;
    // reject and close are both ignored, so the dialog stays visible.
    p.RunBtn->click();  // refused with a beep
    dialog->reject();   // the Close button and Escape
    dialog->close();    // the close box
    EXPECT_TRUE(dialog->isVisible());
  };
  p.RunBtn->click();
  EXPECT_TRUE(ran);
  EXPECT_EQ(data->ui.beeps, 1);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(dialog->LastResult().has_value());
  // Every case of the fixture is classified exactly once, so correct plus incorrect equals the
  // fixture's case count.
  EXPECT_EQ(dialog->LastResult()->Correct + dialog->LastResult()->Incorrect, data->caseCount);
  EXPECT_TRUE(p.SettingsPanel->isEnabled());
  // A model is in memory: the " Apply " page opens on it.
  EXPECT_TRUE(dialog->PageControl->isTabEnabled(2));
  EXPECT_EQ(dialog->ApplyPage->MethodName->text(), "Naive Bayes");
  EXPECT_TRUE(dialog->ApplyPage->MethodName->isReadOnly());
  // Learning again empties the " Apply " grid: "Export results" never
  // writes an older model's predictions.
  ApplyModelPage& apply = *dialog->ApplyPage;
  // The Apply grid is filled by hand with one row so that the next run can be shown to empty it.
  apply.ClassificationGrid->setColumnCount(2);
  apply.ClassificationGrid->setRowCount(1);
  apply.ClassificationGrid->setItem(0, 0, new QTableWidgetItem("1"));
  apply.ClassificationGrid->setItem(0, 1, new QTableWidgetItem("One"));
  // The hook is removed so the second run goes through without the mid-run checks and without
  // another beep.
  data->ui.duringPass = {};
  p.RunBtn->click();
  EXPECT_EQ(apply.ClassificationGrid->rowCount(), 0);
  EXPECT_EQ(apply.ClassificationGrid->columnCount(), 0);
  EXPECT_FALSE(apply.ExportBtn->isEnabled());
  // Once the pass is over, the dialog closes.
  dialog->reject();
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ClassificationDialog, SavePredictorsTableWritesTheGridAsShown) {
  Open();
  const std::filesystem::path out = data->folders.root() / "predictors.csv";
  // The queued answer stands in for the save-file choice: the path and the filter index 3 are
  // returned when the dialog asks.
  data->ui.Queue(test::SavedAs{out, 3});
  Page().SavePredictorsBtn->click();
  ASSERT_TRUE(data->ui.AllAnswersUsed());
  EXPECT_EQ(data->ui.lastSaveChoice.caption, "Save predictors table");
  // The saved file is expected under an upper-case extension, so it is read back as predictors.CSV
  // although the queued name ends in .csv.
  const std::vector<std::string> lines = test::SplitFields(test::ReadBytes(data->folders.root() / "predictors.CSV"), '\n');
  // A header line plus one line per feature, 25 in all.
  ASSERT_EQ(lines.size(), 26u);
  // rfind with position 0 is a starts-with test; the first header field is empty, as in the grid's
  // check column.
  EXPECT_EQ(lines[0].rfind(",Name,Global Chi\xB2,P,Max Chi\xB2,P,Biserial,Predict", 0), 0u) << lines[0];
  const auto reference = test::ReadFixtureCsv("classify/dialog_feature_rows.csv");
  // The first data line starts with the check mark, then the name and the global chi-square
  // exactly as the reference's first row gives them.
  EXPECT_EQ(lines[1].rfind("Y," + reference[0][0] + "," + reference[0][1] + ",", 0), 0u) << lines[1];
}

TEST_F(ClassificationDialog, ExternalDataKeepsThePreviousChoiceWhenCancelled) {
  Open();
  LearnTestPage& p = *dialog->LearnPage;
  // Index 2 is "10 folds", the choice that must survive a cancelled file pick.
  p.CrossvalidationMethod->setCurrentIndex(2);
  // The file choice opens at once; cancelling it keeps "10 folds".
  data->ui.Queue(std::nullopt);
  // Index 4 opens the file choice at once; the queued empty answer cancels it, so the list snaps
  // back to 2 and the learner's test method stays 2.
  p.CrossvalidationMethod->setCurrentIndex(4);
  EXPECT_EQ(p.CrossvalidationMethod->currentIndex(), 2);
  EXPECT_TRUE(p.FileLabel->text().isEmpty());
  EXPECT_EQ(dialog->Learner().Settings().TestMethod, 2);

  const std::filesystem::path table = data->folders.root() / "test.dbf";
  // The table offers a memo and a character field as text candidates, a numeric CLASS field, and a
  // date field that appears in neither list.
  auto t = DbfTable::Create(table, {{"NOTE", 'M', 10, 0}, {"T2", 'C', 20, 0}, {"CLASS", 'N', 4, 0}, {"D", 'D', 8, 0}});
  t->Close();
  data->ui.Queue(table);
  EXPECT_TRUE(test::OnModal<TSplitDlg>([&] { p.CrossvalidationMethod->setCurrentIndex(4); },
                                       [&](TSplitDlg& d) {
                                         // QTRY_VERIFY keeps processing events until the split
                                         // dialog has loaded the table, so the lists below are
                                         // read only once they are filled.
                                         QTRY_VERIFY(!d.Table().empty());
                                         EXPECT_EQ(d.TextList->count(), 2);
                                         // The command line's first text variable is not there: OK waits for a choice.
                                         EXPECT_EQ(d.TextList->currentIndex(), -1);
                                         EXPECT_FALSE(d.OKBtn->isEnabled());
                                         EXPECT_EQ(d.ClassList->currentText(), "CLASS");
                                         EXPECT_EQ(d.ClassList->count(), 2);
                                         d.TextList->setCurrentIndex(d.TextList->findText("T2"));
                                         EXPECT_TRUE(d.OKBtn->isEnabled());
                                         d.OKBtn->click();
                                       }));
  EXPECT_EQ(p.CrossvalidationMethod->currentIndex(), 4);
  // The labels show the file name upper-cased and the chosen text and class variables.
  EXPECT_EQ(p.FileLabel->text(), "FILE: TEST.DBF");
  EXPECT_EQ(p.VarLabel->text(), "VAR: T2 x CLASS");
  // Cancelling the next choice keeps that file.
  data->ui.Queue(std::nullopt);
  // Leaving the external-data choice clears the file label, but the split dialog still remembers
  // the table.
  p.CrossvalidationMethod->setCurrentIndex(0);
  EXPECT_TRUE(p.FileLabel->text().isEmpty());
  p.CrossvalidationMethod->setCurrentIndex(4);
  // Cancelling the file choice returns to the previous index, here 0, while the earlier table
  // stays in the split dialog.
  EXPECT_EQ(p.CrossvalidationMethod->currentIndex(), 0);
  EXPECT_EQ(dialog->SplitDlg->Table(), table);
  EXPECT_TRUE(data->ui.AllAnswersUsed());
}

// ---- The result pages and the history

// The fixture's data file: two text variables per record, for the preview.
void WriteDataFile(const std::filesystem::path& path, int records) {
  // Records are numbered from 1, so each text carries its record number and the preview check can
  // rebuild the expected text from the record column.
  auto t = DbfTable::Create(path, {{"T1", 'C', 40, 0}, {"T2", 'M', 10, 0}});
  for (int r = 1; r <= records; ++r) {
    t->Append();
    t->SetString(0, "first text of " + std::to_string(r));
    t->SetString(1, "second text of " + std::to_string(r));
  }
  t->Close();
}

void SaveScreenshot(QWidget& w, const char* name) {
  // LEXI_SCREENSHOT_DIR comes from the build; the directory is created on demand and each image is
  // the widget's current rendering.
  std::filesystem::create_directories(LEXI_SCREENSHOT_DIR);
  w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/" + name));
}

std::string Text(const QTableWidget& grid, int row, int col) {
  // A cell never given an item returns an empty string rather than dereferencing a null pointer.
  const QTableWidgetItem* item = grid.item(row, col);
  return item ? FromQString(item->text()) : std::string();
}

TEST_F(ClassificationDialog, RunsFillTheResultPagesAndTheHistory) {
  Open();
  // Sixty records, one per fixture case, so every record number in the error review can be
  // previewed.
  WriteDataFile(data->folders.root() / "DATA.DBF", 60);
  LearnTestPage& p = *dialog->LearnPage;
  ClassificationResults& results = *dialog->Results;
  TestResultsPanel& panel = *results.Panel;
  // The results panel stays hidden until a run has produced a result.
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(dialog->PageControl->tabText(3), "History");
  EXPECT_EQ(dialog->PageControl->tabText(4), "Graph");
  EXPECT_TRUE(results.History->ExperimentBtn->isEnabled());  // the batch experiments
  // The settings of the reference tallies "nb10".
  p.LearnUsing->setCurrentIndex(p.LearnUsing->findText("Keyword frequency"));
  p.isIDF->setCurrentIndex(p.isIDF->findText("x IDF"));
  p.CrossvalidationMethod->setCurrentIndex(p.CrossvalidationMethod->findText("10 folds crossvalidation"));
  for (const char* name : {"k02", "k07", "k09"}) ClickSelectionCell(Page(), ShownRowOf(*Page().Model(), name));
  dialog->Learner().UseLog(ExactLn);
  dialog->Learner().FixFolds(data->folds);
  dialog->PageControl->setCurrentIndex(1);
  QTest::mouseClick(p.RunBtn, Qt::LeftButton);
  ASSERT_TRUE(dialog->LastResult().has_value());
  EXPECT_FALSE(panel.isHidden());

  // The reference's counts, by actual and predicted class.
  int correct = 0, incorrect = 0;
  // Keyed by (actual, predicted); operator[] below inserts 0 for pairs the reference lists
  // nowhere, which is why the confusion count also requires a positive count.
  std::map<std::pair<std::string, std::string>, int> pairs;
  for (const auto& row : test::ReadFixtureCsv("classify/learn_tallies.csv")) {
    if (row[0] != "nb10") continue;
    correct = std::stoi(row[1]);
    incorrect = std::stoi(row[2]);
    for (const std::string& pair : test::SplitFields(row[3], ';')) {
      const size_t gt = pair.find('>'), colon = pair.rfind(':');
      pairs[{pair.substr(0, gt), pair.substr(gt + 1, colon - gt - 1)}] = std::stoi(pair.substr(colon + 1));
    }
  }
  ASSERT_EQ(correct + incorrect, 60);
  // At least one error is needed for the confusion list and the error review checks further down.
  ASSERT_GT(incorrect, 0);
  char accuracy[16];
  // Four decimals of the share correct; for example 51 of 60 gives "0.8500".
  std::snprintf(accuracy, sizeof accuracy, "%.4f", correct / 60.0);

  EXPECT_EQ(FromQString(panel.TitlePanel->text()),
            "Classification of CLASS using Naive Bayes (Statistics = Keyword frequency)");
  // The summary grid keeps each label and its value in separate cells, so they are joined before
  // comparing.
  EXPECT_EQ(Text(*panel.SummaryGrid, 0, 0) + Text(*panel.SummaryGrid, 0, 1), "Correct =" + std::to_string(correct));
  EXPECT_EQ(Text(*panel.SummaryGrid, 1, 0) + Text(*panel.SummaryGrid, 1, 1),
            "Incorrect =" + std::to_string(incorrect));
  EXPECT_EQ(Text(*panel.SummaryGrid, 2, 0) + Text(*panel.SummaryGrid, 2, 1), std::string("Accuracy =") + accuracy);
  EXPECT_EQ(Text(*panel.SummaryGrid, 3, 0), "Average precision =");
  EXPECT_EQ(Text(*panel.SummaryGrid, 4, 0), "Average recall =");

  // The matrix: [predicted][actual], actual classes down, predicted across.
  const QAbstractItemModel& m = *panel.ClassGrid->model();
  ASSERT_EQ(m.rowCount(), 6);
  ASSERT_EQ(m.columnCount(), 6);
  EXPECT_EQ(Cell(m, 0, 0), "Actual");
  EXPECT_EQ(Cell(m, 0, 1), "Predicted");
  EXPECT_EQ(panel.ClassGrid->columnSpan(0, 1), 4);
  EXPECT_EQ(Cell(m, 1, 1) + Cell(m, 1, 2) + Cell(m, 1, 3) + Cell(m, 1, 4), "ABCTOTAL");
  const std::vector<std::string> classes{"A", "B", "C"};
  for (int a = 0; a < 3; ++a)
    for (int pr = 0; pr < 3; ++pr) {
      const std::string cell = Cell(m, a + 2, pr + 1);
      const int count = pairs[{classes[size_t(a)], classes[size_t(pr)]}];
      // A cell holds the count, a newline and a percentage; only the count before the newline is
      // compared, and only diagonal cells (correct predictions) are bold.
      EXPECT_EQ(cell.substr(0, cell.find('\n')), std::to_string(count)) << a << "," << pr;
      EXPECT_EQ(m.index(a + 2, pr + 1).data(Qt::FontRole).value<QFont>().bold(), a == pr);
    }
  // The grand total cell: all 60 cases, which make up 100.00 percent.
  EXPECT_EQ(Cell(m, 5, 4), "60\n100.00");

  // The confusion list: the off-diagonal counts, largest first.
  int confusions = 0;
  for (const auto& [pair, count] : pairs) confusions += pair.first != pair.second && count > 0;
  ASSERT_EQ(panel.EGrid->rowCount(), confusions);
  // The confusion list must be ordered by count, largest first, so each count is no smaller than
  // the next.
  for (int r = 1; r < confusions; ++r)
    EXPECT_GE(std::stoi(Text(*panel.EGrid, r - 1, 2)), std::stoi(Text(*panel.EGrid, r, 2)));
  const std::pair<std::string, std::string> largest{Text(*panel.EGrid, 0, 0), Text(*panel.EGrid, 0, 1)};
  EXPECT_EQ(std::stoi(Text(*panel.EGrid, 0, 2)), pairs[largest]);

  // The error review: one row per error; the actual class blue, the predicted red.
  const QAbstractItemModel& e = *panel.ErrorGrid->model();
  ASSERT_EQ(e.rowCount(), incorrect);
  // Record, actual and predicted, followed by one column per class, three here.
  ASSERT_EQ(e.columnCount(), 6);
  std::vector<std::string> headers;
  for (int c = 0; c < 3; ++c) headers.push_back(FromQString(e.headerData(c, Qt::Horizontal).toString()));
  EXPECT_EQ(headers, (std::vector<std::string>{"Record #", "Actual", "Predicted"}));
  const std::string actual = Cell(e, 0, 1), predicted = Cell(e, 0, 2);
  ASSERT_NE(actual, predicted);
  // Only the columns of the actual and predicted class of the first error are coloured and bold,
  // blue for actual and red for predicted; the remaining class column has no foreground set.
  for (int c = 3; c < 6; ++c) {
    const std::string header = FromQString(e.headerData(c, Qt::Horizontal).toString());
    const QModelIndex at = e.index(0, c);
    const QVariant colour = at.data(Qt::ForegroundRole);
    if (header == actual || header == predicted) {
      ASSERT_TRUE(colour.isValid()) << header;
      EXPECT_EQ(colour.value<QBrush>().color(), header == actual ? QColor(Qt::blue) : QColor(Qt::red));
      EXPECT_TRUE(at.data(Qt::FontRole).value<QFont>().bold());
    } else {
      EXPECT_FALSE(colour.isValid()) << header;
    }
  }
  panel.ResultPages->setCurrentIndex(2);
  // Selecting an error row loads that record's two text variables into the preview, each under its
  // bracketed name.
  panel.ErrorGrid->selectRow(0);
  const std::string record = Cell(e, 0, 0);
  EXPECT_EQ(FromQString(panel.Preview->toPlainText()),
            "[T1]\n\nfirst text of " + record + "\n\n[T2]\n\nsecond text of " + record + "\n\n");

  // One history row.
  QTableWidget& h = *results.History->HGrid;
  ASSERT_EQ(h.rowCount(), 1);
  EXPECT_EQ(Text(h, 0, 0), "Naive Bayes");
  EXPECT_EQ(Text(h, 0, 1), "Freq x idf");
  EXPECT_EQ(Text(h, 0, 2), "22");
  // The history shows the selection label followed by " *" for this hand-edited selection.
  EXPECT_EQ(Text(h, 0, 3), FromQString(ToQString(dialog->Selection().SelectionLabel())) + " *");
  EXPECT_EQ(Text(h, 0, 4), "10 folds crossvalidation");
  EXPECT_EQ(Text(h, 0, 5), accuracy);
  EXPECT_EQ(Text(h, 0, 6), Text(*panel.SummaryGrid, 3, 1));
  // Hidden column 9 holds a longer value whose first six characters match the four-decimal
  // accuracy, e.g. "0.8500".
  EXPECT_TRUE(h.isColumnHidden(9));
  EXPECT_EQ(Text(h, 0, 9).substr(0, 6), accuracy);
  EXPECT_EQ(results.History->ShowClass->count(), 4);

  // Saving the matrix page.
  panel.ResultPages->setCurrentIndex(0);
  // Filter index 1 is queued for the matrix page; the file comes back with an upper-case extension
  // and must match the fixture byte for byte.
  data->ui.Queue(test::SavedAs{data->folders.root() / "matrix.txt", 1});
  panel.SaveBtn->click();
  ASSERT_TRUE(data->ui.AllAnswersUsed());
  EXPECT_EQ(data->ui.lastSaveChoice.caption, "Confusion Matrix");
  EXPECT_EQ(test::ReadBytes(data->folders.root() / "matrix.TXT"),
            test::ReadBytes(test::Fixture("classify/confusion_matrix.TXT")));
  SaveScreenshot(*dialog, "classification_results.png");

  // A second run with the nearest neighbours: a second row, a second series.
  p.ClassificationMethodList->setCurrentIndex(p.ClassificationMethodList->findText("K-Nearest Neighbour"));
  QTest::mouseClick(p.RunBtn, Qt::LeftButton);
  ASSERT_EQ(h.rowCount(), 2);
  EXPECT_EQ(Text(h, 1, 0) + Text(h, 0, 0), "kNN-30Naive Bayes");
  panel.ResultPages->setCurrentIndex(1);
  SaveScreenshot(*dialog, "classification_error_list.png");
  panel.ResultPages->setCurrentIndex(2);
  SaveScreenshot(*dialog, "classification_review_errors.png");
  dialog->PageControl->setCurrentWidget(results.History);
  SaveScreenshot(*dialog, "classification_history.png");
  dialog->PageControl->setCurrentWidget(results.Graph);
  // The graph page draws one series per method, titled as in the history.
  const ChartModel& chart = results.Graph->HChart->Chart();
  ASSERT_EQ(chart.series.size(), 2u);
  std::set<std::string> titles{chart.series[0].title, chart.series[1].title};
  EXPECT_EQ(titles, (std::set<std::string>{"Naive Bayes", "kNN-30"}));
  EXPECT_EQ(chart.left.titleLines, std::vector<std::string>{"Accuracy"});
  EXPECT_EQ(chart.bottom.titleLines, std::vector<std::string>{"Number of features"});
  SaveScreenshot(*dialog, "classification_graph.png");
}

TEST(ClassificationDialogOpening, AStopWhileTheMatrixIsBuiltOpensNothing) {
  // "Keyword frequency" tabulated: the dialog builds its own matrix.
  LearnData data(0);
  ASSERT_TRUE(data.crosstab.CrosstabReady);
  {
    TClassificationDlg complete(data.Source(), data.ui, data.saveInfo);
    ASSERT_TRUE(complete.FormCreate());
    EXPECT_EQ(complete.FeaturesPage->Model()->rowCount(), 25);
    // The same statistics as on the crosstab's own occurrence table.
    LearnData occurrence(1);
    TClassificationDlg own(occurrence.Source(), occurrence.ui, occurrence.saveInfo);
    ASSERT_TRUE(own.FormCreate());
    // Columns 1 to 8, hidden column 8 included, must match the dialog built on the crosstab's own
    // occurrence table, so both paths give the same statistics.
    for (int r = 0; r < 25; ++r)
      for (int c = 1; c < 9; ++c)
        EXPECT_EQ(Cell(*complete.FeaturesPage->Model(), r, c), Cell(*own.FeaturesPage->Model(), r, c));
  }
  // The scripted services request a stop after two calls, which falls while the matrix is being
  // built.
  data.ui.stopAfterCalls = 2;
  TClassificationDlg stopped(data.Source(), data.ui, data.saveInfo);
  EXPECT_FALSE(stopped.FormCreate());
  EXPECT_FALSE(stopped.isVisible());
  // FormCreate must fail, the dialog must stay hidden, and the stop request must be cleared rather
  // than left pending for the next operation.
  EXPECT_FALSE(data.ui.StopRequested());
}

}  // namespace classification_dialog_test
}  // namespace lexi
