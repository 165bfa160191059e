// The " Apply " page on a counted data file with a learned model: the
// controls of each choice, a typed document, a list of documents that
// includes files that cannot be read, and the data file's cases.
#include <QApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/GridSaving.h"
#include "classify/ui/ApplyModelPage.h"
#include "classify/ui/FileListDialog.h"
#include "classify/ui/LoadDocument.h"
#include "classify/ui/SaveClassDialog.h"
#include "engine/DataModule.h"
#include "engine/HostDataFile.h"
#include "engine/HostVariables.h"
#include "engine/Probability.h"
#include "engine/ui/QtText.h"
#include "platform/DbfRewrite.h"
#include "platform/DbfTable.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace apply_page_test {

namespace fs = std::filesystem;

// Six records of text, note and group; the group 1 records use cat, lion and dog words, and the
// group 2 records use snow, frost and ice words. The tests expect the value labels One and Two for
// groups 1 and 2. The last note is empty, so that record is classified on its text alone.
const std::vector<test::SearchRecord> kRecords = {
    {"the cat and the lion", "a dog", "1"},     {"a kitten and a dog", "the cat", "1"},
    {"lion lion dog", "a cat", "1"},            {"snow and frost", "ice age", "2"},
    {"frosty snow snow", "more snow", "2"},     {"ice age and frost", "", "2"},
};

// Members are built in declaration order, so the fixture exists before dm, saveInfo and bin read
// its Ui and folders. The page is declared last, so it is destroyed first, while the learner,
// source and dialogs it was given still exist.
class ApplyPage : public ::testing::Test {
 protected:
  // The model is learned before the page gets its context. The page's Classify then works on this
  // learned model, the data file opened in dm, and the source that describes both.
  void SetUp() override {
    // Both TEXT and NOTE are counted, matching source.TextVariables below. This is why a database
    // record is checked against its text and note joined by a space.
    fixture.BothTextVariables = true;
    ASSERT_TRUE(fixture.Count().Error.empty());
    RunState& state = *fixture.State;
    const int features = state.KeywordFreqList.Count();
    LearnInput in;
    in.Store = state.CaseRecords.get();
    in.KeywordFreqList = &state.KeywordFreqList;
    in.ValidCases = static_cast<double>(state.ValidCaseCount);
    // One weight of 1.0 and one selected flag per keyword, so both vectors must be as long as
    // KeywordFreqList.
    in.FeatureWeights.assign(static_cast<size_t>(features), 1.0);
    in.Selected.assign(static_cast<size_t>(features), true);
    learner.ChangeSettings({0, 3, 1, 0, 0});
    ASSERT_TRUE(learner.LearnProcess(in));
    // The data file is opened in dm so that "Current database" can read the records and "Export
    // results" can write to them.
    dm.OpenTable1(fixture.Folders.root() / "DATA.DBF");
    source.Store = in.Store;
    source.KeywordFreqList = in.KeywordFreqList;
    source.Variables = &fixture.Variables;
    source.ClassVariable = "GROUP";
    source.ValidCases = in.ValidCases;
    source.MainUi = &fixture.Ui;
    source.DataFileName = fixture.Folders.root() / "DATA.DBF";
    source.TextVariables = {"TEXT", "NOTE"};
    source.Dictionary = &state.Dictionary;
    source.Options = &fixture.Options;
    source.AllWordsAreKeywords = state.AllWordsAreKeywords;
    source.Folders = fixture.Folders.folders;
    source.DM = &dm;
    source.CrossVariables = {"GROUP"};
    // The folder is created before its path goes into the page's context. Tests put converter
    // scripts such as catdoc and wpd2text here.
    fs::create_directories(bin);
    page.SetContext({&learner, &source, &fixture.Ui, &fixture.Ui, &saveInfo, &fileList, bin.string()});
    page.resize(760, 520);
    page.show();
    // Waiting for exposure makes isVisible() meaningful in the Stop checks, which read StopBtn and
    // ButtonPanel while a run pumps events.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }

  // Header and rows of the grid, row 0 the header.
  std::vector<std::vector<std::string>> Grid() const {
    std::vector<std::vector<std::string>> grid;
    // The loop runs to rowCount inclusive because page.Cell's row 0 is the header. N result rows
    // therefore give N+1 entries; a single document gives 2.
    for (int r = 0; r <= page.ClassificationGrid->rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < page.ClassificationGrid->columnCount(); ++c) row.push_back(page.Cell(r, c));
      grid.push_back(row);
    }
    return grid;
  }
  // Reference label: it classifies the text with a fresh ModelApplier over the same learner and
  // source, bypassing the page, then maps the predicted value to its GROUP value label. The page's
  // grid must match it.
  std::string LabelOfText(const std::string& text) {
    ModelApplier applier(learner, ApplySourceOf(source), fixture.Ui);
    const std::string v = applier.ClassifyTheText(text, true).Predicted;
    return fixture.Variables.ValueLabelText(v, "GROUP");
  }
  // Visibility relative to the page, so a control counts as shown when it would be visible
  // whenever the page is.
  bool Shown(QWidget* w) const { return w->isVisibleTo(&page); }

