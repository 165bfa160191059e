// The add-words dialog and the rule editor in the running main window,
// offscreen: the single-add buttons following the text, the weight spin,
// Ctrl+W and Ctrl+C, the location Cancel keeps, the frequency page's "To
// categorization dictionary..." on two rows, and the rule editor's second
// clause, distance, Add and read-back. Pictures of both dialogs go to the
// build tree's screenshots folder.
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RuleEditorDialog.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace add_words_dialog_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
// A one-byte string of 0xA0 that joins the parts of a rule's text (name and bracket, terms,
// operator, condition flag and distance) in the rule lines the tests build and expect in the
// dictionary file.
const std::string S(1, '\xA0');

// The dictionary as written to TOPICS.CAT, one tab per level. Tests copy it and insert lines to
// build their expected files. Index 6 is the top-level "RAN (1)", so an insert there lands after
// the last child of ANIMALS.
const Lines kTopics = {"ANIMALS", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)", "RAN (1)"};

// Three cases, the dictionary above (categorization off, so the frequency
// grid lists words) and an exclusion list.
struct Launch {
  // Members are built in the order declared: the folders first, then ui, then dm, which takes the
  // already built ui. The form, declared last, is destroyed first, while dm, ui and the folders
  // still exist.
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data, cat, exc;
  std::unique_ptr<TForm1> form;

  Launch() {
    // Three one-field cases. BIRD and SANG occur only in the second, and SAT only in the first;
    // the exclusion list below drops A and THE.
    data = dirs.WriteTextTable("data/DOCS.DBF", {"the cat sat", "a bird sang", "the dog ran"});
    std::string text;
    for (const std::string& line : kTopics) text += line + "\r\n";
    cat = dirs.Write("data/TOPICS.CAT", text);
    exc = dirs.Write("data/WORDS.EXC", "A\r\nTHE\r\n");
    // The options file beside the data file links the dictionary and the exclusion list by full
    // path. It turns categorization off, so the frequency grid shows words rather than categories,
    // and turns exclusion on.
    dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nMinFreq2=1\r\nCategory List=" + cat.string() +
                                    "\r\nCategorize=0\r\nExclusion List=" + exc.string() + "\r\nExclusion=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    // Clears the messages from the start, so each test's checks of ui.shown see only what the test
    // itself caused.
    ui.shown.clear();
  }
  MainSession& Session() { return form->Session(); }
  CategoryTreeEditing& Editing() { return form->DictPage->Editing(); }
  TChangeToDlg& Dialog() { return *Editing().ChangeToDlg; }
  // Rereads the dictionary file on each call, so the checks see what was saved to disk, not the
  // session's tree.
  Lines File() const { return ReadTextLines(cat); }
};

using test::SaveShot;

// Selects the copy item of a full path ("\<ROOT>\A") in a dialog's tree.
void Choose(QTreeView* view, const std::string& path) {
  // Assumes the dialog's tree view has a CategoryTreeModel. Dialog trees have a "<ROOT>" row, so
  // their paths start with "\<ROOT>", unlike the session's paths.
  auto* model = static_cast<CategoryTreeModel*>(view->model());
  CategoryItem* item = nullptr;
  // Walks each top-level row's item and every item after it through CategoryTree::Next. The break
  // ends the inner walk, and the loop condition on item ends the outer one at the first match.
  for (int r = 0; r < model->rowCount() && !item; ++r) {
    CategoryItem* top = model->ItemOf(model->index(r, 0));
    for (CategoryItem* it = top; it; it = CategoryTree::Next(it))
      if (it->FullPath() == path) {
        item = it;
        break;
      }
  }
  // A failed ASSERT here returns only from Choose. The calling test goes on, with this failure
  // recorded.
  ASSERT_NE(item, nullptr) << path;
  view->setCurrentIndex(model->IndexOf(item));
}

using test::OnEachModal;

// The words of a grid's first column, top to bottom.
Lines GridWords(const QTableView& grid) {
  Lines out;
  for (int r = 0; r < grid.model()->rowCount(); ++r)
    out.push_back(FromQString(grid.model()->index(r, 0).data().toString()));
  return out;
}

