// The Frequencies page offscreen on a small data file: the word menu's
// items, Ctrl+Delete, "Remove temporarily" with the crosstab kept in step,
// the sort box and header sorts, "To exclusion list", the crosstab grid's
// word commands, saving both grids through the scripted services, the Stop
// button's place, and a picture of the page.
#include <QApplication>
#include <QItemSelectionModel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/GridFile.h"
#include "analysis/GridSaving.h"
#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/SettingString.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/TextFile.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace frequencies_page_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

using Cases = std::vector<std::pair<const char*, int>>;

// By default four cases of TEXT and GROUP; every word counted is a
// keyword: BIRD 2, CAT 3, DOG 2, FISH 2.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // Declared after ui because members are built in declaration order and dm takes ui; swapping the
  // two would hand dm services that are not yet constructed.
  TDM dm{ui};
  // Both are set in the constructor body once dirs exists: data is the table the window opens,
  // exclusion the list file later tests read back byte for byte.
  fs::path data, exclusion;

  // The default rows give nine words: BIRD 2, CAT 3, DOG 2, FISH 2. By case, CAT is in 3 of the 4
  // rows, BIRD and DOG in 2 and FISH in 1, which is where the saved table's NB CASES and % CASES
  // columns come from.
  explicit Launch(const Cases& cases = {{"cat dog", 1}, {"cat bird", 2}, {"dog fish fish", 1}, {"bird cat", 2}}) {
    data = dirs.root() / "data/NOTES.DBF";
    fs::create_directories(data.parent_path());
    // Field order matters: SetString(0) writes TEXT and SetNumber(1) writes GROUP, the width-3
    // numeric column used as the crosstab's second variable.
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 40, 0}, {"GROUP", 'N', 3, 0}});
    for (const auto& [text, group] : cases) {
      t->Append();
      t->SetString(0, text);
      t->SetNumber(1, group);
      // Each appended row is posted before the next Append, and the table is closed before any
      // window opens it.
      t->Post();
    }
    t->Close();
    // The list holds only THE, which none of the rows contain, so every counted word starts as a
    // keyword; words sent to the list later are written in sorted order around it, for example
    // "DOG\r\nFISH\r\nTHE\r\n".
    exclusion = dirs.Write("data/STUDY.EXC", "THE\r\n");
    // The options file shares the data file's stem and names the exclusion list by its full path,
    // with exclusion switched on.
    dirs.Write("data/NOTES.OPT", "[Lexitune]\r\nMinFreq2=1\r\nExclusion List=" + exclusion.string() +
                                     "\r\nExclusion=1\r\n");
  }
};