  // Classify with Stop pressed (by the button or by Escape) once the meter
  // reaches `after` of `total` documents. Checks that Stop stands in the
  // button panel's place while the run goes on.
  void ClassifyStoppedAfter(size_t after, size_t total, bool escape) {
    fixture.Ui.fakeClockStep = std::chrono::seconds(1);  // every document pumps
    bool pressed = false;
    // The hook runs inside the run's event pump and presses Stop once, when progress reaches
    // after/total percent. For 2 of 5 the threshold is 40.0; the 1e-9 lets a progress of exactly
    // 40.0 pass despite rounding.
    fixture.Ui.onProcessEvents = [&] {
      // StopBtn is visible only while a run is going on, and pressed keeps a later pump from
      // pressing a second time.
      if (pressed || !page.StopBtn->isVisible() || fixture.Ui.progress.empty()) return;
      if (fixture.Ui.progress.back() < 100.0 * static_cast<double>(after) / static_cast<double>(total) - 1e-9) return;
      pressed = true;
      EXPECT_FALSE(page.ButtonPanel->isVisible());
      EXPECT_EQ(page.StopBtn->text(), "Stop");
      if (escape) {
        // Escape reaches the page only when it is the active window.
        QApplication::setActiveWindow(&page);
        QTest::keyClick(&page, Qt::Key_Escape);
      } else {
        QTest::mouseClick(page.StopBtn, Qt::LeftButton);
      }
      EXPECT_TRUE(fixture.Ui.StopRequested());
    };
    // click() returns only after the run ends. The hook and the clock step are reset right after
    // so that later runs in the same test pump normally.
    page.ClassifyBtn->click();
    fixture.Ui.onProcessEvents = nullptr;
    fixture.Ui.fakeClockStep = {};
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(page.StopBtn->isVisible());
    EXPECT_TRUE(page.ButtonPanel->isVisible());
    EXPECT_FALSE(fixture.Ui.StopRequested());  // the pass clears the flag
  }

  // "Export results" with the predicted class into `name` and the scores
  // under `prefix`, confirmed.
  void ExportAs(const std::string& name, const std::string& prefix) {
    // Pre-answers yes to the confirmation the export asks (create or overwrite variables).
    fixture.Ui.Queue(true);
    // Because click() blocks inside the export dialog's modal loop, the zero timer fires inside
    // that loop and finds the dialog as the active modal widget. A failed ASSERT here leaves only
    // the lambda.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TSaveClassDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      dlg->SavePredicted->setChecked(true);
      dlg->VarName->setText(ToQString(name));
      dlg->SaveScores->setChecked(true);
      dlg->VarPrefix->setText(ToQString(prefix));
      dlg->accept();
    });
    page.ExportBtn->click();
  }

  test::SearchFixture fixture{kRecords};
  ClassificationLearner learner;
  TDM dm{fixture.Ui};
  ClassificationSource source;
  TSaveInfoDlg saveInfo{fixture.Ui};
  TFileListDlg fileList;
  // Passed to the page as the folder where converter programs are looked up.
  fs::path bin = fixture.Folders.root() / "bin";
  ApplyModelPage page;
};