TEST(AddWordsDialog, SingleAddButtonsSpinKeysAndLocation) {
  Launch l;
  TChangeToDlg& d = l.Dialog();
  d.Words->setChecked(true);
  d.FromStr->setText("CAT");
  // OnModal runs the first lambda, which opens the dialog modally, and the second on the dialog
  // while it is shown. The result tells whether the dialog appeared.
  const bool shown = test::OnModal<TChangeToDlg>([&] { d.ShowForm(true, true); }, [&](TChangeToDlg& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "Add Words/Phrases");
    EXPECT_TRUE(w.OKBtn->isVisible() && w.CancelBtn->isVisible());
    EXPECT_FALSE(w.CloseBtn->isVisible());
    EXPECT_EQ(w.OKBtn->text().toStdString(), "Add");
    // Erased: Close instead of OK and Cancel; one typed character brings
    // them back.
    w.FromStr->clear();
    EXPECT_TRUE(w.CloseBtn->isVisible());
    EXPECT_FALSE(w.OKBtn->isVisible() || w.CancelBtn->isVisible());
    // Lower case is raised and "(" is dropped, so "x(" leaves just "X".
    QTest::keyClicks(w.FromStr, "x(");
    EXPECT_EQ(w.FromStr->text().toStdString(), "X");
    EXPECT_TRUE(w.OKBtn->isVisible() && w.CancelBtn->isVisible());
    EXPECT_FALSE(w.CloseBtn->isVisible());
    // The weight spin stops at 0.
    w.ToWeight->setText("1");
    // Three clicks down from 1 would give -2 without the floor. The weight stays at 0.
    for (int i = 0; i < 3; ++i) w.SpinDown->click();
    EXPECT_EQ(w.ToWeight->text().toStdString(), "0");
    w.SpinUp->click();
    EXPECT_EQ(w.ToWeight->text().toStdString(), "1");
    // Ctrl+C and Ctrl+W switch while the text has the focus.
    w.FromStr->setFocus();
    QTest::keyClick(w.FromStr, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w.windowTitle().toStdString(), "Add Categories");
    EXPECT_TRUE(w.Categories->isChecked());
    EXPECT_TRUE(w.CatPanel->isVisible());
    EXPECT_FALSE(w.ToWeight->isVisible());
    EXPECT_EQ(w.focusWidget(), w.FromStr);
    SaveShot(w, "add_words_dialog_categories.png");
    // From the tree too, and the text takes the focus again.
    w.ToStr->setFocus();
    QTest::keyClick(w.ToStr, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(w.windowTitle().toStdString(), "Add Words/Phrases");
    EXPECT_TRUE(w.ToWeight->isVisible());
    EXPECT_EQ(w.focusWidget(), w.FromStr);
    SaveShot(w, "add_words_dialog_words.png");
    // Cancel still stores the location chosen.
    Choose(w.ToStr, "\\<ROOT>\\ANIMALS\\PETS");
    w.CancelBtn->click();
  });
  EXPECT_TRUE(shown);
  // The stored location drops the dialog's "<ROOT>" prefix: "\<ROOT>\ANIMALS\PETS" becomes
  // "\ANIMALS\PETS".
  EXPECT_EQ(l.Session().WordAdding.CategoryLocation, "\\ANIMALS\\PETS");
  Lines want = kTopics;
  // Cancel added nothing, so the file still holds exactly the starting dictionary.
  EXPECT_EQ(l.File(), want);
  // Reopened, the dialog shows the place last chosen; "<ROOT>" stores "\".
  test::OnModal<TChangeToDlg>([&] { d.ShowForm(true, false); }, [&](TChangeToDlg& w) {
    auto* model = static_cast<CategoryTreeModel*>(w.ToStr->model());
    EXPECT_EQ(model->ItemOf(w.ToStr->currentIndex())->FullPath(), "\\<ROOT>\\ANIMALS\\PETS");
    Choose(w.ToStr, "\\<ROOT>");
    w.CloseBtn->click();
  });
  EXPECT_EQ(l.Session().WordAdding.CategoryLocation, "\\");
}