std::unique_ptr<TForm1> Start(Launch& l) {
  // GROUP is the fourth argument, after "/"; the crosstab tests reach it as index 2 of the
  // CrossWith box.
  auto form = std::make_unique<TForm1>(std::vector<std::string>{l.data.string(), "TEXT", "/", "GROUP"},
                                       l.dirs.folders, l.ui, l.dm);
  // The counter is set before Start so the count runs through the session's CountWords.
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  // A fixed size keeps the screenshots comparable; qWaitForWindowExposed returns false if the
  // window never shows.
  form->resize(900, 600);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  // If start-up fails, the first message the scripted services received is printed as the reason.
  EXPECT_FALSE(form->Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  // Switching to this page is what runs the count, as the options-file test shows, so the grids
  // are filled before any test looks at them.
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  return form;
}

// Column c of every row of a view.
Texts Column(const QTableView& view, int c = 0) {
  Texts out;
  // Rows are read through the model's display text, so the result is what the user sees, padding
  // included: frequencies come back as "  2".
  for (int r = 0; r < view.model()->rowCount(); ++r)
    out.push_back(FromQString(view.model()->index(r, c).data().toString()));
  return out;
}

int RowOf(const QTableView& view, const std::string& word) {
  // Only column 0 is searched and the first match wins.
  const Texts words = Column(view);
  const auto it = std::find(words.begin(), words.end(), word);
  // A missing word fails the test here; the returned value then equals the row count, one past the
  // last row.
  EXPECT_NE(it, words.end()) << word;
  return static_cast<int>(it - words.begin());
}

void Select(QTableView& view, std::initializer_list<const char*> words) {
  // Clearing first makes the selection exactly the listed words. The Rows flag selects whole rows,
  // which selectedRows and the remove commands read.
  view.clearSelection();
  for (const char* w : words)
    view.selectionModel()->select(view.model()->index(RowOf(view, w), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Reads the session's keyword list rather than a grid, so tests can check that model and view
// agree.
Texts Keywords(TForm1& form) { return form.Session().State.KeywordFreqList.Lines(); }

// A grey sort box is the tests' sign that a header click has overridden the box's choice.
bool Grey(const QComboBox* box) { return box->palette().color(QPalette::ButtonText) == QColor(Qt::gray); }

// The crosstab's rows, its matrix and the keyword list tell the same story.
void ExpectCrosstabInStep(TForm1& form, bool columnsAreKeywords) {
  // Row 0 and column 0 of the crosstab hold labels, so keyword r sits at cell (r + 1, 0).
  const CrosstabState& x = form.Crosstab;
  const Texts keywords = Keywords(form);
  ASSERT_EQ(x.CrosstabMatrix->RowCount(), static_cast<int>(keywords.size()));
  for (size_t r = 0; r < keywords.size(); ++r) EXPECT_EQ(x.CellText(static_cast<int>(r) + 1, 0), keywords[r]);
  // Columns match the keywords only when crossing with "<other keywords>"; crossing with GROUP
  // gives one column per group value.
  if (columnsAreKeywords) {
    ASSERT_EQ(x.CrosstabMatrix->Cols(), static_cast<int>(keywords.size()));
    for (size_t c = 0; c < keywords.size(); ++c) EXPECT_EQ(x.CellText(0, static_cast<int>(c) + 1), keywords[c]);
  }
  // The third view of the same list: the crosstab grid's first column must match row for row.
  EXPECT_EQ(Column(*form.CrossPage->CrossGrid), keywords);
}

TEST(FrequenciesPage, WordMenuItemsFollowTheShowBoxAndTheLocks) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  // Before any sort the grid is in alphabetical order, which later row numbers rely on.
  ASSERT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "CAT", "DOG", "FISH"}));
  Texts items;
  // The expected "&&" is how Qt stores a literal ampersand in an action's text.
  for (QAction* a : p.PopupMenu1->actions()) items.push_back(a->text().toStdString());
  EXPECT_EQ(items, (Texts{"To categorization dictionary...", "To exclusion list", "Drag && drop editor...",
                          "Remove from categorization list", "Remove temporarily", "Key-Word-In-Context",
                          "Keyword retrieval..."}));
  EXPECT_TRUE(p.Button2->isEnabled());
  EXPECT_TRUE(p.SaveWordBtn->isEnabled());
  EXPECT_TRUE(p.PrintWordBtn->isEnabled());
  EXPECT_TRUE(p.SaveNormsBtn->isEnabled());
  EXPECT_TRUE(p.ExportBtn->isEnabled());
  EXPECT_TRUE(p.TreeButton->isEnabled());  // the count allows the dendrogram
  EXPECT_TRUE(p.SpeedButton3->isEnabled());

  // A current row is set so the menu has a word to act on.
  p.WordGrid->setCurrentIndex(p.WordGrid->model()->index(0, 0));
  // Each popup recomputes every item's enabled state, so it is called again after every change to
  // the locks or the Show box.
  form->PopupMenu1Popup();
  EXPECT_TRUE(p.ToRemoveList->isEnabled());
  EXPECT_TRUE(p.Temporarilyremove1->isEnabled());
  EXPECT_TRUE(p.Coderetrieval1->isEnabled());
  // Both locks: no exclusion (and no dictionary change, no drag and drop).
  form->Session().DictInfo.Locks.Exclusion = true;
  form->Session().DictInfo.Locks.Inclusion = true;
  form->PopupMenu1Popup();
  EXPECT_FALSE(p.ToRemoveList->isEnabled());
  EXPECT_TRUE(p.Temporarilyremove1->isEnabled());
  for (QAction* a : {p.ToSubstitutionList, p.DragWordBtn, p.Remove}) EXPECT_FALSE(a->isEnabled());
  // With "All" shown, "Remove temporarily" turns off even without locks. The Ctrl+Delete test
  // shows the same rule for the key.
  p.Show->setCurrentIndex(0);  // "All"
  form->PopupMenu1Popup();
  EXPECT_FALSE(p.Temporarilyremove1->isEnabled());
  // The sort box names words or keywords by the Show box.
  EXPECT_EQ(p.SortWordList->itemText(0).toStdString(), "Word");
  p.Show->setCurrentIndex(1);
  EXPECT_EQ(p.SortWordList->itemText(0).toStdString(), "Keyword");
  EXPECT_EQ(p.SortWordList->itemText(4).toStdString(), "Keyword ending");
  // The norms' sort items go again with their columns.
  p.SortWordList->addItems({"Norm", "Norm %"});
  form->RemovenormsClick();
  EXPECT_EQ(p.SortWordList->count(), 5);
}

TEST(FrequenciesPage, SortBoxFollowsTheShowBoxFromTheStartAndTheGridKeepsItsOrder) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  // Index 1, "Included", is the start-up display, so the box already says "Keyword" before any
  // change.
  ASSERT_EQ(p.Show->currentIndex(), 1);  // "Included"
  EXPECT_EQ(p.SortWordList->itemText(0).toStdString(), "Keyword");
  EXPECT_EQ(p.SortWordList->itemText(4).toStdString(), "Keyword ending");

  // "Frequency" chosen, then another display: the refilled table keeps it.
  p.SortWordList->setCurrentIndex(1);
  emit p.SortWordList->activated(1);
  // Frequency sorts largest first. The three words counted twice keep their alphabetical order, so
  // CAT (3) leads, then BIRD, DOG and FISH.
  const Texts byFrequency = {"CAT", "BIRD", "DOG", "FISH"};
  ASSERT_EQ(Column(*p.WordGrid), byFrequency);
  // Refilling the table for either display must keep both the box's index and the row order.
  for (int show : {0, 1}) {
    p.Show->setCurrentIndex(show);
    EXPECT_EQ(p.SortWordList->currentIndex(), 1) << show;
    EXPECT_EQ(Column(*p.WordGrid), byFrequency) << show;
  }
  EXPECT_EQ(p.SortWordList->itemText(0).toStdString(), "Keyword");
  // A header's order (words descending) is kept the same way.
  form->WordGridClickSort(0);
  form->WordGridClickSort(0);
  const Texts descending = {"FISH", "DOG", "CAT", "BIRD"};
  ASSERT_EQ(Column(*p.WordGrid), descending);
  p.Show->setCurrentIndex(0);
  EXPECT_EQ(Column(*p.WordGrid), descending);
  // After a header sort the box stays grey, even after a display change renames its items.
  EXPECT_TRUE(Grey(p.SortWordList));
  EXPECT_EQ(p.SortWordList->itemText(0).toStdString(), "Word");
}

