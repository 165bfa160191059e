// The real start-up and the three endings of the main window, offscreen,
// on a data file made for each test, with prompts answered from a script.
#include "mainwin/ui/MainWindow.h"

#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/FrequencyReport.h"
#include "engine/UiHelpers.h"
#include "platform/IniFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace main_window_test {

namespace fs = std::filesystem;

// A host data file of four cases (the third deleted) with its options file.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;
  fs::path options;
  std::string optionsBytes = "; the host's notes\r\n[Lexitune]\r\nMinFreq2=12\r\n[Other]\r\nKept=yes\r\n";

  Launch() {
    data = dirs.root() / "data/PEOPLE.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"NAME", 'C', 6, 0}, {"AGE", 'N', 3, 0}, {"TEXT", 'M', 10, 0}});
    const std::pair<const char*, int> rows[] = {{"bob", 40}, {"Al", 25}, {"cy", 70}, {"Di", 33}};
    for (const auto& [name, age] : rows) {
      t->Append();
      t->SetString(0, name);
      t->SetNumber(1, age);
      t->SetMemo(2, std::string(name) + " says hello");
      t->Post();
    }
    t->Go(3);
    t->Delete();
    t->Close();
    options = dirs.Write("data/PEOPLE.OPT", optionsBytes);
    // An earlier run's report, in another letter case.
    dirs.Write("program/lexitune.out", "old report\r\n");
  }

  fs::path Report() const { return dirs.folders.programFolder / "LEXITUNE.OUT"; }
  bool OldReportGone() const {
    return !fs::exists(dirs.folders.programFolder / "lexitune.out") && !fs::exists(Report());
  }
  bool TempEmpty() const { return fs::is_empty(dirs.folders.tempFolder); }
  // Work files a count and its views leave in the temporary folder.
  void LeaveWorkFiles() const {
    for (const char* f : {"temp/WORDREC.DBF", "temp/LEMM.TMP", "temp/UNSORTED.LST", "temp/CROSS.DAT"})
      dirs.Write(f, "work");
  }
};

// Starts the window as main() does and returns it shown and started.
std::unique_ptr<TForm1> Start(Launch& l, std::vector<std::string> args) {
  auto form = std::make_unique<TForm1>(std::move(args), l.dirs.folders, l.ui, l.dm);
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  return form;
}

TEST(MainWindow, WithoutArgumentsItExplainsAndEnds) {
  for (bool yes : {false, true}) {
    Launch l;
    l.ui.Queue(yes);
    auto form = Start(l, {});
    std::vector<std::string> expected = {
        "ask: Lexitune is not a standalone application but an addon module for \r\nTabulon and Glyphoria.\r\n"
        "\r\nClick YES to obtain more information on how to run Lexitune from either \r\none of these programs."};
    if (yes) {
      expected.push_back("help: 490");
      expected.push_back("info: Click OK to close the application");
    }
    EXPECT_EQ(l.ui.shown, expected);
    EXPECT_TRUE(form->Finished());
    EXPECT_EQ(form->ExitCode(), kExitUsage);
    EXPECT_FALSE(form->isVisible());
  }
}

TEST(MainWindow, TheDataFileAloneIsNoVariable) {
  Launch l;
  auto form = Start(l, {l.data.string()});
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"error: No variable selected"});
  EXPECT_EQ(l.ui.beeps, 1);
  EXPECT_TRUE(form->Finished());
  EXPECT_EQ(form->ExitCode(), kExitUsage);
  EXPECT_EQ(test::ReadBytes(l.options), l.optionsBytes);
}

TEST(MainWindow, AnUnknownVariableIsReportedAndTheProgramEnds) {
  Launch l;
  l.LeaveWorkFiles();
  auto form = Start(l, {l.data.string(), "TEXT", "/", "GENDER"});
  ASSERT_EQ(l.ui.shown.size(), 1u);
  EXPECT_EQ(l.ui.shown[0], "error: Variable not found in the data file: GENDER");
  EXPECT_TRUE(form->Finished());
  EXPECT_EQ(form->ExitCode(), kExitUsage);
  EXPECT_TRUE(l.TempEmpty());
  EXPECT_EQ(test::ReadBytes(l.options), l.optionsBytes);
  EXPECT_FALSE(l.dm.Table1Active());  // the data file is closed
}