TEST(AddWordsDialog, CategoriesTypedInTheDialogReachTheTree) {
  Launch l;
  DictionariesPage& page = *l.form->DictPage;
  // Selecting ANIMALS makes it the parent of the categories added next.
  page.ListBox->setCurrentIndex(page.TreeModel()->IndexOf(l.Session().Tree.FindByPath("\\ANIMALS")));
  test::OnModal<TChangeToDlg>([&] { l.Editing().Categories1Click(); }, [&](TChangeToDlg& w) {
    EXPECT_TRUE(w.Categories->isChecked());
    // "=" is dropped and the rest upper-cased, while the space survives. Each space-separated word
    // becomes its own category, as the expected file shows.
    QTest::keyClicks(w.FromStr, "birds=x fish");
    EXPECT_EQ(w.FromStr->text().toStdString(), "BIRDSX FISH");
    w.AddBtn->click();
    EXPECT_TRUE(w.FromStr->text().isEmpty());
    w.CloseBtn->click();
  });
  Lines want = kTopics;
  // Both land at index 6 with one tab: the last children of ANIMALS, after FOX and before the
  // top-level RAN.
  want.insert(want.begin() + 6, {"\tBIRDSX", "\tFISH"});
  EXPECT_EQ(l.File(), want);
  EXPECT_TRUE(l.Session().State.RecountNeeded);
}

TEST(AddWordsDialog, FrequencyRowsGoToTheChosenCategory) {
  Launch l;
  TForm1& f = *l.form;
  f.Notebook->setCurrentIndex(kFrequenciesPage);
  QTableView& grid = *f.FreqPage->WordGrid;
  const auto words = [&] { return GridWords(grid); };
  const Lines before = words();
  grid.clearSelection();
  // Rows are found by their place in the grid's word list, so BIRD and SANG must both be listed. A
  // failed ASSERT here ends the test.
  for (const char* w : {"BIRD", "SANG"}) {
    const auto at = std::find(before.begin(), before.end(), w);
    ASSERT_NE(at, before.end()) << w;
    grid.selectionModel()->select(grid.model()->index(static_cast<int>(at - before.begin()), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Runs the grid popup's handler with the two rows selected, and the action must then be enabled.
  f.PopupMenu1Popup();
  ASSERT_TRUE(f.FreqPage->ToSubstitutionList->isEnabled());
  Lines offered;
  // OnEachModal answers every dialog the action opens, one per selected row, and returns how many
  // it saw.
  const int seen = OnEachModal<TChangeToDlg>([&] { f.FreqPage->ToSubstitutionList->trigger(); },
                                             [&](TChangeToDlg& w) {
                                               offered.push_back(w.Text());
                                               Choose(w.ToStr, "\\<ROOT>\\ANIMALS\\WILD");
                                               w.OKBtn->click();
                                             });
  EXPECT_EQ(seen, 2);
  // The rows are offered from the last selected one up.
  EXPECT_EQ(offered, (Lines{"SANG", "BIRD"}));  // from the last row
  // Under WILD the new entries sit with FOX in alphabetical order: BIRD, FOX, SANG.
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tBIRD (1)", "\t\tFOX (1)",
                             "\t\tSANG (1)", "RAN (1)"}));
  Lines after = words();
  EXPECT_EQ(std::count(after.begin(), after.end(), "BIRD") + std::count(after.begin(), after.end(), "SANG"), 0);
  // Exactly the two added rows left the grid; no other row did.
  EXPECT_EQ(after.size(), before.size() - 2);
  EXPECT_TRUE(grid.font().italic());
  EXPECT_TRUE(l.Session().State.RecountNeeded);
}