// "Display dendrogram of keywords" off by the options or by the last
// count's size says why in its tooltip; on, it has none.
TEST(FrequenciesPage, TheTreeButtonOffSaysWhy) {
  Launch l;
  auto form = Start(l);
  QPushButton& tree = *form->FreqPage->TreeButton;
  ASSERT_TRUE(tree.isEnabled());
  EXPECT_TRUE(tree.toolTip().isEmpty());
  // Clicking the option's box toggles it. The tooltip must equal the text TreeButtonDisabledReason
  // builds from these arguments.
  form->OptPage->CrossInfo->click();
  EXPECT_FALSE(tree.isEnabled());
  EXPECT_EQ(FromQString(tree.toolTip()), TreeButtonDisabledReason(false, true, 0, 0));
  form->OptPage->CrossInfo->click();
  EXPECT_TRUE(tree.isEnabled());
  EXPECT_TRUE(tree.toolTip().isEmpty());
  // A count past the limit (its totals as the count leaves them).
  RunState& s = form->Session().State;
  // Fakes a large count by setting the totals directly: 10,000 valid cases and 10,000 distinct
  // keywords.
  s.ValidCaseCount = 10000;
  // Names "w0", "w1", … are all distinct, so every Add raises Count until it reaches 10,000.
  for (int i = 0; s.KeywordFreqList.Count() < 10000; ++i) s.KeywordFreqList.Add("w" + std::to_string(i));
  // The tooltip must quote both totals with thousands separators.
  form->SetTreeButtonByCount(false);
  EXPECT_FALSE(tree.isEnabled());
  EXPECT_NE(FromQString(tree.toolTip()).find("Off after a count of 10,000 valid cases and 10,000 keywords"),
            std::string::npos)
      << FromQString(tree.toolTip());
  // A recount of the real data turns it on again.
  form->RecountClick();
  EXPECT_TRUE(tree.isEnabled());
  EXPECT_TRUE(tree.toolTip().isEmpty());
}

TEST(FrequenciesPage, HeaderSortsOfBothGridsUseTheFixedCollation) {
  // In bytes "\xC9CLAIR" comes after "ZEBRA"; in the collation before it.
  Launch l({{"\xe9" "clair zebra", 1}, {"apple zebra", 2}});
  auto form = Start(l);
  // One click sorts ascending. Byte order would put ZEBRA before the \xC9 word; the collation puts
  // it second.
  form->WordGridClickSort(0);
  EXPECT_EQ(Column(*form->FreqPage->WordGrid), (Texts{"APPLE", "\xC9" "CLAIR", "ZEBRA"}));
  // The crosstab page's own header sort must give the same order.
  form->Notebook->setCurrentIndex(kCrosstabPage);
  form->CrossGridClickSort(0);
  EXPECT_EQ(Column(*form->CrossPage->CrossGrid), (Texts{"APPLE", "\xC9" "CLAIR", "ZEBRA"}));
}

TEST(FrequenciesPage, CtrlDeleteRemovesTheCurrentKeywordOnlyWhileIncludedIsShown) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  // With "All" shown, Ctrl+Delete must leave both the keyword list and the four rows untouched.
  p.Show->setCurrentIndex(0);  // "All"
  p.WordGrid->setFocus();
  // Row 1 is CAT in the default alphabetical order, so the second key press removes CAT.
  p.WordGrid->setCurrentIndex(p.WordGrid->model()->index(1, 0));
  QTest::keyClick(p.WordGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Keywords(*form), (Texts{"BIRD", "CAT", "DOG", "FISH"}));
  EXPECT_EQ(Column(*p.WordGrid).size(), 4u);

  p.Show->setCurrentIndex(1);  // "Included"
  p.WordGrid->setCurrentIndex(p.WordGrid->model()->index(1, 0));
  QTest::keyClick(p.WordGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Keywords(*form), (Texts{"BIRD", "DOG", "FISH"}));
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "DOG", "FISH"}));
}