TEST_F(ApplyPage, EachChoiceShowsItsControls) {
  QStringList items;
  for (int i = 0; i < page.ClassifyWhat->count(); ++i) items << page.ClassifyWhat->itemText(i);
  // Index 0 is a typed document, 1 a list of files and 2 the data file; the tests below select
  // modes by these indexes.
  EXPECT_EQ(items, (QStringList{"Single document", "List of documents", "Current database"}));
  EXPECT_EQ(page.ClassifyBtn->text(), "Classify");
  EXPECT_EQ(page.OpenFileBtn->text(), "Open file");
  EXPECT_EQ(page.EditListBtn->text(), "Edit list");
  EXPECT_EQ(page.ExportBtn->text(), "Export results");
  EXPECT_EQ(page.SaveBtn->toolTip(), "Save Classification Table");
  EXPECT_EQ(page.PrintBtn->toolTip(), "Document Classification Results");

  page.ClassifyWhat->setCurrentIndex(0);
  EXPECT_TRUE(Shown(page.RichMemo));
  EXPECT_TRUE(Shown(page.OpenFileBtn));
  EXPECT_FALSE(Shown(page.ListofFiles));
  EXPECT_FALSE(Shown(page.EditListBtn));
  EXPECT_FALSE(Shown(page.ExportBtn));
  EXPECT_FALSE(page.ClassifyBtn->isEnabled());  // an empty editor
  page.RichMemo->setPlainText("a cat");
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());
  EXPECT_FALSE(page.SaveBtn->isEnabled());
  EXPECT_FALSE(page.PrintBtn->isEnabled());

  page.ClassifyWhat->setCurrentIndex(1);
  EXPECT_FALSE(Shown(page.RichMemo));
  EXPECT_FALSE(Shown(page.OpenFileBtn));
  EXPECT_TRUE(Shown(page.ListofFiles));
  EXPECT_TRUE(Shown(page.EditListBtn));
  EXPECT_FALSE(page.ClassifyBtn->isEnabled());  // an empty list
  // Classify is enabled by the list having an entry, even a path that does not exist.
  page.SetFiles({"/nowhere/a.txt"});
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());

  page.ClassifyWhat->setCurrentIndex(2);
  EXPECT_FALSE(Shown(page.EditorPanel));
  EXPECT_TRUE(Shown(page.ExportBtn));
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());
  EXPECT_FALSE(page.ExportBtn->isEnabled());  // nothing classified yet
}

// Cat, lion and dog are all group 1 words, so the typed document is expected as One. The header
// names one score column per class.
TEST_F(ApplyPage, ASingleDocument) {
  page.RichMemo->setPlainText("The cat saw a lion and a dog");
  page.ClassifyBtn->click();
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"Document", "Classification", "One", "Two"}));
  // A typed document has no file name, so its row is labelled "Open document".
  EXPECT_EQ(grid[1][0], "Open document");
  EXPECT_EQ(grid[1][1], "One");
  EXPECT_EQ(grid[1][1], LabelOfText("The cat saw a lion and a dog"));
  EXPECT_TRUE(page.SaveBtn->isEnabled());
  EXPECT_TRUE(page.PrintBtn->isEnabled());
}

