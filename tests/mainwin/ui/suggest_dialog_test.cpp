// The suggested-words dialog offscreen through the main window's
// "&Basic...", with the small spelling dictionary and a hand-assembled
// synonym file as the program's own; and the dictionary-not-found notice.
#include <QApplication>
#include <QListWidget>
#include <QWindow>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OutlineView.h"
#include "mainwin/ui/SuggestDialog.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace suggest_dialog_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kCars =
    "VEHICLES\r\n\tCAR (1)\r\n\tTRUCK (1)\r\n\tCOMPUT* (1)\r\n\tX (1)\r\nOTHER\r\n\tLORRY (1)\r\n";

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  std::unique_ptr<TForm1> form;

  Launch() {
    const fs::path program = dirs.folders.programFolder;
    fs::create_directories(program / "Proof");
    fs::copy_file(test::Fixture("speller/Proof/Tiny.dic"), program / "Proof/American.dic");
    fs::copy_file(test::Fixture("speller/Proof/Tiny.aff"), program / "Proof/American.aff");
    fs::copy_file(test::Fixture("speller/suggest.ths"), program / "ENGLISH.THS");
    const fs::path data = dirs.WriteTextTable("data/CARS.DBF", {"a car", "a truck"});
    dirs.Write("data/CARS.CAT", kCars);
    dirs.Write("data/CARS.OPT", "[Lexitune]\r\nCategory List=" + (dirs.root() / "data/CARS.CAT").string() +
                                    "\r\nCategorize=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    ui.shown.clear();
  }
  TSuggestDlg& Dlg() { return *form->SuggestDlg; }
  fs::path Cat() const { return dirs.root() / "data/CARS.CAT"; }
};

Lines LinesOf(OutlineView* view) { return view->Outline().Lines().GetLines(); }

// A click inside the check box of item index.
void ClickCheck(OutlineView* view, int index) {
  TOutlineCPlus& o = view->Outline();
  TOutlineNodePlus* node = o.GetItem(index);
  const int row = o.RowOf(node);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(o.MouseDown(row, o.CheckBoxLeft(*node, view->ItemHeight()) + 2, view->ItemHeight()));
}