TEST(FrequenciesPage, RemoveTemporarilyKeepsMatrixListAndGridInStep) {
  // The two values are CrossWith indices: 0 crosses keywords with keywords, 2 crosses them with
  // GROUP.
  for (int crossWith : {0, 2}) {  // "<other keywords>", GROUP
    SCOPED_TRACE(crossWith);
    Launch l;
    auto form = Start(l);
    form->Notebook->setCurrentIndex(kCrosstabPage);
    form->CrossPage->CrossWith->setCurrentIndex(crossWith);
    ASSERT_EQ(Column(*form->CrossPage->CrossGrid), (Texts{"BIRD", "CAT", "DOG", "FISH"}));
    // Row 4 is FISH (row 0 holds labels). Its first two data cells are saved so the check below
    // can show they survive the removal.
    const std::string fishRow = form->Crosstab.CellText(4, 1) + "|" + form->Crosstab.CellText(4, 2);
    form->Notebook->setCurrentIndex(kFrequenciesPage);
    FrequenciesPage& p = *form->FreqPage;
    Select(*p.WordGrid, {"CAT", "DOG"});
    // Removes the two selected rows, CAT and DOG, from the keyword list; the grid and the crosstab
    // must follow.
    form->Temporarilyremove1Click();
    EXPECT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "FISH"}));
    // The refilled table selects no more than its current row.
    EXPECT_LE(p.WordGrid->selectionModel()->selectedRows().size(), 1);
    // Crossing with other keywords, the removed words must also leave the columns.
    ExpectCrosstabInStep(*form, crossWith == 0);
    // FISH keeps its own numbers (by GROUP: its columns did not move).
    if (crossWith == 2) {
      // After CAT and DOG go, FISH moves from row 4 to row 2, and under GROUP its cells must be
      // unchanged.
      EXPECT_EQ(form->Crosstab.CellText(2, 1) + "|" + form->Crosstab.CellText(2, 2), fishRow);
    }
  }
}

TEST(FrequenciesPage, HeaderClickGreysTheSortBoxAndAChoiceMakesItBlackAgain) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  // A header click on FREQUENCY sorts ascending, greys the box and puts the current row back at 0.
  form->WordGridClickSort(1);  // "FREQUENCY", ascending
  EXPECT_TRUE(Grey(p.SortWordList));
  EXPECT_EQ(p.WordGrid->currentIndex().row(), 0);
  EXPECT_EQ(Column(*p.WordGrid, 1), (Texts{"  2", "  2", "  2", "  3"}));
  // Descending on frequency: CAT (3) first, with the three ties kept in alphabetical order.
  form->WordGridClickSort(1);  // descending
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"CAT", "BIRD", "DOG", "FISH"}));
  // A new column starts ascending again.
  form->WordGridClickSort(0);
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "CAT", "DOG", "FISH"}));

  p.SortWordList->setCurrentIndex(1);
  emit p.SortWordList->activated(1);  // "Frequency": the table's own sort, largest first
  EXPECT_FALSE(Grey(p.SortWordList));
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"CAT", "BIRD", "DOG", "FISH"}));
  // Any header click, here column 2, greys the box again.
  form->WordGridClickSort(2);
  EXPECT_TRUE(Grey(p.SortWordList));
  // Only the signal is emitted; the box still shows index 1. The alphabetical result shows the
  // sort follows the signal's index.
  emit p.SortWordList->activated(0);  // "Word"
  EXPECT_FALSE(Grey(p.SortWordList));
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "CAT", "DOG", "FISH"}));
}

TEST(FrequenciesPage, ToExclusionListWritesTheListAndTakesTheRowsOut) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  Select(*p.WordGrid, {"DOG", "FISH"});
  // The selected words are written into the exclusion file, sorted with THE, and taken out of the
  // grid. EListBox then shows the list's three entries, and a recount is marked and offered.
  form->ToRemoveListClick();
  EXPECT_EQ(test::ReadBytes(l.exclusion), "DOG\r\nFISH\r\nTHE\r\n");
  EXPECT_EQ(form->DictPage->EListBox->count(), 3);
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "CAT"}));
  EXPECT_TRUE(form->Session().State.RecountNeeded);
  EXPECT_TRUE(form->Recount->isEnabled());

  // No exclusion file named: the engine's error, nothing changes.
  form->Session().Options.ExclusionL.clear();
  Select(*p.WordGrid, {"CAT"});
  form->ToRemoveListClick();
  EXPECT_TRUE(l.ui.Saw("error: No exclusion list file is chosen."));
  EXPECT_EQ(Column(*p.WordGrid), (Texts{"BIRD", "CAT"}));
  EXPECT_EQ(test::ReadBytes(l.exclusion), "DOG\r\nFISH\r\nTHE\r\n");
}