// Files that cannot be read keep their names; the others are classified;
// the editor is emptied afterwards.
TEST_F(ApplyPage, AListOfDocuments) {
  // Expected results: snow.txt is Two and animals.htm is One once its markup is dropped.
  // broken.pdf and old.wri cannot be read and leave empty cells, while report.doc is read through
  // the catdoc script below. missing.txt does not exist.
  const fs::path snow = fixture.Folders.Write("docs/snow.txt", "snow and frost, frosty snow");
  const fs::path page1 = fixture.Folders.Write("docs/animals.htm", "<html><body><p>a <b>cat</b> and a dog</p></body></html>");
  const fs::path broken = fixture.Folders.Write("docs/broken.pdf", "%PDF-1.4 nothing else");
  const fs::path old = fixture.Folders.Write("docs/old.wri", "binary cat cat cat");
  const fs::path doc = fixture.Folders.Write("docs/report.doc", "binary");
  const fs::path letter = fixture.Folders.root() / "docs/letter.wri";
  fs::copy_file(test::Fixture("classify/two_paragraphs.wri"), letter);
  // The .doc file is read through a catdoc program found in bin. This script ignores its input and
  // prints snow words, so report.doc, which holds only "binary", is expected as Two.
  std::ofstream(bin / "catdoc") << "#!/bin/sh\necho ice age and snow\n";
  fs::permissions(bin / "catdoc", fs::perms::owner_all);
  fs::create_symlink("/usr/bin/wps2text", bin / "wps2text");
  page.ClassifyWhat->setCurrentIndex(1);
  page.SetFiles({snow, page1, broken, old, doc, letter, fixture.Folders.root() / "docs/missing.txt"});
  page.ClassifyBtn->click();
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), 8u);
  EXPECT_EQ(grid[0][0], "Document");
  const std::string letterLabel =
      LabelOfText("First paragraph of the Write file.\r\nCaf\xE9 on the second one, with a euro sign \x80.\r\n");
  ASSERT_FALSE(letterLabel.empty());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"snow.txt", "Two"}, {"animals.htm", "One"},      {"broken.pdf", ""},  {"old.wri", ""},
      {"report.doc", "Two"}, {"letter.wri", letterLabel}, {"missing.txt", ""}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(grid[i + 1][0], expected[i].first);
    EXPECT_EQ(grid[i + 1][1], expected[i].second) << expected[i].first;
    // The first score cell is empty exactly when the classification is, so unreadable files get no
    // scores either.
    EXPECT_EQ(grid[i + 1][2].empty(), expected[i].second.empty()) << expected[i].first;
  }
  EXPECT_TRUE(page.RichMemo->toPlainText().isEmpty());
  EXPECT_TRUE(Shown(page.ListofFiles));
  // All seven entries stay in the list, including the unreadable and missing ones.
  EXPECT_EQ(page.Files().size(), 7u);
}

TEST_F(ApplyPage, TheCurrentDatabase) {
  page.ClassifyWhat->setCurrentIndex(2);
  page.ClassifyBtn->click();
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), kRecords.size() + 1);
  // The trailing GROUP column comes from source.CrossVariables and shows each record's own group
  // beside the prediction.
  EXPECT_EQ(grid[0], (std::vector<std::string>{"Record", "Classification", "One", "Two", "GROUP"}));
  for (size_t r = 0; r < kRecords.size(); ++r) {
    EXPECT_EQ(grid[r + 1][0], std::to_string(r + 1));
    EXPECT_EQ(grid[r + 1][4], kRecords[r].group == "1" ? "One" : "Two");
    // A record is classified on its TEXT and NOTE joined by one space, as SetUp counted both
    // variables.
    EXPECT_EQ(grid[r + 1][1], LabelOfText(kRecords[r].text + " " + kRecords[r].note)) << r;
  }
  EXPECT_TRUE(page.ExportBtn->isEnabled());
  EXPECT_TRUE(page.SaveBtn->isEnabled());
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  // Saves a screenshot of the classified data file for visual inspection.
  page.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/apply_page_database.png"));
  // A typed document afterwards: export waits for the data file's rows.
  page.ClassifyWhat->setCurrentIndex(0);
  page.RichMemo->setPlainText("snow");
  page.ClassifyBtn->click();
  page.ClassifyWhat->setCurrentIndex(2);
  // Classifying the typed document replaced the data file's rows in the grid, so there is nothing
  // left to export.
  EXPECT_FALSE(page.ExportBtn->isEnabled());
}

