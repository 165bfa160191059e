// Coding retrieved hits offscreen: a data file whose text variable holds
// rich text and a project file with codes; the code tree, the rule of
// "Code selected hit", a sentence coded after the unit box was changed, and
// a screenshot of the dialog.
#include <QHeaderView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/CodeTreeBox.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "platform/RtfReader.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace retrieval_coding_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

const std::string kFirst =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 Rain fell. The {\\b cat} sat with a dog.\\par "
    "A quiet day.\\par}";
const std::string kSecond = "{\\rtf1\\ansi A lion and snow.\\par The cat ran.\\par}";

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;

  explicit Launch(char textType) {
    data = dirs.root() / "data/STORIES.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", textType, 10, 0}, {"AGE", 'N', 3, 0}});
    for (const std::string& text : {kFirst, kSecond}) {
      t->Append();
      t->SetMemo(0, text);
      t->SetNumber(1, 30);
      t->Post();
    }
    t->Close();
    const fs::path dict = dirs.Write("data/ANIMALS.CAT", test::kSearchDictionary);
    // The project file of the coding program holds the options too.
    dirs.Write("data/Stories.wpj", "[ZEP]\r\nUser=Ann\r\n[Lexitune]\r\nMinFreq2=1\r\nCategorize=1\r\nCategory List=" +
                                       dict.string() +
                                       "\r\n[CODES]\r\nEmotions\r\n\\Anger\tStrong feeling\tx\ty\t1\tT\r\n"
                                       "\\Joy\tHappy\r\nEmpty\r\n");
    ui.fakeWallNow = std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + std::chrono::hours{12};
  }

  std::string Field(uint32_t recNo) const {
    auto t = DbfTable::Open(data);
    t->Go(recNo);
    return t->GetString(0);
  }
};

std::unique_ptr<TForm1> Start(Launch& l) {
  auto form = test::StartMainWindow(Texts{l.data.string(), "TEXT", "/", "AGE"}, l.dirs.folders, l.ui, l.dm);
  form->Notebook->setCurrentIndex(kFrequenciesPage);  // counts
  return form;
}

Texts TreeLines(const QStandardItemModel& m, const QModelIndex& parent = {}, int level = 0) {
  Texts out;
  for (int r = 0; r < m.rowCount(parent); ++r) {
    const QModelIndex i = m.index(r, 0, parent);
    out.push_back(std::string(static_cast<size_t>(level), '\t') + FromQString(i.data().toString()) + "|" +
                  FromQString(m.index(r, 1, parent).data().toString()) + "|" +
                  FromQString(i.data(Qt::ToolTipRole).toString()));
    for (std::string& c : TreeLines(m, i, level + 1)) out.push_back(std::move(c));
  }
  return out;
}

fs::path Shots() {
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

}  // namespace retrieval_coding_test

using namespace retrieval_coding_test;