TEST(FrequenciesPage, CrosstabGridWordCommands) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kCrosstabPage);
  CrosstabPage& c = *form->CrossPage;
  ASSERT_EQ(Column(*c.CrossGrid), (Texts{"BIRD", "CAT", "DOG", "FISH"}));
  EXPECT_TRUE(c.SaveCrossBtn->isEnabled());

  // The crosstab grid's menu has its own popup handler, with the same lock rules as the word menu.
  form->PopupMenu2Popup();
  EXPECT_TRUE(c.Toexclusionlist1->isEnabled());
  EXPECT_TRUE(c.RemovefromInclusionlist1->isEnabled());
  form->Session().DictInfo.Locks.Exclusion = true;
  form->Session().DictInfo.Locks.Inclusion = true;
  form->PopupMenu2Popup();
  EXPECT_FALSE(c.Toexclusionlist1->isEnabled());
  EXPECT_FALSE(c.RemovefromInclusionlist1->isEnabled());
  // The locks go back to their defaults so the commands below can run.
  form->Session().DictInfo.Locks = {};

  // Ctrl+Delete: the selected keywords leave, the table is rebuilt.
  Select(*c.CrossGrid, {"DOG"});
  c.CrossGrid->setFocus();
  // Ctrl+Delete works on the crosstab grid as well, and the whole crosstab is rebuilt without DOG.
  QTest::keyClick(c.CrossGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Keywords(*form), (Texts{"BIRD", "CAT", "FISH"}));
  ExpectCrosstabInStep(*form, false);

  Select(*c.CrossGrid, {"FISH"});
  // Removing from the crosstab page also empties FISH from the Frequencies grid, so both pages
  // share one keyword list.
  form->RemoveTempClick();
  EXPECT_EQ(Keywords(*form), (Texts{"BIRD", "CAT"}));
  EXPECT_EQ(Column(*form->FreqPage->WordGrid), (Texts{"BIRD", "CAT"}));
  ExpectCrosstabInStep(*form, false);

  Select(*c.CrossGrid, {"BIRD"});
  // BIRD joins the exclusion file ahead of THE; DOG and FISH were only removed for now, so they
  // never reach the file.
  form->Toexclusionlist1Click();
  EXPECT_EQ(test::ReadBytes(l.exclusion), "BIRD\r\nTHE\r\n");
  ExpectCrosstabInStep(*form, false);

  // "Add to categorization dictionary...": the add-words dialog for the
  // row; the keyword added leaves the table.
  const fs::path dict = l.dirs.Write("data/MINE.CAT", "TOPIC\r\n\tOLD (1)\r\n");
  form->Session().Options.ChangeL = dict.string();
  // The option names the dictionary and the tree is loaded from it, so the add dialog and the menu
  // item have a dictionary to work on.
  LoadCategoryTree(form->Session().Tree, dict);
  // Cleared so the check below proves the addition itself marks a recount.
  form->Session().State.RecountNeeded = false;
  Select(*c.CrossGrid, {"CAT"});
  form->PopupMenu2Popup();
  ASSERT_TRUE(c.Addtoincluded1->isEnabled());
  // OnModal triggers the menu item, runs the handler on the dialog that opens, and returns whether
  // such a dialog appeared. The handler checks the proposed word and confirms with OK.
  const bool asked = test::OnModal<TChangeToDlg>([&] { c.Addtoincluded1->trigger(); }, [](TChangeToDlg& d) {
    EXPECT_EQ(d.Text(), "CAT");
    d.OKBtn->click();
  });
  EXPECT_TRUE(asked);
  // The word is written after the existing lines as "CAT (1)", and the keyword list ends up empty.
  EXPECT_EQ(ReadTextLines(dict), (Texts{"TOPIC", "\tOLD (1)", "CAT (1)"}));
  EXPECT_TRUE(Keywords(*form).empty());
  EXPECT_TRUE(form->Session().State.RecountNeeded);

  EXPECT_FALSE(c.CrossGrid->font().italic());
  // The command italicises the crosstab grid's font and enables Recount.
  form->RemovefromInclusionlist1Click();
  EXPECT_TRUE(c.CrossGrid->font().italic());
  EXPECT_TRUE(form->Recount->isEnabled());
}