// "Open file": the filter lists both letter cases; an ".htm" page gives its
// text; a WordPerfect file is shown in "Times New Roman".
TEST_F(ApplyPage, OpenFileLoadsTheDocument) {
  const fs::path html = fixture.Folders.Write("page.htm", "<html><body><h1>Caf\xC3\xA9</h1><p>a <i>cat</i></p></body></html>");
  // Answers the open-file dialog with this page.
  fixture.Ui.Queue(html);
  page.OpenFileBtn->click();
  // Markup is dropped and the heading and paragraph become two lines.
  EXPECT_EQ(FromQString(page.RichMemo->toPlainText()), "Caf\xE9\na cat");
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());
  // The page asked for a file through the services' open dialog.
  EXPECT_TRUE(fixture.Ui.Saw("open: "));
  // The files a page names are not read: a style sheet beside it is not
  // applied (it would keep the spaces), and /dev/zero would never end.
  const fs::path css = fixture.Folders.Write("keep.css", "p { white-space: pre }");
  const fs::path styled = fixture.Folders.Write(
      "styled.htm", "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + css.string() +
                        "\"></head><body><p>snow   frost</p></body></html>");
  std::string error;
  // LoadDocument is called directly, with default converter settings, to check how linked
  // resources are handled.
  ASSERT_TRUE(LoadDocument(*page.RichMemo, styled, ConverterSettings{}, &error)) << error;
  // The three spaces collapse to one because the linked style sheet is not applied.
  EXPECT_EQ(FromQString(page.RichMemo->toPlainText()), "snow frost");
  const fs::path linked = fixture.Folders.Write(
      "linked.htm",
      "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"file:///dev/zero\"></head>"
      "<body><p>snow <img src=\"/dev/zero\"><img src=\"/etc/passwd\">frost</p></body></html>");
  ASSERT_TRUE(LoadDocument(*page.RichMemo, linked, ConverterSettings{}, &error)) << error;
  // Only the start and the presence of "frost" are checked, not the text between them. That the
  // call returns at all shows the /dev/zero links were not read.
  EXPECT_EQ(FromQString(page.RichMemo->toPlainText()).substr(0, 5), "snow ");
  EXPECT_NE(FromQString(page.RichMemo->toPlainText()).find("frost"), std::string::npos);

  // A wpd2text script in bin prints fixed text. converters.SearchPath makes LoadDocument look for
  // the converter there.
  std::ofstream(bin / "wpd2text") << "#!/bin/sh\necho WordPerfect cat\n";
  fs::permissions(bin / "wpd2text", fs::perms::owner_all);
  ConverterSettings converters;
  converters.SearchPath = bin.string();
  converters.TempFolder = fixture.Folders.folders.tempFolder;
  // The extension is upper case, and the file is still taken as WordPerfect.
  ASSERT_TRUE(LoadDocument(*page.RichMemo, fixture.Folders.Write("letter.WPD", "x"), converters));
  QTextCursor c(page.RichMemo->document());
  // A cursor reports the format of the character before it, so moving one step reads the first
  // character's font.
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(c.charFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
  // A file that cannot be read empties the editor and tells why.
  fixture.Ui.Queue(fixture.Folders.root() / "gone.pdf");
  page.OpenFileBtn->click();
  EXPECT_TRUE(page.RichMemo->toPlainText().isEmpty());
  EXPECT_TRUE(fixture.Ui.Saw("error: The document gone.pdf cannot be read"));
  // Pairs of description and pattern separated by '|'. Each extension appears in lower and upper
  // case.
  EXPECT_EQ(OpenDocumentFilter(),
            "Document files|*.pdf;*.rtf;*.txt;*.doc;*.htm;*.html;*.wri;*.wpd;*.PDF;*.RTF;*.TXT;*.DOC;*.HTM;*.HTML;"
            "*.WRI;*.WPD|Acrobat PDF (*.pdf)|*.pdf;*.PDF|Rich Text Format (*.rtf)|*.rtf;*.RTF|MS Word (*.doc)|*.doc;"
            "*.DOC|WordPerfect (*.wpd)|*.wpd;*.WPD|HTML (*.htm;*.html)|*.htm;*.html;*.HTM;*.HTML|Ascii file "
            "(*.txt)|*.txt;*.TXT|All (*.*)|*");
}