TEST(MainWindow, AMissingDataFileIsReported) {
  Launch l;
  auto form = Start(l, {(l.dirs.root() / "data/NONE.DBF").string(), "TEXT"});
  ASSERT_EQ(l.ui.shown.size(), 1u);
  EXPECT_EQ(l.ui.shown[0].rfind("error: The data file " + (l.dirs.root() / "data/NONE.DBF").string(), 0), 0u);
  EXPECT_EQ(form->ExitCode(), kExitDataFile);
}

TEST(MainWindow, CancelSavesNothing) {
  Launch l;
  auto form = Start(l, {l.data.string(), "text", "/", "age"});
  ASSERT_FALSE(form->Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  EXPECT_TRUE(l.OldReportGone());
  EXPECT_EQ(form->windowTitle(), "Lexitune v5.0 - PEOPLE.DBF");
  EXPECT_TRUE(form->Recount->isEnabled());
  EXPECT_EQ(form->Notebook->count(), 8);
  EXPECT_FALSE(form->Notebook->isTabVisible(kTextRetrievalPage));
  // A picture of the window for review, beside the build's program folder.
  fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  QCoreApplication::processEvents();
  form->grab().save(QString::fromStdString((shots / "main_window_startup.png").string()));
  // Even after a count, Cancel writes neither options nor a report.
  form->Session().Options.MinStat = 99;
  form->Session().State.ProcessedWords = 10;
  l.LeaveWorkFiles();
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
  EXPECT_TRUE(form->Finished());
  EXPECT_EQ(form->ExitCode(), kExitOk);
  EXPECT_EQ(test::ReadBytes(l.options), l.optionsBytes);
  EXPECT_FALSE(fs::exists(l.Report()));
  EXPECT_TRUE(l.TempEmpty());
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

TEST(MainWindow, ClosingTheWindowSavesOptionsButWritesNoReport) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  ASSERT_FALSE(form->Finished());
  form->Session().Options.MinStat = 77;
  form->Session().State.ProcessedWords = 10;  // words were counted
  l.LeaveWorkFiles();
  form->close();
  EXPECT_TRUE(form->Finished());
  EXPECT_EQ(IniFile::Load(l.options).ReadInteger("Lexitune", "MinFreq2", 0), 77);
  EXPECT_EQ(IniFile::Load(l.options).ReadString("Other", "Kept", ""), "yes");  // the rest kept
  EXPECT_FALSE(fs::exists(l.Report()));
  EXPECT_TRUE(l.TempEmpty());
}

TEST(MainWindow, CloseWithoutCountedWordsWritesOptionsOnly) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  form->Session().Options.MinStat = 55;
  QTest::mouseClick(form->BitBtn2, Qt::LeftButton);  // no output dialog: nothing queued
  EXPECT_TRUE(form->Finished());
  EXPECT_EQ(IniFile::Load(l.options).ReadInteger("Lexitune", "MinFreq2", 0), 55);
  EXPECT_FALSE(fs::exists(l.Report()));
  EXPECT_TRUE(l.ui.shown.empty());
}