TEST(FrequenciesPage, SavingWritesTheFormatTheTypedExtensionChose) {
  Launch l;
  auto form = Start(l);
  const fs::path out = l.dirs.root() / "out";
  fs::create_directories(out);
  // The typed name ends in .csv while filter 1 is chosen. The file is read back as words.CSV, in
  // the CSV format.
  l.ui.Queue(test::SavedAs{out / "words.csv", 1});
  form->FreqPage->SaveWordBtn->click();
  EXPECT_TRUE(l.ui.Saw("save: Save Word count table"));
  // Every % column is the word's share of the 9 words, for example CAT 3/9 = 33.3%. TF • IDF is
  // frequency times the natural log of 4 cases over the word's cases: BIRD 2 × ln 2 ≈ 1.4, CAT 3 ×
  // ln(4/3) ≈ 0.9, FISH 2 × ln 4 ≈ 2.8.
  EXPECT_EQ(test::GridReadback("csv", out / "words.CSV"),
            R"([["", "FREQUENCY", "% SHOWED", "% PROCESSED", "% TOTAL", "NB CASES", "% CASES", "TF \u2022 IDF"], )"
            R"(["BIRD", "  2", "22.2%", "22.2%", "22.2%", "2", "50.0%", "1.4"], )"
            R"(["CAT", "  3", "33.3%", "33.3%", "33.3%", "3", "75.0%", "0.9"], )"
            R"(["DOG", "  2", "22.2%", "22.2%", "22.2%", "2", "50.0%", "1.4"], )"
            R"(["FISH", "  2", "22.2%", "22.2%", "22.2%", "1", "25.0%", "2.8"]])"
            "\n");

  // A replaced extension that names an existing file asks first; No keeps it.
  const fs::path existing = l.dirs.Write("out/cross.TAB", "keep");
  form->Notebook->setCurrentIndex(kCrosstabPage);
  // A .dat name with filter 2 is saved as cross.TAB, which already exists, so the queued false
  // answers No to the question.
  l.ui.Queue(test::SavedAs{out / "cross.dat", 2});
  l.ui.Queue(false);
  form->CrossPage->SaveCrossBtn->click();
  EXPECT_TRUE(l.ui.Saw("save: Save Crosstabulation table"));
  EXPECT_TRUE(l.ui.Saw("ask: " + existing.string() + " already exists."));
  EXPECT_EQ(test::ReadBytes(existing), "keep");
  // The recorded filter index is 1, not the 2 chosen in the dialog.
  EXPECT_EQ(l.ui.lastSaveChoice.filterIndex, 1);
  // The grid file keeps the crosstab's cells in the view's order.
  form->CrossGridClickSort(1);
  // Two clicks sort column 1 descending, so the saved order differs from the alphabetical one.
  form->CrossGridClickSort(1);
  // A .qgf name with filter 2 keeps filter 2, and the file is written as cross.QGF.
  l.ui.Queue(test::SavedAs{out / "cross.qgf", 2});
  form->CrossPage->SaveCrossBtn->click();
  EXPECT_EQ(l.ui.lastSaveChoice.filterIndex, 2);
  GridFileContents g = ReadGridFile(test::ReadBytes(out / "cross.QGF"));
  Texts labels;
  // Row 0 holds the column labels, so only cells of column 0 below it are row labels.
  for (const GridFileCell& cell : g.cells)
    if (cell.col == 0 && cell.row > 0) labels.push_back(cell.text);
  EXPECT_EQ(labels, Column(*form->CrossPage->CrossGrid));
  // Without this check, an unsorted grid would make the order comparison above prove nothing.
  EXPECT_NE(labels, (Texts{"BIRD", "CAT", "DOG", "FISH"}));
  // Every queued answer, including the No, must have been consumed.
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

TEST(FrequenciesPage, StopIsCentredOverTheHiddenButtonPanel) {
  QWidget bottom;
  bottom.resize(600, 40);
  QWidget panel(&bottom);
  // The panel spans x 200 to 500 inside a 600-wide bottom bar.
  panel.setGeometry(200, 4, 300, 30);
  QPushButton stop("Stop", &bottom);
  stop.hide();
  QtUiServices services;
  services.SetStopButton(&stop, &panel);
  bottom.show();
  // Showing Stop hides the panel and centres Stop over its geometry; a button 80 wide, for
  // example, lands at (300 − 80) / 2 + 200 = 310.
  services.SetStopButtonVisible(true);
  EXPECT_TRUE(panel.isHidden());
  EXPECT_FALSE(stop.isHidden());
  EXPECT_EQ(stop.x(), (300 - stop.width()) / 2 + 200);
  // Hiding Stop restores the panel.
  services.SetStopButtonVisible(false);
  EXPECT_FALSE(panel.isHidden());
  EXPECT_TRUE(stop.isHidden());
}

// A picture of the window in the build tree's screenshots folder.
void SaveScreenshot(TForm1& form, const std::string& name) {
  // Pending events are handled first so the grab includes the latest layout and contents.
  QCoreApplication::processEvents();
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path file = shots / name;
  ASSERT_TRUE(form.grab().save(QString::fromStdString(file.string())));
  // More than 1000 bytes rules out an empty or blank image.
  EXPECT_GT(fs::file_size(file), 1000u);
}

TEST(FrequenciesPage, ScreenshotAfterASortAndARemoval) {
  Launch l;
  auto form = Start(l);
  // Two clicks sort frequency descending before DOG is removed for the picture.
  form->WordGridClickSort(1);
  form->WordGridClickSort(1);
  Select(*form->FreqPage->WordGrid, {"DOG"});
  form->Temporarilyremove1Click();
  SaveScreenshot(*form, "main_page_2_frequencies.png");
}

// ---- Norms ----

Texts SortItems(const FrequenciesPage& p) {
  Texts out;
  for (int i = 0; i < p.SortWordList->count(); ++i) out.push_back(FromQString(p.SortWordList->itemText(i)));
  return out;
}

// The five base sort items; comparing with a norm appends the four of the nine-item list.
const Texts kFiveSortItems = {"Keyword", "Frequency", "Case occurrence", "Dictionary Order", "Keyword ending"};
const Texts kNineSortItems = {"Keyword",         "Frequency",          "Case occurrence",
                              "Dictionary Order", "Keyword ending",     "Expected frequency",
                              "Deviation",        "Z value",            "P value"};

TEST(FrequenciesPage, NormMenuFollowsCategorizationAndTheColumns) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  Texts items;
  // Separators are skipped so only the five commands are compared.
  for (QAction* a : p.NormPopupMenu->actions())
    if (!a->isSeparator()) items.push_back(a->text().toStdString());
  EXPECT_EQ(items, (Texts{"Save as a norm file...", "Save as word frequencies...", "Compare to norm file...",
                          "Compare to word frequencies...", "Remove norm statistics"}));
  // Saving or comparing a norm needs categorization and saving word frequencies needs it off;
  // comparing frequencies is allowed either way.
  for (bool categorize : {true, false}) {
    SCOPED_TRACE(categorize);
    form->Session().Options.SubstitutionActive = categorize;
    form->NormPopupMenuPopup();
    EXPECT_EQ(p.SaveNorm->isEnabled(), categorize);
    EXPECT_EQ(p.SaveFrequencies->isEnabled(), !categorize);
    EXPECT_EQ(p.CompareNorm->isEnabled(), categorize);
    EXPECT_TRUE(p.CompareFrequencies->isEnabled());
    EXPECT_FALSE(p.Removenorms->isVisible());
    EXPECT_FALSE(p.NormSeparator->isVisible());
  }
  // With the comparison's columns "Remove norm statistics" shows.
  const fs::path file = l.dirs.Write("self.wfreq", GetSettingString(form->Session().Options) + "\r\nCAT\t1\r\n");
  l.ui.Queue(file);
  form->CompareFrequenciesClick();
  form->NormPopupMenuPopup();
  EXPECT_TRUE(p.Removenorms->isVisible());
  EXPECT_TRUE(p.NormSeparator->isVisible());
  // Nothing read, nothing to save: a message and no dialog.
  form->Session().State.TotalWordsRead = 0;
  const size_t shown = l.ui.shown.size();
  form->SaveNormClick();
  form->SaveFrequenciesClick();
  EXPECT_EQ(Texts(l.ui.shown.begin() + static_cast<long>(shown), l.ui.shown.end()),
            Texts(2, std::string("error: ") + kNothingCounted));
}