// Stop (the button, or Escape) ends a run between documents: the rows
// classified before it stay as a complete run gives them, the document
// being read when Stop came leaves no row, and the status says so.
TEST_F(ApplyPage, StopKeepsTheDocumentsClassifiedBeforeIt) {
  std::vector<fs::path> files;
  for (const char* text : {"a cat and a dog", "snow and frost", "lion lion", "ice age", "kitten"})
    files.push_back(fixture.Folders.Write("docs/" + std::to_string(files.size() + 1) + ".txt", text));
  page.SetFiles(files);
  struct Case {
    int what;
    size_t after;
    size_t total;
    bool escape;
  };
  // Each case is a mode, a stop point, the document count and the Stop key. The list is stopped
  // after 2 of 5 by button and 4 of 5 by Escape; the six records are stopped after 3 by Escape and
  // 1 by button.
  for (const Case& c : {Case{1, 2, 5, false}, Case{1, 4, 5, true}, Case{2, 3, kRecords.size(), true},
                        Case{2, 1, kRecords.size(), false}}) {
    SCOPED_TRACE(std::to_string(c.what) + " stopped after " + std::to_string(c.after));
    page.ClassifyWhat->setCurrentIndex(c.what);
    // A full run first, as the reference the stopped run is compared to.
    page.ClassifyBtn->click();
    const auto whole = Grid();
    ASSERT_EQ(whole.size(), c.total + 1);
    fixture.Ui.statusTexts.clear();
    ClassifyStoppedAfter(c.after, c.total, c.escape);
    const auto stopped = Grid();
    // The stopped grid is the header plus the first `after` rows of the full run, unchanged.
    EXPECT_EQ(stopped, std::vector<std::vector<std::string>>(whole.begin(), whole.begin() + 1 + c.after));
    ASSERT_FALSE(fixture.Ui.statusTexts.empty());
    EXPECT_EQ(fixture.Ui.statusTexts.back(),
              "Stopped after " + std::to_string(c.after) + " of " + std::to_string(c.total) + " documents.");
    EXPECT_TRUE(page.SaveBtn->isEnabled());
    // The data file's rows classified before the Stop can be written.
    EXPECT_EQ(page.ExportBtn->isEnabled(), c.what == 2);
  }
  // Escape while nothing runs stops nothing.
  QApplication::setActiveWindow(&page);
  QTest::keyClick(&page, Qt::Key_Escape);
  EXPECT_FALSE(fixture.Ui.StopRequested());
}

