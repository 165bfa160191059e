// The "Experiment" dialog driving the classification dialog on the learning
// fixture, the dialog's settings in the options file, and the export of the
// learned model.
#include <QApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "classify/ui/ApplyModelPage.h"
#include "classify/ui/BatchAnalysisDialog.h"
#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SelectFeaturesDialog.h"
#include "classify/ui/SplitDialog.h"
#include "platform/DbfTable.h"
#include "engine/OptionsFiles.h"
#include "maps/ui/ChartEditorDialog.h"
#include "engine/ui/QtText.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/PackedList.h"
#include "platform/TextFile.h"
#include "tests/classify/ui/LearnFixture.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace classification_dialog_test {

namespace fs = std::filesystem;

// A cell that was never set has no item and reads as an empty string.
std::string CellText(const QTableWidget& grid, int row, int col) {
  const QTableWidgetItem* item = grid.item(row, col);
  return item ? FromQString(item->text()) : std::string();
}

class BatchExperiments : public ::testing::Test {
 protected:
  // The options file is written before the dialog is made, so the dialog reads it when it loads
  // its settings.
  void Open(bool withOptionsFile = false, const std::string& options = "") {
    data = std::make_unique<LearnData>(1);
    run = std::make_unique<RunSettings>(data->folders.folders);
    run->DataFileName = data->Source().DataFileName;
    if (withOptionsFile) WriteFileBytesAtomic(run->ProjectOptionsFile(), options);
    MakeDialog();
  }
  // A dialog on the same data, as each opening from the main window makes.
  void MakeDialog() {
    // The old dialog is destroyed first; as the settings tests show, destroying it writes its
    // settings to the options file before the new dialog reads them.
    dialog.reset();
    ClassificationSource source = data->Source();
    source.Settings = run.get();
    source.LastModelFolder = &lastModelFolder;
    // These lines are the first lines of an exported model; TheModelExportFollowsTheLearnedModel
    // checks them.
    source.GetCategorizationInfo = [](std::vector<std::string>& lines) {
      lines.insert(lines.end(), {"SETTINGS", "[Statistics]", "Cases\t60"});
    };
    dialog = std::make_unique<TClassificationDlg>(std::move(source), data->ui, data->saveInfo);
    ASSERT_TRUE(dialog->FormCreate());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Settings are loaded after the dialog is shown. The learner seed is fixed to 7 so that
    // repeated runs learn the same way.
    dialog->LoadClassifierSettings();
    dialog->Learner().FixSeed(7);
  }
  TBatchAnalysisDlg& Batch() { return *dialog->BatchDlg; }
  // Adds a row with the batch dialog's settings.
  void AddRow(int method, int k, int testMethod, const std::string& counts) {
    // The controls are set before Add, which copies them into a grid row. The grid starts with one
    // empty row that the first Add fills.
    TBatchAnalysisDlg& b = Batch();
    b.ClassificationMethodList->setCurrentIndex(method);
    b.NbKNN->setValue(k);
    b.CrossvalidationMethod->setCurrentIndex(testMethod);
    b.QuantityList->setText(ToQString(counts));
    QTest::mouseClick(b.AddBtn, Qt::LeftButton);
  }
  size_t HistoryRows() const {
    size_t n = 0;
    // Only non-empty history rows are counted.
    for (const HistoryRow& r : dialog->Results->History->Rows()) n += !r.Empty();
    return n;
  }
  std::filesystem::path lastModelFolder;  // the main window's, across openings
  std::unique_ptr<LearnData> data;
  std::unique_ptr<RunSettings> run;
  std::unique_ptr<TClassificationDlg> dialog;
};