TEST(FrequenciesPage, NormFilesAreSavedAndCompared) {
  Launch l;
  auto form = Start(l);
  FrequenciesPage& p = *form->FreqPage;
  QTableView& grid = *p.WordGrid;
  const fs::path out = l.dirs.root() / "out";
  fs::create_directories(out);

  // A norm file of the count, then the count compared with it.
  l.ui.Queue(test::SavedAs{out / "self.wnorm", 1});
  form->SaveNormClick();
  // The filter text and the start folder are checked exactly; the folder is the session's models
  // folder.
  EXPECT_EQ(l.ui.lastSaveChoice.filter, "Word norms |*.wnorm");
  EXPECT_EQ(l.ui.lastSaveChoice.initialFolder, form->Session().Settings.ModelsFolder);
  // 9 words: BIRD 2, CAT 3, DOG 2, FISH 2.
  EXPECT_EQ(test::ReadBytes(out / "self.wnorm"), GetSettingString(form->Session().Options) +
                                                     "\r\nBIRD\t2222222\r\nCAT\t3333333\r\nDOG\t2222222\r\n"
                                                     "FISH\t2222222\r\n");
  const size_t shown = l.ui.shown.size();
  l.ui.Queue(out / "self.wnorm");
  form->CompareNormClick();
  // Comparing with a norm saved under the same settings adds exactly one message.
  EXPECT_EQ(l.ui.shown.size(), shown + 1) << "no warning for the same settings";
  // Four norm columns are added to the 8 base columns, from "Expected" at index 8 to "P (2-tails)"
  // at 11.
  ASSERT_EQ(grid.model()->columnCount(), 12);
  EXPECT_EQ(FromQString(grid.model()->headerData(8, Qt::Horizontal).toString()), "Expected");
  EXPECT_EQ(FromQString(grid.model()->headerData(11, Qt::Horizontal).toString()), "P (2-tails)");
  const Texts items = SortItems(p);
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(Texts(items.begin() + 5, items.end()), Texts(kNineSortItems.begin() + 5, kNineSortItems.end()));
  // Expected is the norm's share times the 9 words read (0.2222222 × 9 = 2.0). Because the norm is
  // the count itself, every deviation is 0, Z is 0 and P is 1.
  EXPECT_EQ(Column(grid, 8), (Texts{"2.0", "3.0", "2.0", "2.0"}));
  EXPECT_EQ(Column(grid, 9), Texts(4, "0.0%"));
  EXPECT_EQ(Column(grid, 10), Texts(4, "0.00"));
  EXPECT_EQ(Column(grid, 11), Texts(4, "1.000"));

  // "All" takes the norm columns and their sort items away; "Included"
  // brings them back.
  p.Show->setCurrentIndex(0);
  EXPECT_EQ(grid.model()->columnCount(), 8);
  EXPECT_EQ(SortItems(p), (Texts{"Word", "Frequency", "Case occurrence", "Dictionary Order", "Word ending"}));
  p.Show->setCurrentIndex(1);
  EXPECT_EQ(grid.model()->columnCount(), 12);
  EXPECT_EQ(SortItems(p), kNineSortItems);
  // Chosen while "All" is shown: the message says when the columns come,
  // and they come with "Included".
  p.Show->setCurrentIndex(0);
  l.ui.Queue(out / "self.wnorm");
  // Comparing while "All" is shown only shows kNormNeedsIncluded; the columns appear on the switch
  // to "Included".
  form->CompareNormClick();
  EXPECT_EQ(l.ui.shown.back(), std::string("info: ") + kNormNeedsIncluded);
  EXPECT_EQ(grid.model()->columnCount(), 8);
  p.Show->setCurrentIndex(1);
  EXPECT_EQ(grid.model()->columnCount(), 12);

  // A word-frequency file with other values, sorted by "Z value": BIRD
  // (0.6) / sqrt(9 x 0.1 x 0.9), DOG 0, CAT (3 + 0.5 - 5) / sqrt(9 x 5/9 x 4/9),
  // FISH blank.
  form->Session().Options.SubstitutionActive = false;
  const fs::path freq = l.dirs.Write("other.wfreq", GetSettingString(form->Session().Options) +
                                                        "\r\nBIRD\t1000000\r\nCAT\t5555556\r\nDOG\t2222222\r\n");
  l.ui.Queue(freq);
  form->CompareFrequenciesClick();
  // Choosing one file clears the other.
  EXPECT_EQ(form->Norms().FrequencyFile, freq.string());
  EXPECT_TRUE(form->Norms().NormFile.empty());
  p.SortWordList->setCurrentIndex(7);
  // Item 7 is "Z value". Rows go from the largest Z down, and FISH, which the file lacks, has a
  // blank cell and comes last.
  form->SortWordList2Click(7);
  EXPECT_EQ(Column(grid, 0), (Texts{"BIRD", "DOG", "CAT", "FISH"}));
  EXPECT_EQ(Column(grid, 10), (Texts{"0.67", "0.00", "-1.01", ""}));

  // A file that cannot be read: a message naming it, the comparison stays.
  l.ui.Queue(out / "missing.wnorm");
  form->CompareNormClick();
  // The unreadable file clears the stored name, yet the grid keeps the earlier comparison's
  // values.
  EXPECT_TRUE(form->Norms().FrequencyFile.empty());
  EXPECT_NE(l.ui.shown.back().find("missing.wnorm"), std::string::npos) << l.ui.shown.back();
  EXPECT_EQ(Column(grid, 10), (Texts{"0.67", "0.00", "-1.01", ""}));

  // "Remove norm statistics": 8 columns, five sort items, and a new
  // display does not bring them back.
  form->RemovenormsClick();
  EXPECT_EQ(grid.model()->columnCount(), 8);
  EXPECT_EQ(SortItems(p), kFiveSortItems);
  p.Show->setCurrentIndex(0);
  p.Show->setCurrentIndex(1);
  EXPECT_EQ(grid.model()->columnCount(), 8);
}