TEST(SuggestDialog, RunTicksAddAndClose) {
  Launch l;
  TSuggestDlg& d = l.Dlg();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(d.RefreshBtn->isHidden());
  bool sawRunning = false;
  l.ui.onProcessEvents = [&] {
    sawRunning = d.isVisible() && d.StopBtn->isVisible() && d.AddBtn->isHidden() && d.CloseBtn->isHidden() &&
                 QApplication::overrideCursor() != nullptr;
  };
  l.form->DictPage->Basic1->trigger();
  l.ui.onProcessEvents = nullptr;
  EXPECT_TRUE(sawRunning);
  ASSERT_TRUE(d.isVisible());
  EXPECT_TRUE(d.StopBtn->isHidden());
  EXPECT_TRUE(d.AddBtn->isVisible());
  EXPECT_FALSE(d.AddBtn->isEnabled());
  EXPECT_EQ(LinesOf(d.Suggestions), (Lines{"VEHICLES", "\tAUTO (2)", "\tMOTORCAR (1)"}));
  EXPECT_EQ(LinesOf(d.Suggestions2), (Lines{"VEHICLES", "\tCOMPULSIVE"}));
  // Opened large enough: both tabs whole in their bar, a list of at least
  // fifteen rows and of the width of a long entry.
  QCoreApplication::processEvents();
  QTabBar* tabs = d.Pages->tabBar();
  for (int i = 0; i < 2; ++i) EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << i;
  EXPECT_GE(tabs->width(), tabs->sizeHint().width());
  EXPECT_GE(d.Suggestions->viewport()->height(), 15 * d.Suggestions->ItemHeight());
  EXPECT_GE(d.Suggestions->viewport()->width(),
            d.Suggestions->fontMetrics().horizontalAdvance("ADMINISTRATIVE_ASSISTANT (12)") + 60);
  test::SaveShot(d, "suggest_dialog.png");
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();

  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  d.resize(320, 300);
  for (int page = 0; page < 2; ++page) {
    d.Pages->setCurrentIndex(page);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QString::fromStdString((shots / ("suggest_dialog_page" + std::to_string(page) + ".png")).string())));
  }

  // Ticking a heading unticks it; each word changes the count by one.
  d.Pages->setCurrentIndex(0);
  ClickCheck(d.Suggestions, 1);
  EXPECT_FALSE(d.Suggestions->Outline().GetItem(1)->Checked());
  EXPECT_EQ(d.Count(0), 0);
  EXPECT_FALSE(d.AddBtn->isEnabled());
  ClickCheck(d.Suggestions, 2);
  ClickCheck(d.Suggestions, 3);
  EXPECT_EQ(d.Count(0), 2);
  ClickCheck(d.Suggestions, 3);
  EXPECT_EQ(d.Count(0), 1);
  EXPECT_TRUE(d.AddBtn->isEnabled());
  EXPECT_EQ(d.windowTitle().toStdString(), "Suggested words - VEHICLES");
  // The other page has its own count.
  d.Pages->setCurrentIndex(1);
  EXPECT_FALSE(d.AddBtn->isEnabled());
  d.Pages->setCurrentIndex(0);

  // "Add": AUTO goes first under VEHICLES with the adding weight, the file
  // is saved, "&Refresh" shows.
  QTest::mouseClick(d.AddBtn, Qt::LeftButton);
  EXPECT_EQ(test::ReadBytes(l.Cat()),
            "VEHICLES\r\n\tAUTO (1)\r\n\tCAR (1)\r\n\tTRUCK (1)\r\n\tCOMPUT* (1)\r\n\tX (1)\r\nOTHER\r\n\tLORRY (1)\r\n");
  EXPECT_EQ(LinesOf(d.Suggestions), (Lines{"VEHICLES", "\tMOTORCAR (1)"}));
  EXPECT_EQ(d.Count(0), 0);
  EXPECT_FALSE(d.AddBtn->isEnabled());
  EXPECT_TRUE(d.RefreshBtn->isVisible());

  // Closing with three words ticked asks; No keeps the dialog open.
  QTest::mouseClick(d.RefreshBtn, Qt::LeftButton);
  EXPECT_TRUE(d.RefreshBtn->isHidden());
  EXPECT_EQ(LinesOf(d.Suggestions), (Lines{"VEHICLES", "\tMOTORCAR (1)"}));
  ClickCheck(d.Suggestions, 2);
  ClickCheck(d.Suggestions2, 2);
  ASSERT_EQ(d.Count(0) + d.Count(1), 2);
  l.ui.shown.clear();
  l.ui.Queue(false);
  d.close();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(l.ui.shown, Lines{"ask: Are you sure you want to quit this dialog without adding the selected 2 word(s)?"});
  l.ui.Queue(true);
  QTest::mouseClick(d.CloseBtn, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(LinesOf(d.Suggestions).empty());
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

// Every way of closing asks once while words are ticked, and a close
// agreed to empties both pages as "Close" does.
TEST(SuggestDialog, ThreeTickedAsksOnceAndNoneAsksNothing) {
  const struct {
    const char* way;
    std::function<void(TSuggestDlg&)> close;
  } ways[] = {
      {"close box", [](TSuggestDlg& d) { d.close(); }},
      {"Escape", [](TSuggestDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"Close", [](TSuggestDlg& d) { QTest::mouseClick(d.CloseBtn, Qt::LeftButton); }},
  };
  for (const auto& w : ways) {
    Launch l;
    l.form->DictPage->Basic1->trigger();
    TSuggestDlg& d = l.Dlg();
    ClickCheck(d.Suggestions, 2);
    ClickCheck(d.Suggestions, 3);
    ClickCheck(d.Suggestions2, 2);
    l.ui.Queue(true);
    w.close(d);
    EXPECT_FALSE(d.isVisible()) << w.way;
    EXPECT_EQ(l.ui.shown, Lines{"ask: Are you sure you want to quit this dialog without adding the selected 3 word(s)?"})
        << w.way;
    EXPECT_TRUE(l.ui.AllAnswersUsed()) << w.way;
    EXPECT_TRUE(LinesOf(d.Suggestions).empty()) << w.way;
    EXPECT_TRUE(LinesOf(d.Suggestions2).empty()) << w.way;
    EXPECT_EQ(d.Count(0) + d.Count(1), 0) << w.way;
    // "&Basic..." again: a new run; closing with nothing ticked asks nothing.
    l.ui.shown.clear();
    l.form->DictPage->Basic1->trigger();
    ASSERT_TRUE(d.isVisible());
    w.close(d);
    EXPECT_FALSE(d.isVisible()) << w.way;
    EXPECT_TRUE(l.ui.shown.empty()) << w.way;
  }
}

// Once "Add" has taken every word under a heading, the heading is still
// no word: ticking it unticks it and the count stays 0.
TEST(SuggestDialog, EmptiedHeadingIsNoWord) {
  Launch l;
  l.form->DictPage->Basic1->trigger();
  TSuggestDlg& d = l.Dlg();
  ClickCheck(d.Suggestions, 2);
  ClickCheck(d.Suggestions, 3);
  QTest::mouseClick(d.AddBtn, Qt::LeftButton);
  ASSERT_EQ(LinesOf(d.Suggestions), Lines{"VEHICLES"});
  for (int click = 0; click < 2; ++click) {
    ClickCheck(d.Suggestions, 1);
    EXPECT_FALSE(d.Suggestions->Outline().GetItem(1)->Checked());
    EXPECT_EQ(d.Count(0), 0);
    EXPECT_FALSE(d.AddBtn->isEnabled());
  }
}

// Closing the main window while a run lets events run stops the run and
// closes the window once it has returned; "&Basic..." starts no run
// inside another pass.
TEST(SuggestDialog, MainWindowClosedDuringARunClosesAfterIt) {
  Launch l;
  TSuggestDlg& d = l.Dlg();
  int closes = 0;
  l.ui.onProcessEvents = [&] {
    if (d.StopBtn->isVisible() && closes++ == 0) l.form->close();
  };
  l.form->DictPage->Basic1->trigger();
  l.ui.onProcessEvents = nullptr;
  EXPECT_TRUE(l.form->isVisible()) << "not closed under the run";
  EXPECT_EQ(LinesOf(d.Suggestions), (Lines{"VEHICLES", "\tAUTO (1)", "\tMOTORCAR (1)"}));
  QCoreApplication::processEvents();
  EXPECT_FALSE(l.form->isVisible());

  Launch busy;
  busy.form->PhraseRunBusy = true;
  busy.form->DictPage->Basic1->trigger();
  EXPECT_EQ(busy.ui.beeps, 1);
  EXPECT_FALSE(busy.Dlg().isVisible());
}

// The run compiles into lists of its own: the count's keywords, their
// counts and the crosstab stay as the count left them.
TEST(SuggestDialog, RunLeavesTheCountAndTheCrosstabAlone) {
  Launch l;
  l.form->Notebook->setCurrentIndex(kCrosstabPage);  // a count, then the crosstab
  ASSERT_TRUE(l.form->Crosstab.CrosstabReady);
  auto snapshot = [&] {
    Lines out;
    const FastStringList& k = l.form->Session().State.KeywordFreqList;
    for (int i = 0; i < k.Count(); ++i) {
      out.push_back(k.Strings(i));
      if (k.Stats(i))
        for (double v : k.Stats(i)->Slots) out.push_back(std::to_string(v));
    }
    const CrosstabTable& t = *l.form->Crosstab.CrosstabMatrix;
    for (int r = 1; r <= t.RowCount(); ++r)
      for (int c = 1; c <= t.Cols(); ++c) out.push_back(std::to_string(t.Get(r, c)));
    for (int r = 0; r < l.form->Crosstab.GridRowCount(); ++r)
      for (int c = 0; c < l.form->Crosstab.GridColCount(); ++c) out.push_back(l.form->Crosstab.CellText(r, c));
    return out;
  };
  const Lines before = snapshot();
  ASSERT_GT(l.form->Session().State.KeywordFreqList.Count(), 0);
  ASSERT_GT(l.form->Crosstab.CrosstabMatrix->RowCount(), 0);
  l.form->DictPage->Basic1->trigger();
  ASSERT_EQ(LinesOf(l.Dlg().Suggestions), (Lines{"VEHICLES", "\tAUTO (2)", "\tMOTORCAR (1)"}));
  EXPECT_TRUE(l.form->Crosstab.CrosstabReady);
  EXPECT_EQ(snapshot(), before);
}

TEST(SuggestDialog, StopEndsTheRunWithWhatWasFound) {
  Launch l;
  TSuggestDlg& d = l.Dlg();
  l.ui.onProcessEvents = [&] {
    if (d.StopBtn->isVisible()) QTest::mouseClick(d.StopBtn, Qt::LeftButton);
  };
  l.form->DictPage->Basic1->trigger();
  l.ui.onProcessEvents = nullptr;
  EXPECT_EQ(LinesOf(d.Suggestions), (Lines{"VEHICLES", "\tAUTO (1)", "\tMOTORCAR (1)"}));
  EXPECT_TRUE(LinesOf(d.Suggestions2).empty());
  EXPECT_TRUE(d.StopBtn->isHidden());
  EXPECT_TRUE(d.CloseBtn->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SuggestDialog, DisabledThesaurusShowsInflectedForms) {
  Launch l;
  l.form->Session().Options.NoThesaurus = true;
  l.form->DictPage->Basic1->trigger();
  TSuggestDlg& d = l.Dlg();
  EXPECT_EQ(d.Pages->currentIndex(), 1);
  EXPECT_FALSE(d.Pages->isTabEnabled(0));
  EXPECT_TRUE(LinesOf(d.Suggestions).empty());
  EXPECT_EQ(LinesOf(d.Suggestions2), (Lines{"VEHICLES", "\tCOMPULSIVE"}));
  EXPECT_EQ(d.minimumSize(), QSize(260, 260));
}

// "Active spell checking dictionaries:" lists the .dic files of "Proof"
// that have their .aff, at start-up.
TEST(SuggestDialog, SpellingDictionariesAreListed) {
  Launch l;
  const QListWidget* list = l.form->OptPage->DictionaryList;
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text().toStdString(), "American.dic");
}

TEST(SuggestDialog, F1OpensItsHelpPage) {
  Launch l;
  TSuggestDlg& d = l.Dlg();
  d.show();
  // The dialog is the active window (a transient one counts as active
  // with its parent, so the wait is for the application's own choice).
  d.windowHandle()->requestActivate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }));
  l.ui.shown.clear();
  QTest::keyClick(d.Pages, Qt::Key_F1);
  EXPECT_EQ(l.ui.shown, Lines{"help: 48"});
  d.close();
}

TEST(DictNotFound, TextsAndTheLinkToTheHelpPage) {
  test::ScriptedUiServices ui;
  TDictNotFound d(ui);
  d.SetPanelText("xx.dic dictionary file not found!");
  EXPECT_EQ(d.windowTitle().toStdString(), "Dictionary not found!");
  EXPECT_EQ(d.Panel->text().toStdString(), "xx.dic dictionary file not found!");
  EXPECT_EQ(d.Label1->text().toStdString(), "To obtain this dictionary file, visit our web site at:");
  EXPECT_EQ(d.OkBtn->text().toStdString(), "OK");
  emit d.Link->linkActivated("help");
  EXPECT_EQ(ui.shown, Lines{"help: 481"});
  EXPECT_TRUE(fs::exists(fs::path(LEXI_PROGRAM_DIR) / "Help/481.html"));
}

}  // namespace suggest_dialog_test
}  // namespace lexi
