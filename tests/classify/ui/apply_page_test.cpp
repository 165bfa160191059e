// The " Apply " page on a counted data file with a learned model: the
// controls of each choice, a typed document, a list of documents that
// includes files that cannot be read, and the data file's cases.
#include <QApplication>
#include <QTextCharFormat>
#include <QTextCursor>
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
#include "engine/DataModule.h"
#include "engine/ui/QtText.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace apply_page_test {

namespace fs = std::filesystem;

const std::vector<test::SearchRecord> kRecords = {
    {"the cat and the lion", "a dog", "1"},     {"a kitten and a dog", "the cat", "1"},
    {"lion lion dog", "a cat", "1"},            {"snow and frost", "ice age", "2"},
    {"frosty snow snow", "more snow", "2"},     {"ice age and frost", "", "2"},
};

class ApplyPage : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.BothTextVariables = true;
    ASSERT_TRUE(fixture.Count().Error.empty());
    RunState& state = *fixture.State;
    const int features = state.KeywordFreqList.Count();
    LearnInput in;
    in.Store = state.CaseRecords.get();
    in.KeywordFreqList = &state.KeywordFreqList;
    in.ValidCases = static_cast<double>(state.ValidCaseCount);
    in.FeatureWeights.assign(static_cast<size_t>(features), 1.0);
    in.Selected.assign(static_cast<size_t>(features), true);
    learner.ChangeSettings({0, 3, 1, 0, 0});
    ASSERT_TRUE(learner.LearnProcess(in));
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
    fs::create_directories(bin);
    page.SetContext({&learner, &source, &fixture.Ui, &fixture.Ui, &saveInfo, &fileList, bin.string()});
    page.resize(760, 520);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }

  // Header and rows of the grid, row 0 the header.
  std::vector<std::vector<std::string>> Grid() const {
    std::vector<std::vector<std::string>> grid;
    for (int r = 0; r <= page.ClassificationGrid->rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < page.ClassificationGrid->columnCount(); ++c) row.push_back(page.Cell(r, c));
      grid.push_back(row);
    }
    return grid;
  }
  std::string LabelOfText(const std::string& text) {
    ModelApplier applier(learner, ApplySourceOf(source), fixture.Ui);
    const std::string v = applier.ClassifyTheText(text, true).Predicted;
    return fixture.Variables.ValueLabelText(v, "GROUP");
  }
  bool Shown(QWidget* w) const { return w->isVisibleTo(&page); }

  test::SearchFixture fixture{kRecords};
  ClassificationLearner learner;
  TDM dm{fixture.Ui};
  ClassificationSource source;
  TSaveInfoDlg saveInfo{fixture.Ui};
  TFileListDlg fileList;
  fs::path bin = fixture.Folders.root() / "bin";
  ApplyModelPage page;
};

TEST_F(ApplyPage, EachChoiceShowsItsControls) {
  QStringList items;
  for (int i = 0; i < page.ClassifyWhat->count(); ++i) items << page.ClassifyWhat->itemText(i);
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
  page.SetFiles({"/nowhere/a.txt"});
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());

  page.ClassifyWhat->setCurrentIndex(2);
  EXPECT_FALSE(Shown(page.EditorPanel));
  EXPECT_TRUE(Shown(page.ExportBtn));
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());
  EXPECT_FALSE(page.ExportBtn->isEnabled());  // nothing classified yet
}

TEST_F(ApplyPage, ASingleDocument) {
  page.RichMemo->setPlainText("The cat saw a lion and a dog");
  page.ClassifyBtn->click();
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"Document", "Classification", "One", "Two"}));
  EXPECT_EQ(grid[1][0], "Open document");
  EXPECT_EQ(grid[1][1], "One");
  EXPECT_EQ(grid[1][1], LabelOfText("The cat saw a lion and a dog"));
  EXPECT_TRUE(page.SaveBtn->isEnabled());
  EXPECT_TRUE(page.PrintBtn->isEnabled());
}

// Files that cannot be read keep their names; the others are classified;
// the editor is emptied afterwards.
TEST_F(ApplyPage, AListOfDocuments) {
  const fs::path snow = fixture.Folders.Write("docs/snow.txt", "snow and frost, frosty snow");
  const fs::path page1 = fixture.Folders.Write("docs/animals.htm", "<html><body><p>a <b>cat</b> and a dog</p></body></html>");
  const fs::path broken = fixture.Folders.Write("docs/broken.pdf", "%PDF-1.4 nothing else");
  const fs::path old = fixture.Folders.Write("docs/old.wri", "binary cat cat cat");
  const fs::path doc = fixture.Folders.Write("docs/report.doc", "binary");
  const fs::path letter = fixture.Folders.root() / "docs/letter.wri";
  fs::copy_file(test::Fixture("classify/two_paragraphs.wri"), letter);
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
    EXPECT_EQ(grid[i + 1][2].empty(), expected[i].second.empty()) << expected[i].first;
  }
  EXPECT_TRUE(page.RichMemo->toPlainText().isEmpty());
  EXPECT_TRUE(Shown(page.ListofFiles));
  EXPECT_EQ(page.Files().size(), 7u);
}