TEST(FrequenciesPage, ALemmatizerThatCannotBeLoadedSwitchesLemmatizationOff) {
  Launch l;
  auto form = Start(l);
  AnalysisOptions& o = form->Session().Options;
  const fs::path file = l.dirs.Write("w.wfreq", GetSettingString(o) + "\r\nCAT\t1\r\n");
  // The named lemmatizer cannot be found, so loading it fails during the comparison.
  o.StemmingList = "Klingon";
  // The box is found by object name; ticking it sets the option, as the assertion checks.
  QCheckBox* stemming = form->DictPage->findChild<QCheckBox*>("StemmingActive");
  stemming->setChecked(true);
  ASSERT_TRUE(o.StemmingActive);
  l.ui.Queue(file);
  form->CompareFrequenciesClick();
  // The failed load turns lemmatization off in both the option and the box, after an error naming
  // the missing file.
  EXPECT_FALSE(o.StemmingActive);
  EXPECT_FALSE(stemming->isChecked());
  bool notFound = false;
  for (const std::string& m : l.ui.shown) notFound |= m.starts_with("error: File ") && m.ends_with(" not found");
  EXPECT_TRUE(notFound);
  // The comparison goes on without it.
  EXPECT_EQ(form->FreqPage->WordGrid->model()->columnCount(), 12);
}

TEST(FrequenciesPage, WordFrequenciesSavedWithTheirMessageAndScreenshot) {
  Launch l;
  auto form = Start(l);
  const fs::path file = l.dirs.root() / "words.wfreq";
  // The dictionary's name is proposed, also from a path stored on Windows.
  form->Session().Options.ChangeL = "C:\\Dict\\STUDY.CAT";
  form->Session().Options.SubstitutionActive = false;
  l.ui.Queue(test::SavedAs{file, 1});
  form->SaveFrequenciesClick();
  EXPECT_EQ(l.ui.lastSaveChoice.filter, "Frequency List (*.wfreq)|*.wfreq");
  EXPECT_EQ(l.ui.lastSaveChoice.initialName, "STUDY.wfreq");
  // A successful save ends with an info message naming the file.
  EXPECT_EQ(l.ui.shown.back(), "info: File " + file.string() + " saved!");
  l.ui.Queue(file);
  form->CompareFrequenciesClick();
  ASSERT_EQ(form->FreqPage->WordGrid->model()->columnCount(), 12);
  // A wider window, scrolled to column 11, puts the norm columns into the picture.
  form->resize(1300, 600);
  form->FreqPage->WordGrid->scrollTo(form->FreqPage->WordGrid->model()->index(0, 11));
  SaveScreenshot(*form, "main_page_2_frequencies_norms.png");
}

}  // namespace frequencies_page_test
}  // namespace lexi