TEST(AddWordsDialog, OnlyRowsThatLandedLeaveTheGrid) {
  Launch l;
  TForm1& f = *l.form;
  // With overlap off, a word already in the dictionary (CAT under PETS) cannot be added again.
  l.Session().Options.Overlap = false;
  f.Notebook->setCurrentIndex(kFrequenciesPage);
  QTableView& grid = *f.FreqPage->WordGrid;
  const auto words = [&] { return GridWords(grid); };
  const Lines before = words();
  grid.clearSelection();
  for (const char* w : {"CAT", "SAT"}) {
    const auto at = std::find(before.begin(), before.end(), w);
    ASSERT_NE(at, before.end()) << w;
    grid.selectionModel()->select(grid.model()->index(static_cast<int>(at - before.begin()), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  f.PopupMenu1Popup();
  // SAT goes in through "&Add", which clears the text before Close; CAT is
  // already in the dictionary and is refused.
  const int seen = OnEachModal<TChangeToDlg>([&] { f.FreqPage->ToSubstitutionList->trigger(); },
                                             [&](TChangeToDlg& w) {
                                               // Each dialog is answered by its text, since this
                                               // test does not fix the order of the two rows.
                                               const bool sat = w.Text() == "SAT";
                                               Choose(w.ToStr, "\\<ROOT>\\ANIMALS\\WILD");
                                               if (sat) {
                                                 w.AddBtn->click();
                                                 EXPECT_TRUE(w.FromStr->text().isEmpty());
                                                 w.CloseBtn->click();
                                               } else {
                                                 w.AddBtn->click();
                                                 // Refused: the text stays to be corrected.
                                                 EXPECT_EQ(w.Text(), "CAT");
                                                 // The refused word is closed with OK and adds
                                                 // nothing, as the file check below confirms.
                                                 w.OKBtn->click();
                                               }
                                             });
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)",
                             "\t\tSAT (1)", "RAN (1)"}));
  const Lines after = words();
  EXPECT_EQ(std::count(after.begin(), after.end(), "SAT"), 0);
  // CAT was refused, so its row stays in the grid while SAT's goes.
  EXPECT_EQ(std::count(after.begin(), after.end(), "CAT"), 1);
}

TEST(AddWordsDialog, EditingAnEntryAndARuleFromTheTree) {
  Launch l;
  DictionariesPage& page = *l.form->DictPage;
  page.DictNotebook->setCurrentIndex(kCategorizationPage);
  // A failed ASSERT inside this lambda returns only from the lambda.
  const auto select = [&](const std::string& path) {
    CategoryItem* item = l.Session().Tree.FindByPath(path);
    ASSERT_NE(item, nullptr) << path;
    page.ListBox->setCurrentIndex(page.TreeModel()->IndexOf(item));
  };
  select("\\ANIMALS\\PETS\\CAT (1)");
  EXPECT_TRUE(page.EditDictBtn->isEnabled());
  const bool shown = test::OnModal<TChangeToDlg>([&] { l.Editing().EditButtonClick(); }, [&](TChangeToDlg& w) {
    EXPECT_EQ(w.AddLbl->text().toStdString(), "Word:");
    // "Word:" takes the place of "Words or phrases:".
    EXPECT_FALSE(w.WordPanel->isVisible());
    // Ctrl+C copies here: there is no other panel to switch to.
    w.FromStr->setFocus();
    w.FromStr->selectAll();
    // Emptying the clipboard first means "CAT" can only come from the key press.
    QApplication::clipboard()->clear();
    QTest::keyClick(w.FromStr, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "CAT");
    EXPECT_EQ(w.windowTitle().toStdString(), "Add Words/Phrases");
    EXPECT_FALSE(w.AddBtn->isVisible() || w.CloseBtn->isVisible() || w.Categories->isVisible());
    EXPECT_TRUE(w.OKBtn->isVisible() && w.CancelBtn->isVisible());
    EXPECT_EQ(w.OKBtn->text().toStdString(), "OK");
    EXPECT_EQ(w.Text(), "CAT");
    auto* model = static_cast<CategoryTreeModel*>(w.ToStr->model());
    // The edit dialog opens on the entry's parent category.
    EXPECT_EQ(model->ItemOf(w.ToStr->currentIndex())->FullPath(), "\\<ROOT>\\ANIMALS\\PETS");
    w.FromStr->setText("KITTEN");
    w.ToWeight->setText("2");
    Choose(w.ToStr, "\\<ROOT>\\ANIMALS\\WILD");
    w.OKBtn->click();
  });
  EXPECT_TRUE(shown);
  // Editing moves the entry. CAT leaves PETS, and KITTEN with weight 2 goes to WILD, after FOX.
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)", "\t\tKITTEN (2)", "RAN (1)"}));

  // A rule keeps its name when its terms change, and moves where chosen.
  const std::string old = "@R1 [CAT" + S + "NEAR" + S + "DOG" + S + "/S" + S + "5] (1)";
  // Adds the rule straight through the editor, with no dialog, so the tree has a rule to select
  // and edit.
  ASSERT_TRUE(l.Editing().Editor().AddInclusionWord(old, "\\ANIMALS\\PETS"));
  select("\\ANIMALS\\PETS\\" + old);
  EXPECT_TRUE(page.EditDictBtn->isEnabled());
  // The same Edit button opens the rule editor for a rule line, in edit mode: OK shown, Add
  // hidden.
  test::OnModal<TRuleEditor>([&] { l.Editing().EditButtonClick(); }, [&](TRuleEditor& e) {
    EXPECT_TRUE(e.OKBtn->isVisible() && !e.AddBtn->isVisible());
    EXPECT_EQ(e.NameStr->text().toStdString(), "R1");
    e.Token2->setEditText("FOX");
    Choose(e.ToStr, "\\<ROOT>\\ANIMALS\\WILD");
    e.OKBtn->click();
  });
  const std::string edited = "@R1 [CAT" + S + "NEAR" + S + "FOX" + S + "/S" + S + "5] (1)";
  // The edited rule keeps its name R1 and, starting with "@", sorts ahead of the letters under
  // WILD.
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tDOG (1)", "\tWILD", "\t\t" + edited, "\t\tFOX (1)",
                             "\t\tKITTEN (2)", "RAN (1)"}));
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
}

