// The lemmatization review offscreen: "Review" after a monitored count, the
// substitutions grid, the exception list's commands and closing.
#include <QApplication>
#include <algorithm>
#include <QHeaderView>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "mainwin/ui/EnterExceptionDialog.h"
#include "mainwin/ui/LemmaReviewDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace lemma_review_dialog_test {

namespace fs = std::filesystem;

// The program folder's language "english" (exception MICE=MOUSE, the rule
// that drops a final S) with the user's exceptions CATS=CAT, DOGS=DOG and
// ZEBRAS=ZEBRA.
struct Language {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // Path of the user's exception file; the tests compare its bytes before and after the dialog
  // runs, and the first test replaces its contents with an empty file.
  fs::path lex;

  // Copies both fixture files into the program folder's Proof directory, where the language named
  // "english" is read from.
  Language() {
    dirs.Write("program/Proof/english.lem", test::ReadBytes(test::Fixture("lemma_review/english.lem")));
    lex = dirs.Write("program/Proof/english.lex", test::ReadBytes(test::Fixture("lemma_review/english.lex")));
  }
};

// The screenshots folder sits beside the program folder; create_directories does nothing if it
// already exists, so every caller can use this.
fs::path Screenshots() {
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

// Reads each row's display text in one column, in the model's current row order, so a sort shows
// up as a reordered vector.
std::vector<QString> Column(const QTableView* grid, int column) {
  std::vector<QString> cells;
  for (int r = 0; r < grid->model()->rowCount(); ++r) cells.push_back(grid->model()->index(r, column).data().toString());
  return cells;
}

// Collects the list's item texts from top to bottom.
std::vector<QString> Entries(const QListWidget* list) {
  std::vector<QString> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text());
  return entries;
}

TEST(LemmaReviewDialog, ReviewOpensAfterAMonitoredCount) {
  Language l;
  // Builds a one-column table with three texts and an options file that turns on english stemming
  // with substitution monitoring.
  const fs::path data = l.dirs.root() / "data/DOCS.DBF";
  fs::create_directories(data.parent_path());
  auto t = DbfTable::Create(data, {{"TEXT", 'C', 40, 0}});
  for (const char* text : {"cats and dogs", "the cats ran", "mice"}) {
    t->Append();
    t->SetString(0, text);
    t->Post();
  }
  t->Close();
  l.dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nStemming=1\r\nStemming type=english\r\nMonitor substitution=1\r\n");
  l.lex = l.dirs.Write("program/Proof/english.lex", "");  // no user exceptions: the rule and MICE=MOUSE
  TDM dm{l.ui};
  TForm1 form({data.string(), "TEXT"}, l.dirs.folders, l.ui, dm);
  // The counter supplied here is what the frequencies page runs when it is shown.
  form.SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  // On failure, prints the first message the scripted services displayed, if there is one.
  ASSERT_FALSE(form.Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  DictionariesPage& d = *form.DictPage;
  ASSERT_EQ(d.StemmingList->currentText(), "english");
  EXPECT_TRUE(d.EditStemming->isVisible());
  EXPECT_FALSE(d.EditStemming->isEnabled()) << "no count has written lemm.tmp";

  form.Notebook->setCurrentIndex(kFrequenciesPage);  // runs the count
  ASSERT_TRUE(fs::exists(l.dirs.folders.tempFolder / "lemm.tmp"));
  EXPECT_TRUE(d.EditStemming->isEnabled());

  // The dictionary's "Stemming" lock holds it off.
  form.Session().DictInfo.Locks.Stemming = true;
  d.LockComponents();
  EXPECT_FALSE(d.EditStemming->isEnabled());
  form.Session().DictInfo.Locks.Stemming = false;
  d.LockComponents();
  EXPECT_TRUE(d.EditStemming->isEnabled());

  bool seen = false;
  // The check is queued with a zero delay because the click below blocks until the modal dialog
  // closes; the queued lambda then runs inside the dialog's event loop. If its ASSERT fails, only
  // the lambda returns, and seen stays false.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TTestLemDLG*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "Review Lemmatization");
    std::vector<QString> words = Column(dialog->Grid1, 0);
    // The words are sorted here so the check does not depend on the grid's row order; CATS and
    // DOGS come from the rule that drops a final S, and MICE comes from the program's exception.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<QString>{"CATS", "DOGS", "MICE"}));
    EXPECT_TRUE(dialog->ExList->count() == 0);
    dialog->reject();  // nothing changed: no question
  });
  QTest::mouseClick(d.EditStemming, Qt::LeftButton);
  EXPECT_TRUE(seen);
  // Closing without changes must not raise any "ask:" question.
  EXPECT_FALSE(l.ui.Saw("ask: "));
  EXPECT_EQ(form.findChildren<TTestLemDLG*>().size(), 0u) << "freed after it closed";
}