TEST_F(ApplyPage, TheCurrentDatabase) {
  page.ClassifyWhat->setCurrentIndex(2);
  page.ClassifyBtn->click();
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), kRecords.size() + 1);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"Record", "Classification", "One", "Two", "GROUP"}));
  for (size_t r = 0; r < kRecords.size(); ++r) {
    EXPECT_EQ(grid[r + 1][0], std::to_string(r + 1));
    EXPECT_EQ(grid[r + 1][4], kRecords[r].group == "1" ? "One" : "Two");
    EXPECT_EQ(grid[r + 1][1], LabelOfText(kRecords[r].text + " " + kRecords[r].note)) << r;
  }
  EXPECT_TRUE(page.ExportBtn->isEnabled());
  EXPECT_TRUE(page.SaveBtn->isEnabled());
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  page.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/apply_page_database.png"));
  // A typed document afterwards: export waits for the data file's rows.
  page.ClassifyWhat->setCurrentIndex(0);
  page.RichMemo->setPlainText("snow");
  page.ClassifyBtn->click();
  page.ClassifyWhat->setCurrentIndex(2);
  EXPECT_FALSE(page.ExportBtn->isEnabled());
}

// "Open file": the filter lists both letter cases; an ".htm" page gives its
// text; a WordPerfect file is shown in "Times New Roman".
TEST_F(ApplyPage, OpenFileLoadsTheDocument) {
  const fs::path html = fixture.Folders.Write("page.htm", "<html><body><h1>Caf\xC3\xA9</h1><p>a <i>cat</i></p></body></html>");
  fixture.Ui.Queue(html);
  page.OpenFileBtn->click();
  EXPECT_EQ(FromQString(page.RichMemo->toPlainText()), "Caf\xE9\na cat");
  EXPECT_TRUE(page.ClassifyBtn->isEnabled());
  EXPECT_TRUE(fixture.Ui.Saw("open: "));
  // The files a page names are not read: a style sheet beside it is not
  // applied (it would keep the spaces), and /dev/zero would never end.
  const fs::path css = fixture.Folders.Write("keep.css", "p { white-space: pre }");
  const fs::path styled = fixture.Folders.Write(
      "styled.htm", "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + css.string() +
                        "\"></head><body><p>snow   frost</p></body></html>");
  std::string error;
  ASSERT_TRUE(LoadDocument(*page.RichMemo, styled, ConverterSettings{}, &error)) << error;
  EXPECT_EQ(FromQString(page.RichMemo->toPlainText()), "snow frost");
  const fs::path linked = fixture.Folders.Write(
      "linked.htm",
      "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"file:///dev/zero\"></head>"
      "<body><p>snow <img src=\"/dev/zero\"><img src=\"/etc/passwd\">frost</p></body></html>");
  ASSERT_TRUE(LoadDocument(*page.RichMemo, linked, ConverterSettings{}, &error)) << error;
  EXPECT_EQ(FromQString(page.RichMemo->toPlainText()).substr(0, 5), "snow ");
  EXPECT_NE(FromQString(page.RichMemo->toPlainText()).find("frost"), std::string::npos);

  std::ofstream(bin / "wpd2text") << "#!/bin/sh\necho WordPerfect cat\n";
  fs::permissions(bin / "wpd2text", fs::perms::owner_all);
  ConverterSettings converters;
  converters.SearchPath = bin.string();
  converters.TempFolder = fixture.Folders.folders.tempFolder;
  ASSERT_TRUE(LoadDocument(*page.RichMemo, fixture.Folders.Write("letter.WPD", "x"), converters));
  QTextCursor c(page.RichMemo->document());
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(c.charFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
  // A file that cannot be read empties the editor and tells why.
  fixture.Ui.Queue(fixture.Folders.root() / "gone.pdf");
  page.OpenFileBtn->click();
  EXPECT_TRUE(page.RichMemo->toPlainText().isEmpty());
  EXPECT_TRUE(fixture.Ui.Saw("error: The document gone.pdf cannot be read"));
  EXPECT_EQ(OpenDocumentFilter(),
            "Document files|*.pdf;*.rtf;*.txt;*.doc;*.htm;*.html;*.wri;*.wpd;*.PDF;*.RTF;*.TXT;*.DOC;*.HTM;*.HTML;"
            "*.WRI;*.WPD|Acrobat PDF (*.pdf)|*.pdf;*.PDF|Rich Text Format (*.rtf)|*.rtf;*.RTF|MS Word (*.doc)|*.doc;"
            "*.DOC|WordPerfect (*.wpd)|*.wpd;*.WPD|HTML (*.htm;*.html)|*.htm;*.html;*.HTM;*.HTML|Ascii file "
            "(*.txt)|*.txt;*.TXT|All (*.*)|*");
}

}  // namespace apply_page_test
}  // namespace lexi