TEST(RetrievalCoding, ASentenceHitIsCodedWithTheChosenCode) {
  Launch l('G');
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", static_cast<int>(RetrievalUnit::Sentences), 1, "");
  ASSERT_TRUE(d.isVisible());
  ASSERT_EQ(d.CRNotebook->currentIndex(), 1);
  const QAbstractItemModel* hits = d.HitGrid->model();
  ASSERT_EQ(hits->rowCount(), 3);
  EXPECT_EQ(FromQString(hits->index(0, 1).data().toString()), "The cat sat with a dog.");

  // The code tree of the project file; the box starts blank.
  EXPECT_TRUE(d.CodeLabel->isEnabled());
  EXPECT_TRUE(d.CodeList->isEnabled());
  EXPECT_EQ(TreeLines(*d.CodeList->Tree()),
            (Texts{"Emotions||", "\tAnger|Strong feeling|Strong feeling", "\tJoy|Happy|Happy", "Empty||"}));
  EXPECT_TRUE(d.CodeList->TreeView()->isExpanded(d.CodeList->Tree()->index(0, 0)));
  EXPECT_EQ(d.Module.CodingUser, "Ann");
  // "Code selected hit" needs a code.
  EXPECT_FALSE(d.CodeBtn->isEnabled());
  EXPECT_FALSE(d.codeallbtn->isEnabled());
  d.CodeList->ChooseItem(d.CodeList->Tree()->index(1, 0));  // a category without codes
  EXPECT_EQ(d.CodeList->currentText(), "");
  EXPECT_FALSE(d.CodeBtn->isEnabled());
  // A click on a code in the drop-down tree.
  d.CodeList->showPopup();
  QTreeView* tree = d.CodeList->TreeView();
  const QModelIndex joy = d.CodeList->Tree()->index(1, 0, d.CodeList->Tree()->index(0, 0));
  ASSERT_TRUE(tree->isVisible());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(joy).center());
  EXPECT_EQ(d.CodeList->currentText(), "Joy");
  EXPECT_FALSE(tree->isVisible());
  d.CodeList->ChooseItem(d.CodeList->Tree()->index(0, 0));  // a category: its first code
  EXPECT_EQ(d.CodeList->currentText(), "Anger");
  EXPECT_TRUE(d.CodeBtn->isEnabled());
  EXPECT_TRUE(d.codeallbtn->isEnabled());

  // The unit box changed after the search: the hit is still a sentence.
  d.RetrieveWhat->setCurrentIndex(static_cast<int>(RetrievalUnit::Documents));
  d.HitGrid->setCurrentIndex(hits->index(0, 0));
  QTest::mouseClick(d.CodeBtn, Qt::LeftButton);
  const RtfText coded = ReadRtf(l.Field(1));
  ASSERT_EQ(coded.bookmarks.size(), 1u);
  const RtfBookmark& b = coded.bookmarks[0];
  EXPECT_EQ(coded.text.substr(b.start, b.length), "The cat sat with a dog.");
  EXPECT_EQ(b.name.substr(0, 16), "Anger:46082&Ann%");
  EXPECT_EQ(b.name.back(), '\xA6');
  EXPECT_EQ(l.Field(2), kSecond);
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown[0];
  EXPECT_EQ(hits->rowCount(), 3);  // the grid is not changed

  d.resize(900, 560);
  EXPECT_TRUE(d.grab().save(QString::fromStdString((Shots() / "retrieval_coding.png").string())));
}

// "Code all hits" pumps events between documents: deleting a hit, a new
// search, the report or closing the dialog then do nothing, and every hit
// is coded as listed when the coding started.
TEST(RetrievalCoding, TheHitListStaysWhileHitsAreCoded) {
  Launch l('G');
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", static_cast<int>(RetrievalUnit::Sentences), 1, "");
  const QAbstractItemModel* hits = d.HitGrid->model();
  ASSERT_EQ(hits->rowCount(), 3);
  d.CodeList->ChooseItem(d.CodeList->Tree()->index(0, 0));
  ASSERT_TRUE(d.codeallbtn->isEnabled());
  int pumps = 0;
  bool delEnabled = true;
  l.ui.onProcessEvents = [&] {
    ++pumps;
    EXPECT_TRUE(d.Busy());
    delEnabled = d.DelBtn->isEnabled();
    d.HitGrid->setCurrentIndex(hits->index(0, 0));
    d.DelBtnClick();
    d.RetrieveBtnClick();
    d.ReportBtnClick();
    d.reject();
  };
  const int beeps = l.ui.beeps;
  QTest::mouseClick(d.codeallbtn, Qt::LeftButton);
  l.ui.onProcessEvents = nullptr;
  ASSERT_GT(pumps, 0);
  EXPECT_FALSE(delEnabled);
  EXPECT_EQ(l.ui.beeps - beeps, 4 * pumps);
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.Busy());
  EXPECT_EQ(hits->rowCount(), 3);
  EXPECT_EQ(ReadRtf(l.Field(1)).bookmarks.size(), 1u);
  EXPECT_EQ(ReadRtf(l.Field(2)).bookmarks.size(), 2u);
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown[0];
}

TEST(RetrievalCoding, MemoTextVariablesLeaveCodingOff) {
  Launch l('M');
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", static_cast<int>(RetrievalUnit::Sentences), 1, "");
  ASSERT_TRUE(d.isVisible());
  EXPECT_TRUE(d.CodeList->Empty());  // not even read
  for (QWidget* w : std::initializer_list<QWidget*>{d.CodeLabel, d.CodeList, d.CodeBtn, d.codeallbtn})
    EXPECT_FALSE(w->isEnabled());
}

}  // namespace lexi