TEST(LemmaReviewDialog, GridSortsAndClosingAsksOnce) {
  Language l;
  l.dirs.Write("temp/lemm.tmp", test::ReadBytes(test::Fixture("lemma_review/lemm.tmp")));
  const std::string before = test::ReadBytes(l.lex);
  int saves = 0;
  // The dialog is built directly from a prewritten lemm.tmp, so no count runs; saves counts calls
  // to the save callback.
  TTestLemDLG dialog(l.dirs.folders.programFolder, "english", l.dirs.folders.tempFolder, l.ui, [&] { ++saves; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  QTableView* grid = dialog.Grid1;
  EXPECT_EQ(grid->model()->columnCount(), 5);
  // Each column's heading names what it shows, whole in its section.
  const char* headings[] = {"Word", "Lemma", "Length", "Frequency", "Backwards"};
  for (int c = 0; c < 5; ++c) {
    const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heading, headings[c]);
    // Each section must fit its heading text plus an 8-pixel margin.
    EXPECT_GE(grid->horizontalHeader()->sectionSize(c),
              grid->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 8)
        << heading.toStdString();
  }
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(grid->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
  EXPECT_EQ(grid->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
  // A heading click sorts: the frequency as numbers, the reversed word by its letters.
  grid->horizontalHeader()->sectionClicked(3);
  EXPECT_EQ(Column(grid, 0), (std::vector<QString>{"WENT", "", "RUNNING", "CATS"}));
  // Sorting the Backwards column by its letters puts the blank first, then GNINNUR, STAC, TNEW.
  grid->horizontalHeader()->sectionClicked(4);
  EXPECT_EQ(Column(grid, 4), (std::vector<QString>{"", "GNINNUR", "STAC", "TNEW"}));

  EXPECT_EQ(Entries(dialog.ExList), (std::vector<QString>{"CATS=CAT", "DOGS=DOG", "ZEBRAS=ZEBRA"}));
  EXPECT_FALSE(dialog.SaveExcBtn->isEnabled());
  EXPECT_FALSE(dialog.DelExcBtn->isEnabled());

  // "Keep invariant" on RUNNING (third row now).
  grid->selectRow(1);
  dialog.KeepInvariant1->trigger();
  // The new entry is placed in alphabetical order between DOGS and ZEBRAS, and the change enables
  // Save.
  EXPECT_EQ(Entries(dialog.ExList), (std::vector<QString>{"CATS=CAT", "DOGS=DOG", "RUNNING=RUNNING", "ZEBRAS=ZEBRA"}));
  EXPECT_TRUE(dialog.SaveExcBtn->isEnabled());

  // Deleting two selected entries.
  dialog.Notebook->setCurrentIndex(1);
  dialog.ExList->item(0)->setSelected(true);
  dialog.ExList->item(3)->setSelected(true);
  EXPECT_TRUE(dialog.DelExcBtn->isEnabled());
  QTest::mouseClick(dialog.DelExcBtn, Qt::LeftButton);
  EXPECT_EQ(Entries(dialog.ExList), (std::vector<QString>{"DOGS=DOG", "RUNNING=RUNNING"}));

  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((Screenshots() / "lemma_review_dialog.png").string())));

  // Closing with "Close editor" asks once; No leaves the file as it was.
  l.ui.Queue(false);
  QTest::mouseClick(dialog.CloseBtn2, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // Counting the exact prompt text proves the question was asked once, not once per close path.
  EXPECT_EQ(std::count(l.ui.shown.begin(), l.ui.shown.end(), "ask: Do you want to save the modified exception list?"), 1);
  EXPECT_EQ(test::ReadBytes(l.lex), before);
  EXPECT_EQ(saves, 0);
}

TEST(LemmaReviewDialog, SubstituteWithAddsOrOverwritesAnEntry) {
  Language l;
  l.dirs.Write("temp/lemm.tmp", test::ReadBytes(test::Fixture("lemma_review/lemm.tmp")));
  int saves = 0;
  TTestLemDLG dialog(l.dirs.folders.programFolder, "english", l.dirs.folders.tempFolder, l.ui, [&] { ++saves; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  // "Substitute with..." on CATS: the word filled in, the focus on the lemma,
  // typed in upper case without spaces; an existing entry is overwritten on Yes.
  dialog.Grid1->selectRow(0);
  // Queued to run inside the Add exception dialog's modal loop, which the trigger below opens.
  QTimer::singleShot(0, [&] {
    auto* enter = qobject_cast<TEnterExceptionDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->windowTitle(), "Add exception");
    EXPECT_EQ(enter->FromS->text(), "CATS");
    EXPECT_EQ(enter->focusWidget(), enter->ToS);
    // Typing "fe line" yields FELINE because the field upper-cases the letters and drops the
    // space.
    QTest::keyClicks(enter->ToS, "fe line");
    EXPECT_EQ(enter->ToS->text(), "FELINE");
    EXPECT_TRUE(enter->grab().save(QString::fromStdString((Screenshots() / "add_exception_dialog.png").string())));
    QTest::mouseClick(enter->OkBtn, Qt::LeftButton);
  });
  // Yes answers the question about overwriting the existing CATS entry.
  l.ui.Queue(true);
  dialog.Substitute1->trigger();
  // The old CATS=CAT entry is replaced in place rather than added as a second line.
  EXPECT_EQ(Entries(dialog.ExList), (std::vector<QString>{"CATS=FELINE", "DOGS=DOG", "ZEBRAS=ZEBRA"}));

  // The add button with an empty word, cancelled: nothing changes.
  QTimer::singleShot(0, [&] {
    auto* enter = qobject_cast<TEnterExceptionDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->FromS->text(), "");
    QTest::mouseClick(enter->CancelBtn, Qt::LeftButton);
  });
  QTest::mouseClick(dialog.SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(dialog.ExList->count(), 3);

  // Saved: the flag cleared, the window's handler run, the file written.
  QTest::mouseClick(dialog.SaveExcBtn, Qt::LeftButton);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(dialog.SaveExcBtn->isEnabled());
  // The file is written in list order, with CRLF after each entry.
  EXPECT_EQ(test::ReadBytes(l.lex), "CATS=FELINE\r\nDOGS=DOG\r\nZEBRAS=ZEBRA\r\n");
  dialog.reject();
  // Confirms that the queued Yes was used, and that closing after the save asks nothing, because
  // saving cleared the modified flag.
  EXPECT_TRUE(l.ui.AllAnswersUsed());
  EXPECT_FALSE(l.ui.Saw("ask: Do you want to save"));
}

}  // namespace lemma_review_dialog_test
}  // namespace lexi