TEST_F(BatchExperiments, TheDialogItsControlsAndWhatItCopiesWhenOpened) {
  Open();
  LearnTestPage& p = *dialog->LearnPage;
  p.ClassificationMethodList->setCurrentIndex(1);
  p.NbKNN->setValue(12);
  p.LearnUsing->setCurrentIndex(3);
  p.isIDF->setCurrentIndex(2);
  p.CrossvalidationMethod->setCurrentIndex(3);
  QPushButton* experiment = dialog->Results->History->ExperimentBtn;
  ASSERT_TRUE(experiment->isEnabled());
  // OnModal runs the check while the modal dialog is open. The dialog must show the learn page's
  // method, K, weighting, idf and test settings as they were when Experiment was clicked.
  const bool shown = test::OnModal<TBatchAnalysisDlg>([&] { experiment->click(); }, [&](TBatchAnalysisDlg& b) {
    EXPECT_EQ(&b, &Batch());
    EXPECT_EQ(b.windowTitle(), "Experiment");
    EXPECT_EQ(b.ClassificationMethodList->currentIndex(), 1);
    EXPECT_EQ(b.NbKNN->value(), 12);
    EXPECT_TRUE(b.NbKNN->isVisible());
    EXPECT_EQ(b.LearnUsing->currentText(), "Percentage of keywords");
    EXPECT_EQ(b.isIDF->currentText(), "Chi-square");
    EXPECT_EQ(b.CrossvalidationMethod->currentText(), "5 folds crossvalidation");
    EXPECT_EQ(b.SelectionGroup->title(), "Feature selection");
    QStringList stats;
    for (int i = 0; i < b.OnStat->count(); ++i) stats << b.OnStat->itemText(i);
    EXPECT_EQ(stats, (QStringList{"Global chi-square", "Max chi-square", "Max Biserial r"}));
    EXPECT_EQ(b.QuantityList->text(), "20 60 100 200 400 600 800 1000 1500 2000 2500");
    EXPECT_TRUE(b.isCycle->isHidden());
    EXPECT_TRUE(b.isOptimize->isHidden());
    EXPECT_EQ(b.isCycle2->text(), "Optimization");
    QStringList headers;
    for (int c = 0; c < 6; ++c) headers << b.HGrid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Method", "Parameters", "Nb Features", "Selection method", "Testing method",
                                    "Executed"}));
    // Column 6 holds durations and stays hidden until the settings panel is double-clicked.
    EXPECT_TRUE(b.HGrid->isColumnHidden(6));
    EXPECT_EQ(b.HGrid->rowCount(), 1);
    EXPECT_TRUE(b.StopBtn->isHidden());
    // Letters do not go into the list of numbers.
    b.QuantityList->setFocus();
    b.QuantityList->end(false);
    QTest::keyClicks(b.QuantityList, " 7x");
    // The letter is rejected, so " 7x" ends the list with "2500 7".
    EXPECT_TRUE(b.QuantityList->text().endsWith("2500 7"));
    // A double click on the settings shows the duration column.
    QTest::mouseDClick(b.SettingsPanel, Qt::LeftButton);
    EXPECT_FALSE(b.HGrid->isColumnHidden(6));
    b.QuantityList->setText("5 10");
    QTest::mouseClick(b.AddBtn, Qt::LeftButton);
    // The first Add fills the empty row instead of appending, so there is still one row.
    ASSERT_EQ(b.HGrid->rowCount(), 1);
    EXPECT_EQ(CellText(*b.HGrid, 0, 0), "K-Nearest Neighbour (12)");
    // Learning basis and idf choice joined by " x ", with the idf shown as CHI.
    EXPECT_EQ(CellText(*b.HGrid, 0, 1), "Percentage of keywords x CHI");
    EXPECT_EQ(CellText(*b.HGrid, 0, 3), "Global chi-square");
    std::filesystem::create_directories(LEXI_SCREENSHOT_DIR);
    b.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/batch_experiments.png"));
    b.reject();
  });
  EXPECT_TRUE(shown);
}