TEST(RuleEditor, SecondClauseDistanceAndAdd) {
  Launch l;
  TRuleEditor* seen = nullptr;
  // Opened from the rule button, the editor is in add mode: Add and Close, no OK or Cancel.
  test::OnModal<TRuleEditor>([&] { l.Editing().RuleEdBtnClick(); }, [&](TRuleEditor& e) {
    seen = &e;
    EXPECT_EQ(e.windowTitle().toStdString(), "Rule Editor");
    EXPECT_TRUE(e.AddBtn->isVisible() && e.CloseBtn->isVisible());
    EXPECT_FALSE(e.OKBtn->isVisible() || e.CancelBtn->isVisible());
    EXPECT_EQ(e.ConditionStr->currentText().toStdString(), "Same document");
    EXPECT_EQ(e.NbWords->value(), 5);
    Lines terms;
    for (int i = 0; i < e.Token2->count(); ++i) terms.push_back(FromQString(e.Token2->itemText(i)));
    // The second term's choices are the dictionary's categories, each prefixed with "#".
    EXPECT_EQ(terms, (Lines{"#ANIMALS", "#PETS", "#WILD"}));
    // The distance shows for the distance operators only.
    for (int op = 0; op < 9; ++op) {
      e.Operator1->setCurrentIndex(op);
      EXPECT_EQ(e.NbWords->isVisible(), op >= 3) << op;
    }
    e.Operator1->setCurrentIndex(0);
    EXPECT_FALSE(e.Token3->isVisible());
    EXPECT_FALSE(e.TermLabels[2]->isVisible());
    // Button1 toggles the second clause (Operator2, Operator3 and Token3) along with its own
    // caption.
    e.Button1->click();
    EXPECT_TRUE(e.Token3->isVisible() && e.Operator3->isVisible() && e.Operator2->isVisible());
    // Each term box has its label, shown just above it.
    const QComboBox* termBoxes[3] = {e.Token1, e.Token2, e.Token3};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const QLabel* label = e.TermLabels[i];
      EXPECT_EQ(label->text().toStdString(), "Term " + std::to_string(i + 1) + ":");
      EXPECT_EQ(label->buddy(), termBoxes[i]);
      EXPECT_TRUE(label->isVisible());
      // Each label is aligned with its box's left edge and ends at most 12 pixels above the box's
      // top.
      const QRect box = termBoxes[i]->geometry();
      EXPECT_EQ(label->geometry().left(), box.left());
      EXPECT_LE(label->geometry().bottom(), box.top());
      EXPECT_GE(label->geometry().bottom(), box.top() - 12);
    }
    EXPECT_EQ(e.Button1->text(), QString::fromUtf8("\xC2\xAB Less"));
    // Index 5 on the second clause's operator shows the distance, which hides again with that
    // clause below, since Operator1 is at 0.
    e.Operator3->setCurrentIndex(5);
    EXPECT_TRUE(e.NbWords->isVisible());
    e.Button1->click();
    EXPECT_FALSE(e.Token3->isVisible());
    EXPECT_FALSE(e.NbWords->isVisible());
    EXPECT_EQ(e.Button1->text(), QString::fromUtf8("More \xC2\xBB"));
    // The fields, typed: a space in a term gives "_", the name drops it.
    EXPECT_FALSE(e.AddBtn->isEnabled());
    QTest::keyClicks(e.NameStr, "r 1");
    QTest::keyClicks(e.Token1->lineEdit(), "cold");
    // Index 3, the first distance operator, keeps the distance of 5 shown at the start. The
    // expected rule below ends with it.
    e.Operator1->setCurrentIndex(3);
    QTest::keyClicks(e.Token2->lineEdit(), "#wild");
    e.ConditionStr->setCurrentIndex(3);
    EXPECT_EQ(e.NameStr->text().toStdString(), "R1");
    EXPECT_TRUE(e.AddBtn->isEnabled());
    Choose(e.ToStr, "\\<ROOT>\\ANIMALS\\PETS");
    SaveShot(e, "rule_editor.png");
    // An unknown category is refused with the dialog left open.
    e.Token2->setEditText("#BIRDS");
    e.AddBtn->click();
    // The unknown category is reported through the ui services, and the editor stays open for a
    // correction.
    EXPECT_TRUE(l.ui.Saw("Category #BIRDS does not exists!"));
    EXPECT_TRUE(e.isVisible());
    e.Token2->setEditText("#WILD");
    e.AddBtn->click();
    // A successful Add clears the name, leaving the editor ready for another rule.
    EXPECT_TRUE(e.NameStr->text().isEmpty());
    e.CloseBtn->click();
  });
  // The OnModal result is not checked here; seen proves the editor was shown.
  ASSERT_NE(seen, nullptr);
  const std::string rule = "@R1 [COLD" + S + "NEAR" + S + "#WILD" + S + "/S" + S + "5] (1)";
  // The new rule is the first child of PETS, ahead of CAT and DOG.
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\t" + rule, "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)",
                             "RAN (1)"}));
  EXPECT_TRUE(l.Session().State.RecountNeeded);
}

