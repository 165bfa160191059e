// The vocabulary finder's page offscreen on the shipped sample data: the
// search fills "WORD" and "FREQ.", the word buttons follow the selection,
// "Min frequency:" above every frequency leaves one empty row, the
// replacement dialog's OK follows "With:", "Add to Category" queues the top
// level as "<ROOT>", and a picture of the page.
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/VocabularyActions.h"
#include "analysis/ui/ReplaceWithDialog.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainPages.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SelectCategoryDialog.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace vocabulary_finder_page_test {

// Fixture used by the page tests: the sample-data window, opened on the vocabulary finder. If the
// window has already finished while it is being built, the failure also prints the first message
// the scripted services showed, so the test log says why.
struct SampleWindow : test::SampleDataWindow<> {
  SampleWindow() {
    EXPECT_FALSE(form->Finished()) << (ui.shown.empty() ? "" : ui.shown[0]);
    // The page is switched to before any test touches its widgets. The tests drive the widgets on
    // the second tab of the page's inner notebook.
    form->Notebook->setCurrentIndex(kFeatureExtractionPage);
    page().Notebook2->setCurrentIndex(1);
  }
  FeatureExtractionPage& page() { return *form->FeaturePage; }
  QTableWidget& grid() { return *page().WGrid; }
  // A cell with no item reads as an empty string, so a blank placeholder row compares like a row
  // of empty items and needs no null checks.
  std::string Cell(int row, int column) {
    const QTableWidgetItem* item = grid().item(row, column);
    return item ? FromQString(item->text()) : std::string();
  }
  // This needs all four word buttons on, while AnyWordButtonEnabled below is true if even one is
  // on. Tests use "all on" after a selection and "none on" otherwise, so a single stray button in
  // either state is caught.
  bool WordButtonsEnabled() {
    const FeatureExtractionPage& p = page();
    return p.ReplaceBtn->isEnabled() && p.ToCatBtn->isEnabled() && p.ToSpellBtn->isEnabled() && p.GetKwik2->isEnabled();
  }
  bool AnyWordButtonEnabled() {
    const FeatureExtractionPage& p = page();
    return p.ReplaceBtn->isEnabled() || p.ToCatBtn->isEnabled() || p.ToSpellBtn->isEnabled() || p.GetKwik2->isEnabled();
  }
  // The click alone is not enough: pending events are run afterwards so the grid and buttons are
  // updated before the caller asserts.
  void Search() {
    page().FindWords->click();
    QCoreApplication::processEvents();
  }
};

TEST(VocabularyFinderPage, SearchFillsTheGridAndButtonsFollowTheSelection) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  EXPECT_EQ(FromQString(p.FindWords->text()), "Search unknown words");
  EXPECT_EQ(FromQString(w.grid().horizontalHeaderItem(0)->text()), "WORD");
  EXPECT_EQ(FromQString(w.grid().horizontalHeaderItem(1)->text()), "FREQ.");
  // Before any change, the spin box shows the session's stored minimum frequency.
  EXPECT_EQ(p.MinFreq->value(), w.form->Session().Options.MinFreq);
  // A minimum of 1 drops no word, since rows below the minimum are removed and a row at the
  // minimum stays.
  p.MinFreq->setValue(1);
  w.Search();
  // Once the search has returned, both notebooks are enabled again. The apply test below shows
  // them disabled while the page is busy.
  EXPECT_TRUE(w.form->Notebook->isEnabled());
  EXPECT_TRUE(p.Notebook2->isEnabled());
  // At least two rows are needed so the ordering loop below compares something.
  ASSERT_GT(w.grid().rowCount(), 1);
  EXPECT_FALSE(w.Cell(0, 0).empty());
  // Frequencies never rise down the grid.
  for (int r = 1; r < w.grid().rowCount(); ++r)
    EXPECT_GE(std::stoll(w.Cell(r - 1, 1)), std::stoll(w.Cell(r, 1))) << r;
  // While there are rows, the grid has exactly one line per row of the page state and no extra
  // blank line.
  EXPECT_EQ(w.grid().rowCount(), static_cast<int>(w.form->Vocabulary.Rows.size()));

  // With nothing selected, every word button and "Remove Action" are off.
  EXPECT_FALSE(w.AnyWordButtonEnabled());
  EXPECT_FALSE(p.RemoveActionBtn->isEnabled());
  w.grid().selectRow(0);
  EXPECT_TRUE(w.WordButtonsEnabled());
  test::SaveShot(*w.form, "vocabulary_finder_page.png");

  // "Add to Spell Dictionary" queues the word; "Remove Action" gives it back.
  const UnknownWordRow first = w.form->Vocabulary.Rows[0];
  p.ToSpellBtn->click();
  ASSERT_EQ(p.Actionlist->count(), 1);
  EXPECT_EQ(FromQString(p.Actionlist->item(0)->text()), "ADD WORD: " + first.Word);
  // The queued word has left the grid and taken the selection with it, so the buttons go off
  // again.
  EXPECT_FALSE(w.AnyWordButtonEnabled());
  p.Actionlist->item(0)->setSelected(true);
  EXPECT_TRUE(p.RemoveActionBtn->isEnabled());
  p.RemoveActionBtn->click();
  EXPECT_EQ(p.Actionlist->count(), 0);
  // An undone row comes back at the end of Rows, not at its old place.
  EXPECT_EQ(w.form->Vocabulary.Rows.back(), first);

  // Above every frequency: one empty row, and the buttons off.
  p.MinFreq->setValue(100000);
  EXPECT_EQ(w.grid().rowCount(), 1);
  EXPECT_EQ(w.Cell(0, 0), "");
  EXPECT_EQ(w.Cell(0, 1), "");
  // Selecting that placeholder row turns no button on.
  w.grid().selectRow(0);
  EXPECT_FALSE(w.AnyWordButtonEnabled());
}