TEST_F(BatchExperiments, TwoRowsOfThreeCountsAddSixHistoryRows) {
  Open();
  TBatchAnalysisDlg& b = Batch();
  b.QuantityList->clear();
  // 100 is above the 25 features: all of them, under the criterion's label.
  AddRow(1, 5, 3, "10 5 100");
  // The hidden "Nb:" box of a naive-Bayes row does not reach the dialog's K.
  AddRow(0, 12, 2, "5 10 5 100");
  ASSERT_EQ(b.Rows().size(), 2u);
  QTest::mouseDClick(b.SettingsPanel, Qt::LeftButton);
  QTest::mouseClick(b.RunBtn, Qt::LeftButton);
  EXPECT_FALSE(b.Running());
  // The learn page keeps the kNN row's K of 5, not the naive Bayes row's hidden 12.
  EXPECT_EQ(dialog->LearnPage->NbKNN->value(), 5);
  EXPECT_FALSE(dialog->Learner().Quiet);
  EXPECT_EQ(CellText(*b.HGrid, 0, 5), "Yes");
  EXPECT_EQ(CellText(*b.HGrid, 1, 5), "Yes");
  // The durations by the services' clock, which runs on at each reading.
  for (int r = 0; r < 2; ++r) {
    const std::string d = CellText(*b.HGrid, r, 6);
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d.back(), 's');
    // stoi reads the leading number of a text such as "3s".
    EXPECT_GT(std::stoi(d), 0) << d;
  }
  ASSERT_EQ(HistoryRows(), 6u);
  // The chart sorts the history: the runs are compared as a set.
  std::multiset<std::string> runs;
  for (const HistoryRow& r : dialog->Results->History->Rows()) {
    if (r.Empty()) continue;
    // Key: the first five characters of the method cell, then features, selection and testing
    // method.
    runs.insert(r.Cells[0].substr(0, 5) + "|" + r.Cells[2] + "|" + r.Cells[3] + "|" + r.Cells[4]);
  }
  const std::string chi = "Chi\xB2", ten = "10 folds crossvalidation", five = "5 folds crossvalidation";
  EXPECT_EQ(runs, (std::multiset<std::string>{"Naive|5|" + chi + "|" + ten, "Naive|10|" + chi + "|" + ten,
                                               "Naive|25|" + chi + "|" + ten, "kNN-5|10|" + chi + "|" + five,
                                               "kNN-5|5|" + chi + "|" + five, "kNN-5|25|" + chi + "|" + five}));
  EXPECT_EQ(FromQString(dialog->LearnPage->StatusText->text()), "");
  EXPECT_TRUE(b.RunBtn->isVisibleTo(&b));
  EXPECT_FALSE(b.StopBtn->isVisibleTo(&b));
  // The history graph is the page shown.
  EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->Results->Graph);

  // A second run skips rows already run; Ctrl+R re-arms the current one.
  QTest::mouseClick(b.RunBtn, Qt::LeftButton);
  // Both rows are marked executed, so a second Run adds nothing.
  EXPECT_EQ(HistoryRows(), 6u);
  b.show();
  b.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
  b.HGrid->setCurrentCell(1, 0);
  QTest::keyClick(b.windowHandle(), Qt::Key_R, Qt::ControlModifier);
  // Ctrl+R clears row 1's Executed cell only, so the next Run repeats its three counts, giving 9
  // rows.
  EXPECT_EQ(CellText(*b.HGrid, 1, 5), "");
  EXPECT_EQ(CellText(*b.HGrid, 0, 5), "Yes");
  QTest::mouseClick(b.RunBtn, Qt::LeftButton);
  EXPECT_EQ(HistoryRows(), 9u);
  EXPECT_EQ(CellText(*b.HGrid, 1, 5), "Yes");
  // Ctrl+1 and Ctrl+2 show the history table and graph.
  QTest::keyClick(b.windowHandle(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->Results->History);
  QTest::keyClick(b.windowHandle(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->Results->Graph);
  // Ctrl+E opens the chart editor of the history chart.
  EXPECT_TRUE(test::OnModal<ChartEditorDialog>(
      [&] { QTest::keyClick(b.windowHandle(), Qt::Key_E, Qt::ControlModifier); },
      [](ChartEditorDialog& editor) { editor.reject(); }));
  b.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
  // Deleting every row keeps one empty row.
  b.HGrid->selectAll();
  // Ctrl+D deletes the selected rows. With every row gone the grid keeps one empty row, as when
  // the dialog was built.
  QTest::keyClick(b.windowHandle(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(b.Rows().empty());
  EXPECT_EQ(b.HGrid->rowCount(), 1);
  EXPECT_EQ(CellText(*b.HGrid, 0, 0), "");
  b.hide();
}

TEST_F(BatchExperiments, StopAfterTheFirstCountMarksTheRowStoppedAndRunsNoOtherRow) {
  Open();
  TBatchAnalysisDlg& b = Batch();
  // Row 1 runs naive Bayes with 10-fold testing on counts 5, 10 and 15; row 2 runs one count with
  // 5-fold testing.
  AddRow(0, 30, 2, "5 10 15");
  AddRow(0, 30, 3, "5");
  bool pressed = false;
  data->ui.onProcessEvents = [&] {
    // Inside the second count's pass, as a click on Stop would arrive.
    if (!pressed && HistoryRows() == 1 && dialog->Learner().Busy) {
      pressed = true;
      QTest::mouseClick(b.StopBtn, Qt::LeftButton);
      // Neither a second run nor a close goes through meanwhile.
      b.RunClick();
      b.reject();
      dialog->reject();
    }
  };
  b.show();
  QTest::mouseClick(b.RunBtn, Qt::LeftButton);
  data->ui.onProcessEvents = nullptr;
  EXPECT_TRUE(pressed);
  // The interrupted count adds no history row, row 1 reads Stopped and row 2 is not run.
  EXPECT_EQ(HistoryRows(), 1u);
  EXPECT_EQ(CellText(*b.HGrid, 0, 5), "Stopped");
  EXPECT_EQ(CellText(*b.HGrid, 1, 5), "");
  // The RunClick and the two rejects made during the run had no effect: both dialogs stay open.
  EXPECT_TRUE(b.isVisible());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->Learner().Quiet);
  // Quiet and StopFlag are both reset after the stopped run.
  EXPECT_FALSE(dialog->Learner().StopFlag);
  // A stopped row is skipped like a finished one until re-armed.
  QTest::mouseClick(b.RunBtn, Qt::LeftButton);
  // Run skips the stopped row and runs only row 2's count.
  EXPECT_EQ(HistoryRows(), 2u);
  EXPECT_EQ(CellText(*b.HGrid, 0, 5), "Stopped");
  EXPECT_EQ(CellText(*b.HGrid, 1, 5), "Yes");
  b.hide();
}

TEST_F(BatchExperiments, ExternalDataRowsAndARowThatFailsReadsError) {
  Open();
  TBatchAnalysisDlg& b = Batch();
  b.CrossvalidationMethod->setCurrentIndex(2);
  // Cancelled: the box keeps its choice.
  data->ui.Queue(std::nullopt);
  // Index 4 asks for an external table. With the file choice cancelled, the box returns to index
  // 2.
  b.CrossvalidationMethod->setCurrentIndex(4);
  EXPECT_EQ(b.CrossvalidationMethod->currentIndex(), 2);
  const fs::path table = data->folders.root() / "test.dbf";
  // An empty table with a memo text field and a numeric class field; the split dialog offers NOTE
  // as the text variable.
  auto t = DbfTable::Create(table, {{"NOTE", 'M', 10, 0}, {"CLASS", 'N', 4, 0}});
  t->Close();
  data->ui.Queue(table);
  EXPECT_TRUE(test::OnModal<TSplitDlg>([&] { b.CrossvalidationMethod->setCurrentIndex(4); },
                                       [&](TSplitDlg& d) {
                                         // The dialog fills its table list asynchronously, so the
                                         // test waits until it is filled.
                                         QTRY_VERIFY(!d.Table().empty());
                                         d.TextList->setCurrentIndex(d.TextList->findText("NOTE"));
                                         EXPECT_TRUE(d.OKBtn->isEnabled());
                                         d.accept();
                                       }));
  EXPECT_EQ(b.CrossvalidationMethod->currentIndex(), 4);
  EXPECT_EQ(b.FileLabel->text(), "FILE: TEST.DBF");
  EXPECT_EQ(b.VarLabel->text(), "VAR: NOTE x CLASS");
  b.QuantityList->setText("5 10");
  QTest::mouseClick(b.AddBtn, Qt::LeftButton);
  EXPECT_EQ(CellText(*b.HGrid, 0, 4), "External data");
  // The table is damaged before the run: each count fails, the row says so.
  WriteFileBytesAtomic(table, "not a table");
  QTest::mouseClick(b.RunBtn, Qt::LeftButton);
  EXPECT_EQ(CellText(*b.HGrid, 0, 5), "Error");
  EXPECT_NE(b.Rows()[0].Message.find("test.dbf"), std::string::npos) << b.Rows()[0].Message;
  // The row's tooltip carries the same message that names the file.
  EXPECT_EQ(b.HGrid->item(0, 5)->toolTip().toStdString(), b.Rows()[0].Message);
  EXPECT_EQ(HistoryRows(), 0u);
  EXPECT_FALSE(dialog->Learner().Quiet);
}

// ---- Settings in the options file ----

TEST_F(BatchExperiments, SettingsAreReadIntoTheControlsAndWrittenBack) {
  // Out-of-range and bad values: Classifier data=9 has no item and gives 0, NBK=500 is held to 100
  // and Plot Y=-4 gives 0. Nb features=abc leaves the default 10.
  const std::string before =
      "[Project]\r\nName=x\r\n[Lexitune]\r\nMaxPct=40\r\nClassifier=1\r\nClassifier data=9\r\nCrossvalidation=2\r\n"
      "Feature Weighting=3\r\nNBK=500\r\nPlot X=1\r\nPlot Y=-4\r\nClassify=2\r\nSelect type=2\r\nNb features=abc\r\n"
      "Selection method=2\r\nOptimize=0\r\nBatch samples=7 8\r\nBatch selection=1\r\nBatch Optimize=0\r\n";
  Open(true, before);
  LearnTestPage& p = *dialog->LearnPage;
  EXPECT_EQ(p.ClassificationMethodList->currentIndex(), 1);
  EXPECT_EQ(p.LearnUsing->currentIndex(), 0);  // 9: the box has no such item
  EXPECT_EQ(p.CrossvalidationMethod->currentIndex(), 2);
  EXPECT_EQ(p.isIDF->currentIndex(), 3);
  EXPECT_EQ(p.NbKNN->value(), 100);  // held to the range
  EXPECT_TRUE(p.NbKNN->isVisibleTo(&p));
  EXPECT_EQ(dialog->Results->Graph->PlotWhat->currentIndex(), 1);
  EXPECT_EQ(dialog->Results->Graph->PlotWhat2->currentIndex(), 0);
  EXPECT_EQ(dialog->ApplyPage->ClassifyWhat->currentIndex(), 2);
  const TSelectFeaturesDlg& d = *dialog->SelectFeaturesDlg;
  EXPECT_TRUE(d.NoneBtn->isChecked());
  EXPECT_EQ(d.NBFeatures->value(), 10);  // not a number: the default stays
  EXPECT_EQ(d.OnStat->currentIndex(), 2);
  EXPECT_FALSE(d.isCycle2->isChecked());
  EXPECT_EQ(Batch().QuantityList->text(), "7 8");
  EXPECT_EQ(Batch().OnStat->currentIndex(), 1);
  EXPECT_FALSE(Batch().isCycle2->isChecked());
  EXPECT_TRUE(data->ui.shown.empty());

  p.NbKNN->setValue(17);
  Batch().QuantityList->setText("3 4");
  const fs::path file = run->ProjectOptionsFile();
  // Destroying the dialog writes its settings into the options file.
  dialog.reset();
  const std::string after = test::ReadBytes(file);
  // The [Project] section and the MaxPct key, which the dialog does not set, stay in place at the
  // start of the file.
  EXPECT_EQ(after.rfind("[Project]\r\nName=x\r\n[Lexitune]\r\nMaxPct=40\r\n", 0), 0u) << after;
  const ClassifierSettings s = ReadClassifierSettings(IniFile(after), 25);
  EXPECT_EQ(s.NBK, "17");
  EXPECT_EQ(s.BatchSamples, "3 4");
  EXPECT_EQ(s.Classifier, 1);
  // The value written is the control's value, 0, not the 9 that was read.
  EXPECT_EQ(s.ClassifierData, 0);
  EXPECT_EQ(s.SelectType, 2);
  EXPECT_EQ(s.NbFeatures, "10");
  EXPECT_FALSE(s.Optimize);
  EXPECT_EQ(s.Classify, 2);

  // The main window's saving at Close keeps the dialog's keys.
  ASSERT_TRUE(run->SaveOptions(file, AnalysisOptions{}, data->ui));
  EXPECT_EQ(ReadClassifierSettings(IniFile::Load(file), 25), s);
}

TEST_F(BatchExperiments, WithoutAnOptionsFileTheDefaultsStayAndNothingIsWritten) {
  Open();
  EXPECT_EQ(dialog->LearnPage->NbKNN->value(), 30);
  EXPECT_EQ(Batch().QuantityList->text(), "20 60 100 200 400 600 800 1000 1500 2000 2500");
  const fs::path file = run->ProjectOptionsFile();
  dialog.reset();
  EXPECT_FALSE(fs::exists(file));
  // Neither the options file nor a file with the .WPJ extension was created.
  EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".WPJ")));
}