// Stop pressed while the preprocessing routine reads a document: the
// routine is stopped and the document keeps its raw text, so its
// prediction would be wrong; its row goes, the rows before it stay.
TEST_F(ApplyPage, StopDuringThePreprocessingRoutineDropsThatDocument) {
  const fs::path temp = fixture.Folders.folders.tempFolder;
  // The routine copies $IN to $OUT unless a file named slow exists in its folder, which copy.exp
  // sets to $TEMP; then it sleeps 30 seconds. The test creates slow in the temp folder mid-run to
  // hold the third document.
  const fs::path routine = fixture.Folders.Write("routine.sh", "#!/bin/sh\n[ -e slow ] && exec sleep 30\ncat \"$1\" > \"$2\"\n");
  fs::permissions(routine, fs::perms::owner_all);
  fs::create_directories(fixture.Folders.folders.programFolder / "Proof");
  // A ROUTINE entry in programFolder/Proof/copy.exp; PreprocessingList names it "copy" below.
  std::ofstream(fixture.Folders.folders.programFolder / "Proof" / "copy.exp", std::ios::binary)
      << "[ROUTINE]\r\nProgram=" << routine.string() << "\r\nFolder/Function=$TEMP\r\nParameters=$IN $OUT\r\n";
  fixture.Options.PreprocessingActive = true;
  fixture.Options.PreprocessingList = "copy";
  std::vector<fs::path> files;
  for (const char* text : {"a cat and a dog", "snow and frost", "lion lion", "ice age", "kitten"})
    files.push_back(fixture.Folders.Write("docs/" + std::to_string(files.size() + 1) + ".txt", text));
  page.SetFiles(files);
  for (const auto& [what, total] : {std::pair<int, size_t>{1, 5}, std::pair<int, size_t>{2, kRecords.size()}}) {
    SCOPED_TRACE(what);
    // slow is removed before each pass so the reference run goes through at full speed.
    fs::remove(temp / "slow");
    page.ClassifyWhat->setCurrentIndex(what);
    page.ClassifyBtn->click();
    const auto whole = Grid();
    ASSERT_EQ(whole.size(), total + 1);
    // Once two documents are done, the routine of the third one runs on
    // until Stop comes from its event pump.
    fixture.Ui.fakeClockStep = std::chrono::seconds(1);
    bool slowed = false, pressed = false;
    fixture.Ui.onProcessEvents = [&] {
      if (!page.StopBtn->isVisible() || fixture.Ui.progress.empty() || pressed) return;
      if (!slowed) {
        // 200/total percent means two documents are done; for 5 files the threshold is 40.
        if (fixture.Ui.progress.back() < 200.0 / static_cast<double>(total) - 1e-9) return;
        // From now on the third document's routine sleeps. The next pump, which comes while it
        // runs, presses Stop.
        std::ofstream(temp / "slow") << "";
        slowed = true;
        return;
      }
      pressed = true;
      QTest::mouseClick(page.StopBtn, Qt::LeftButton);
    };
    fixture.Ui.statusTexts.clear();
    page.ClassifyBtn->click();
    fixture.Ui.onProcessEvents = nullptr;
    fixture.Ui.fakeClockStep = {};
    EXPECT_TRUE(pressed);
    // Header plus the two documents finished before the routine was stopped.
    EXPECT_EQ(Grid(), std::vector<std::vector<std::string>>(whole.begin(), whole.begin() + 3));
    ASSERT_FALSE(fixture.Ui.statusTexts.empty());
    EXPECT_EQ(fixture.Ui.statusTexts.back(), "Stopped after 2 of " + std::to_string(total) + " documents.");
  }
}