// The replacement dialog is tested on its own under a bare parent widget, with no main window.
TEST(VocabularyFinderPage, ReplaceDialogOkFollowsWith) {
  QWidget parent;
  TReplaceWithDlg dlg(&parent);
  dlg.Prepare("teh", {"the", "tea"});
  EXPECT_EQ(FromQString(dlg.windowTitle()), "Replace Word");
  EXPECT_TRUE(dlg.FromStr->isReadOnly());
  EXPECT_EQ(FromQString(dlg.FromStr->text()), "teh");
  EXPECT_EQ(dlg.Suggested->count(), 2);
  // OK follows "With:" holding something other than whitespace. " x " counts, while an empty
  // string, spaces or a lone tab do not.
  const struct {
    const char* typed;
    bool ok;
  } cases[] = {{"", false}, {"   ", false}, {" x ", true}, {"the", true}, {"\t", false}};
  for (const auto& c : cases) {
    dlg.ToStr->setText(c.typed);
    EXPECT_EQ(dlg.OkBtn->isEnabled(), c.ok) << '"' << c.typed << '"';
  }
  // "With:" is cleared first, so the check shows that Copy fills it from the current suggestion;
  // row 1 is "tea".
  dlg.ToStr->clear();
  dlg.Suggested->setCurrentRow(1);
  dlg.CopyBtn->click();
  EXPECT_EQ(FromQString(dlg.ToStr->text()), "tea");
  EXPECT_TRUE(dlg.OkBtn->isEnabled());
  dlg.ToStr->clear();
  // A double click on a suggestion also takes it into "With:", so Replacement returns "the"
  // without OK being typed into.
  emit dlg.Suggested->itemDoubleClicked(dlg.Suggested->item(0));
  EXPECT_EQ(dlg.Replacement(), "the");
}