TEST_F(BatchExperiments, TheSavedExternalChoiceComesBackOrIsDropped) {
  data = nullptr;
  {
    // A kept table that still opens.
    test::TestFolders tables;
    // The table lives in a scoped TestFolders; the dialog is destroyed inside the scope while the
    // table still exists.
    auto t = DbfTable::Create(tables.root() / "TEST.DBF", {{"TXT", 'C', 40, 0}, {"CLS", 'N', 4, 0}});
    t->Close();
    const std::string table = (tables.root() / "TEST.DBF").string();
    Open(true, "[Lexitune]\r\nCrossvalidation=4\r\nSplit file=" + table + "\r\nSplit text=TXT\r\nSplit class=CLS\r\n");
    EXPECT_EQ(dialog->LearnPage->CrossvalidationMethod->currentIndex(), 4);
    EXPECT_EQ(FromQString(dialog->LearnPage->FileLabel->text()), "FILE: TEST.DBF");
    EXPECT_EQ(FromQString(dialog->LearnPage->VarLabel->text()), "VAR: TXT x CLS");
    const fs::path file = run->ProjectOptionsFile();
    dialog.reset();
    const ClassifierSettings s = ReadClassifierSettings(IniFile::Load(file), 25);
    EXPECT_EQ(s.SplitFile, table);
    EXPECT_EQ(s.SplitText, "TXT");
    EXPECT_EQ(s.Crossvalidation, 4);
  }
  // A table that no longer exists: the choice is dropped.
  Open(true, "[Lexitune]\r\nCrossvalidation=4\r\nSplit file=/no/such/TEST.DBF\r\nSplit text=TXT\r\n");
  EXPECT_EQ(dialog->LearnPage->CrossvalidationMethod->currentIndex(), 0);
  EXPECT_EQ(dialog->LearnPage->FileLabel->text(), "");
  EXPECT_TRUE(data->ui.shown.empty());
}