// The predictions of a run stopped after N of the data file's records are
// written as one change: exactly those N records get their class and
// scores, the others keep what they held. A failure at any point of that
// write leaves every file as it was.
TEST_F(ApplyPage, AStoppedRunWritesExactlyItsPredictions) {
  // dm is closed so that RewriteDataFile can add the PRED field to a file nobody holds open. Every
  // record then gets 7 and the change is committed.
  const fs::path data = fixture.Folders.root() / "DATA.DBF";
  // An earlier prediction variable that holds 7 in every record.
  dm.CloseTables();
  {
    std::unique_ptr<DbfRewrite> set = RewriteDataFile(data, {DbfFieldSpec{"PRED", 'N', 6, 0}}, fixture.Ui);
    DbfTable& t = set->Table();
    for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
      t.Go(r);
      t.SetNumber(*t.FieldIndex("PRED"), 7);
      t.Post();
    }
    set->Commit();
  }
  // Copies every DATA.* file, as it is after PRED was set, into master. The failure walk below
  // starts each attempt from this copy.
  const fs::path master = fixture.Folders.root() / "master";
  fs::create_directories(master);
  for (const auto& e : fs::directory_iterator(fixture.Folders.root()))
    if (e.is_regular_file() && e.path().stem() == "DATA") fs::copy_file(e.path(), master / e.path().filename());
  // Reopened so the page classifies and exports on the rewritten file.
  dm.OpenTable1(data);

  const size_t n = 2;
  page.ClassifyWhat->setCurrentIndex(2);
  ClassifyStoppedAfter(n, kRecords.size(), false);
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), n + 1);
  ASSERT_TRUE(page.ExportBtn->isEnabled());
  ExportAs("PRED", "SC");
  ASSERT_TRUE(fixture.Ui.AllAnswersUsed());
  // SC1 and SC2 are new and PRED already exists, giving 2 new variables and 1 overwritten.
  EXPECT_TRUE(fixture.Ui.Saw("ask: Do you want to create 2 new variables and overwrite 1 existing variable?"));
  ASSERT_FALSE(fixture.Ui.Saw("error: ")) << testing::PrintToString(fixture.Ui.shown);

  dm.CloseTables();
  // dm is closed before the file is read back directly.
  const std::unique_ptr<DbfTable> t = DbfTable::Open(data);
  ASSERT_EQ(t->RecordCount(), kRecords.size());
  const int pred = *t->FieldIndex("PRED"), sc1 = *t->FieldIndex("SC1"), sc2 = *t->FieldIndex("SC2");
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    SCOPED_TRACE(r);
    t->Go(r);
    // NOTE is checked on every record to show that writing the predictions left it unchanged.
    EXPECT_EQ(t->GetString(*t->FieldIndex("NOTE")), kRecords[r - 1].note);
    if (r <= n) {
      // The grid shows a label, and the file holds its numeric value, so the label is mapped back
      // through GROUP.
      const std::string value = fixture.Variables.ValueOfLabel(grid[r][1], "GROUP");
      EXPECT_EQ(t->GetNumber(pred), std::stod(value));
      // Scores are compared to the grid's text within 0.005.
      EXPECT_NEAR(*t->GetNumber(sc1), std::stod(grid[r][2]), 0.005);
      EXPECT_NEAR(*t->GetNumber(sc2), std::stod(grid[r][3]), 0.005);
    } else {
      EXPECT_EQ(t->GetNumber(pred), 7.0);
      // Records past the stop keep PRED 7 and have no scores, read as MissingValue.
      for (int f : {sc1, sc2}) EXPECT_EQ(t->GetNumber(f).value_or(MissingValue), MissingValue);
    }
  }

  const fs::path folder = fixture.Folders.root() / "walk";
  // Each attempt lays the master files into walk, reopens the data file there and points the
  // source at it before exporting. It returns all messages and status texts, and "Data saved"
  // among them marks a success.
  const int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup = [&] { test::LayFiles(master, folder); },
      .operation =
          [&] {
            dm.CloseTables();
            dm.OpenTable1(folder / "DATA.DBF");
            source.DataFileName = folder / "DATA.DBF";
            fixture.Ui.shown.clear();
            fixture.Ui.statusTexts.clear();
            ExportAs("PRED", "SC");
            std::string told;
            for (const std::string& s : fixture.Ui.shown) told += s + "\n";
            for (const std::string& s : fixture.Ui.statusTexts) told += s + "\n";
            return told;
          },
      .fileNames = {"DATA.DBF"},
      .successTexts = {"Data saved"},
  });
  // More than 10 failure points were reached in the export's writes.
  EXPECT_GT(points, 10);
}

}  // namespace apply_page_test
}  // namespace lexi