TEST(RuleEditor, ARuleReadBackShowsItsSecondClause) {
  Launch l;
  // An editor made directly on the session, not shown modally, with "\ANIMALS\PETS" as its
  // location.
  TRuleEditor e(l.Session(), l.Editing().Editor(), "\\ANIMALS\\PETS");
  e.EditMode = true;
  // Two clauses joined by "|", which reads back as "OR" in Operator2. "/P" is "Same paragraph", 7
  // the distance and "(2)" the weight.
  e.RuleToForm("@R2 [CAT" + S + "OR" + S + "#WILD" + S + "|" + S + "CAT" + S + "NOT AFTER" + S + "DOG" + S + "/P" + S +
               "7] (2)");
  e.Activate();
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  EXPECT_EQ(e.NameStr->text().toStdString(), "R2");
  EXPECT_EQ(e.Token1->currentText().toStdString(), "CAT");
  EXPECT_EQ(e.Operator1->currentText().toStdString(), "OR");
  EXPECT_EQ(e.Token2->currentText().toStdString(), "#WILD");
  EXPECT_EQ(e.Operator2->currentText().toStdString(), "OR");
  EXPECT_EQ(e.Operator3->currentText().toStdString(), "NOT AFTER");
  EXPECT_EQ(e.Token3->currentText().toStdString(), "DOG");
  EXPECT_EQ(e.ConditionStr->currentText().toStdString(), "Same paragraph");
  EXPECT_EQ(e.NbWords->value(), 7);
  EXPECT_TRUE(e.NbWords->isVisible() && e.Token3->isVisible());
  EXPECT_EQ(e.ToWeight->text().toStdString(), "2");
  EXPECT_TRUE(e.OKBtn->isVisible() && !e.AddBtn->isVisible());
  auto* model = static_cast<CategoryTreeModel*>(e.ToStr->model());
  EXPECT_EQ(model->ItemOf(e.ToStr->currentIndex())->FullPath(), "\\<ROOT>\\ANIMALS\\PETS");
  // Hidden before e goes out of scope at the end of the test.
  e.hide();
}

}  // namespace add_words_dialog_test
}  // namespace lexi