TEST_F(BatchExperiments, AReadOnlyOptionsFileIsReportedOnceAndStaysAsItWas) {
  Open(true, "[Lexitune]\r\nNBK=9\r\n");
  const fs::path file = run->ProjectOptionsFile();
  // Write permission is removed for owner, group and others so that saving at destruction fails.
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  dialog->LearnPage->NbKNN->setValue(44);
  dialog.reset();
  ASSERT_EQ(data->ui.shown.size(), 1u);
  // One error is shown and the file keeps its bytes, with NBK still 9 rather than 44.
  EXPECT_EQ(data->ui.shown[0].rfind("error: Cannot save the options file ", 0), 0u) << data->ui.shown[0];
  EXPECT_EQ(test::ReadBytes(file), "[Lexitune]\r\nNBK=9\r\n");
}

// ---- The model export ----

TEST_F(BatchExperiments, TheModelExportFollowsTheLearnedModel) {
  Open();
  LearnTestPage& p = *dialog->LearnPage;
  EXPECT_EQ(p.ExportBtn->text(), "Export classification model to disk");
  EXPECT_FALSE(p.ExportBtn->isEnabled());
  // Export is enabled only once a run has produced a result. A change of the learning basis
  // disables it, and going back to the learned value enables it again.
  QTest::mouseClick(p.RunBtn, Qt::LeftButton);
  ASSERT_TRUE(dialog->LastResult().has_value());
  EXPECT_TRUE(p.ExportBtn->isEnabled());
  // A change of settings: disabled until the next run.
  p.LearnUsing->setCurrentIndex(2);
  EXPECT_FALSE(p.ExportBtn->isEnabled());
  p.LearnUsing->setCurrentIndex(0);
  EXPECT_TRUE(p.ExportBtn->isEnabled());

  const fs::path folder = data->folders.root() / "out";
  fs::create_directories(folder);
  // The name is answered with the .wcl extension, and the model is written as first.wclas.
  data->ui.Queue(folder / "first.wcl");
  QTest::mouseClick(p.ExportBtn, Qt::LeftButton);
  EXPECT_EQ(data->ui.lastSaveChoice.filter, "Classification model (*.wclas)|*.wclas");
  EXPECT_EQ(data->ui.lastSaveChoice.defaultExtension, "wcl");
  EXPECT_EQ(data->ui.lastSaveChoice.initialFolder, run->ModelsFolder);
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadPackedList(folder / "first.wclas", lines));
  ASSERT_GE(lines.size(), 10u);
  // The model starts with the three lines from GetCategorizationInfo, followed by the classifier
  // settings section.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"SETTINGS", "[Statistics]", "Cases\t60", "[Classifier settings]"}));
  EXPECT_EQ(lines[4], "Method\tNaive Bayes");
  EXPECT_EQ(lines[8], "Uniform\tT");
  EXPECT_EQ(lines[9], "[Attributes]");
  // One naive Bayes section for the single learned model.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Naive bayes]"), 1);

  // The next opening starts in the last folder; a name whose extension is
  // replaced asks before it overwrites an existing file.
  MakeDialog();
  LearnTestPage& q = *dialog->LearnPage;
  QTest::mouseClick(q.RunBtn, Qt::LeftButton);
  ASSERT_TRUE(q.ExportBtn->isEnabled());
  WriteFileBytesAtomic(folder / "second.wclas", "old");
  data->ui.Queue(folder / "second.wcl");
  // Answers no to the overwrite question, so second.wclas keeps "old". AllAnswersUsed shows both
  // queued answers were asked for.
  data->ui.Queue(false);
  QTest::mouseClick(q.ExportBtn, Qt::LeftButton);
  EXPECT_EQ(data->ui.lastSaveChoice.initialFolder, folder);
  EXPECT_TRUE(data->ui.Saw("second.wclas already exists."));
  EXPECT_EQ(test::ReadBytes(folder / "second.wclas"), "old");
  EXPECT_TRUE(data->ui.AllAnswersUsed());
}

}  // namespace classification_dialog_test
}  // namespace lexi