TEST(VocabularyFinderPage, ReplaceAndCategorizeQueueActions) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  p.MinFreq->setValue(1);
  w.Search();
  // Three rows are required, though two are used below.
  ASSERT_GE(w.form->Vocabulary.Rows.size(), 3u);
  const UnknownWordRow first = w.form->Vocabulary.Rows[0];
  const UnknownWordRow second = w.form->Vocabulary.Rows[1];
  w.grid().selectRow(0);
  // OnModal runs the first lambda, handles the modal dialog with the second, and returns whether
  // that dialog was shown at all.
  const bool shown = test::OnModal<TReplaceWithDlg>([&] { p.ReplaceBtn->click(); }, [&](TReplaceWithDlg& dlg) {
    EXPECT_EQ(FromQString(dlg.FromStr->text()), first.Word);
    // OK starts disabled because "With:" opens empty.
    EXPECT_FALSE(dlg.OkBtn->isEnabled());
    dlg.ToStr->setText("zebra");
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(shown);
  ASSERT_EQ(p.Actionlist->count(), 1);
  EXPECT_EQ(FromQString(p.Actionlist->item(0)->text()), "REPLACE: " + first.Word + " -> zebra");
  // The queued action keeps the row's frequency, so an undo can give the row back with its count.
  EXPECT_EQ(w.form->Vocabulary.Actions[0].Frequency, first.Frequency);
  // The replaced word's row is gone, so the former second row is now row 0.
  EXPECT_EQ(w.form->Vocabulary.Rows[0], second);

  // Row 0 is selected again; it now holds the second word.
  w.grid().selectRow(0);
  const bool chosen = test::OnModal<TSelectCategoryDlg>([&] { p.ToCatBtn->click(); }, [&](TSelectCategoryDlg& dlg) {
    auto* model = dlg.CatTree->model();
    // The category tree's top item is "<ROOT>". Choosing it queues the top level, which the action
    // text shows as "-> <ROOT>".
    ASSERT_EQ(FromQString(model->index(0, 0).data().toString()), "<ROOT>");
    dlg.CatTree->setCurrentIndex(model->index(0, 0));
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(chosen);
  ASSERT_EQ(p.Actionlist->count(), 2);
  EXPECT_EQ(FromQString(p.Actionlist->item(1)->text()), "CATEGORIZE: " + second.Word + " -> <ROOT>");
}

// While "&Apply changes" lets events run, the page is disabled and its
// handlers leave the rows and the actions alone.
TEST(VocabularyFinderPage, HandlersDuringApplyChangeNothing) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  p.MinFreq->setValue(1);
  w.Search();
  ASSERT_GE(w.form->Vocabulary.Rows.size(), 2u);
  // An action is queued directly in the page state. WGridClickSort then refreshes the page, which
  // makes the action list show it.
  w.form->Vocabulary.Actions = {{ReplaceActionText("zzqxv", "abc"), 1}};
  w.form->WGridClickSort(1);  // shows the queued action
  ASSERT_EQ(p.Actionlist->count(), 1);
  // The scripted clock moves 200 ms per step. The callback below runs when the apply lets events
  // run.
  w.ui.fakeClockStep = std::chrono::milliseconds(200);
  bool checked = false;
  w.ui.onProcessEvents = [&] {
    // The checks run once, and only while the page reports itself busy. Without the flag, every
    // later event pass would repeat them on a changed state.
    if (!w.form->VocabularyBusy || checked) return;
    checked = true;
    EXPECT_FALSE(w.form->Notebook->isEnabled());
    EXPECT_FALSE(p.Notebook2->isEnabled());
    // The state is snapshotted, then every handler is fired. Equal rows and actions afterwards
    // show that the handlers did nothing.
    const VocabularyPageState before = w.form->Vocabulary;
    w.grid().selectRow(0);
    p.Actionlist->item(0)->setSelected(true);
    w.form->ToSpellBtnClick();
    w.form->RemoveActionBtnClick();
    w.form->WGridClickSort(0);
    p.MinFreq->setValue(100000);
    EXPECT_EQ(w.form->Vocabulary.Rows, before.Rows);
    EXPECT_EQ(w.form->Vocabulary.Actions, before.Actions);
  };
  p.ApplyChangesBtn->click();
  // This proves the callback really ran during the apply; otherwise the test would pass without
  // checking anything.
  EXPECT_TRUE(checked);
  EXPECT_TRUE(w.form->Notebook->isEnabled());
  EXPECT_TRUE(p.Notebook2->isEnabled());
  // Applying used up the queued action. On failure, the first message shown is printed.
  EXPECT_TRUE(w.form->Vocabulary.Actions.empty()) << (w.ui.shown.empty() ? "" : w.ui.shown[0]);
}

// Replacements written into the data file leave the frequency grid and the
// crosstab showing counts of the old texts: "Recount" is enabled and both
// grids are shown out of date, and the next frequency page recounts.
TEST(VocabularyFinderPage, ReplacementsMarkARecount) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  // Visiting the frequencies page makes the first count, so there is something for the apply to
  // mark out of date.
  w.form->Notebook->setCurrentIndex(kFrequenciesPage);  // the first count
  w.form->Notebook->setCurrentIndex(kFeatureExtractionPage);
  ASSERT_FALSE(w.form->Session().State.RecountNeeded);
  ASSERT_FALSE(w.form->Recount->isEnabled());
  p.MinFreq->setValue(1);
  w.Search();
  ASSERT_FALSE(w.form->Vocabulary.Rows.empty());
  const std::string word = w.form->Vocabulary.Rows[0].Word;
  // A replacement of a word that is present in the data is queued, so the apply changes the data
  // file.
  w.form->Vocabulary.Actions = {{ReplaceActionText(word, "zebra"), 1}};
  p.ApplyChangesBtn->click();
  ASSERT_TRUE(w.form->Vocabulary.Actions.empty()) << (w.ui.shown.empty() ? "" : w.ui.shown.back());
  EXPECT_TRUE(w.form->Session().State.RecountNeeded);
  EXPECT_TRUE(w.form->Recount->isEnabled());
  // An italic grid font is how both grids show they are out of date.
  EXPECT_TRUE(w.form->FreqPage->WordGrid->font().italic());
  EXPECT_TRUE(w.form->CrossPage->CrossGrid->font().italic());
  // Returning to the frequencies page recounts and clears the flag.
  w.form->Notebook->setCurrentIndex(kFrequenciesPage);
  EXPECT_FALSE(w.form->Session().State.RecountNeeded);
}

// Closing the window during the search stops it; the window closes once the
// search has returned.
TEST(VocabularyFinderPage, CloseDuringTheSearchStopsItAndClosesAfter) {
  SampleWindow w;
  w.page().MinFreq->setValue(1);
  w.ui.fakeClockStep = std::chrono::milliseconds(200);
  bool asked = false;
  w.ui.onProcessEvents = [&] {
    // On the first event pass during the search, the window is closed. It must not finish yet;
    // instead it asks the search to stop.
    if (!w.form->VocabularyBusy || asked) return;
    asked = true;
    w.form->close();
    EXPECT_FALSE(w.form->Finished());
    EXPECT_TRUE(w.ui.StopRequested());
  };
  // The button is clicked directly rather than through Search, so no events run after it returns
  // before the checks below.
  w.page().FindWords->click();
  EXPECT_TRUE(asked);
  // The search has returned, but the close has not completed yet.
  EXPECT_FALSE(w.form->VocabularyBusy);
  EXPECT_FALSE(w.form->Finished());
  // The close completes only in the next event pass after the search.
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.form->Finished());
}

}  // namespace vocabulary_finder_page_test
}  // namespace lexi