TEST(MainWindow, CloseAfterACountWritesTheReport) {
  Launch l;
  // Categories on the first level, an exclusion list, the table by
  // frequency with every word shown. "@/" in the golden stands for the test's folder.
  const std::string root = l.dirs.root().string() + "/";
  l.dirs.Write("data/PEOPLE.CAT", "GREETING\r\n\tHELLO (1)\r\n\tHI (1)\r\nNAMES\r\n\tBOB (1)\r\n");
  l.dirs.Write("data/PEOPLE.EXC", "SAYS\r\n");
  l.dirs.Write("data/PEOPLE.OPT", "[Lexitune]\r\nCategory List=" + root + "data/PEOPLE.CAT\r\nCategorize=1\r\n" +
                                      "Level=1\r\nExclusion List=" + root + "data/PEOPLE.EXC\r\nExclusion=1\r\n" +
                                      "Sort words by=1\r\n[Other]\r\nKept=yes\r\n");
  auto form = Start(l, {l.data.string(), "TEXT", "/", "AGE"});
  ASSERT_FALSE(form->Finished());
  form->FreqPage->Show->setCurrentIndex(0);  // "All"
  // The three cases counted for real: BOB, AL and DI say hello.
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  const RunState& st = form->Session().State;
  EXPECT_EQ(st.ValidCaseCount, 3);
  EXPECT_EQ(st.TotalWordsRead, 9);
  EXPECT_EQ(st.ExcludedWordsCount, 3);  // SAYS
  EXPECT_EQ(st.CategorizedCount, 4);    // HELLO three times, BOB
  l.LeaveWorkFiles();
  l.ui.Queue(std::vector<bool>{true, true, false, false, false});
  QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(form->Finished());
  std::string golden = test::ReadBytes(test::Fixture("report/close_report.out"));
  for (size_t at = golden.find("@/"); at != std::string::npos; at = golden.find("@/", at + root.size()))
    golden.replace(at, 2, root);
  EXPECT_EQ(test::ReadBytes(l.Report()), golden);
  EXPECT_EQ(IniFile::Load(l.options).ReadString("Other", "Kept", ""), "yes");
  EXPECT_TRUE(l.TempEmpty());
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

TEST(MainWindow, TheHostIndexOrdersAndFiltersTheCases) {
  Launch l;
  fs::copy_file(test::Fixture("idx/noncompact_for.idx"), l.dirs.root() / "data/PEOPLE.IDX");
  auto form = Start(l, {l.data.string(), "TEXT"});
  ASSERT_FALSE(form->Finished());
  MainSession& s = form->Session();
  EXPECT_EQ(s.IndexFileName, l.dirs.root() / "data/PEOPLE.IDX");
  std::vector<uint32_t> order;
  RecordCursor& cursor = l.dm.Table1Cursor();
  for (bool ok = cursor.First(); ok; ok = cursor.Next()) order.push_back(cursor.RecNo());
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 4}));  // BOB, DI: AGE > 30, not deleted
  EXPECT_EQ(s.FilterExpression, "AGE > 30");
  EXPECT_TRUE(s.FilterActive);
  EXPECT_EQ(form->RecordCountPanel->text(), "2/4 records (AGE > 30)");
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
}

TEST(MainWindow, HelpOpensThePagesTopic) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  // Edit opens the text editor; Filter opens the case filter.
  EXPECT_TRUE(form->EditBtn->isEnabled());
  EXPECT_TRUE(form->FilterButton->isEnabled());
  form->Notebook->setCurrentIndex(kFeatureExtractionPage);
  QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
  EXPECT_EQ(l.ui.shown.back(), "help: 11");
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
  // Every topic the program opens is shipped in the program folder.
  for (int topic : {490, 1, 5, 6, 7, 8, 9, 10, 11, 12, 32, 35, 440, 580})
    EXPECT_TRUE(fs::is_regular_file(fs::path(LEXI_PROGRAM_DIR) / "Help" / (std::to_string(topic) + ".html")))
        << topic;
}

// F1 opens the topic of the page shown (on "Feature Extraction", of its
// inner page), or of the focused bottom button or panel.
TEST(MainWindow, F1OpensTheTopicOfThePageOrOfTheBottomPanel) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const auto f1 = [&](QWidget* focus) {
    focus->setFocus();
    l.ui.shown.clear();
    QTest::keyClick(focus, Qt::Key_F1);
    return l.ui.shown;
  };
  struct Page {
    int page, inner, topic;
  };
  for (const Page& p : {Page{kDictionariesPage, 0, 2}, {kOptionsPage, 0, 3}, {kFrequenciesPage, 0, 7},
                        {kCrosstabPage, 0, 8}, {kKwicPage, 0, 9}, {kFeatureExtractionPage, 0, 440},
                        {kFeatureExtractionPage, 1, 580}}) {
    form->Notebook->setCurrentIndex(p.page);
    form->FeaturePage->Notebook2->setCurrentIndex(p.inner);
    EXPECT_EQ(f1(form->Notebook->tabBar()), std::vector<std::string>{"help: " + std::to_string(p.topic)})
        << p.page << " " << p.inner;
  }
  // Pages without a topic open nothing.
  form->Notebook->setCurrentIndex(kInfoPage);
  EXPECT_TRUE(f1(form->Notebook->tabBar()).empty());
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  for (const auto& [button, topic] : {std::pair{form->BitBtn2, 1}, {form->BitBtn4, 1}, {form->EditBtn, 35},
                                      {form->FilterButton, 32}})
    EXPECT_EQ(f1(button), std::vector<std::string>{"help: " + std::to_string(topic)}) << topic;
  // Each of these topics is shipped.
  for (int topic : {1, 2, 7, 8, 9, 32, 35, 440, 580})
    EXPECT_TRUE(fs::is_regular_file(fs::path(LEXI_PROGRAM_DIR) / "Help" / (std::to_string(topic) + ".html")))
        << topic;
  QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
}

}  // namespace main_window_test
}  // namespace lexi
