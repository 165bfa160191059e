// The category tree's editing in the running main window, offscreen: the
// popup's items for each kind of item, drag and drop in both modes, the
// font sizes, "Keyword-in-context" of an entry, the category choice and
// category dialogs, the viewer's buttons on both lists, and the frequency
// page's "Remove from categorization list". Pictures of the tree with its
// popup and of the two dialogs go to the build tree's screenshots folder.
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/ui/KwicDialog.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/CategoryTreeLook.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/EditCategoryDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/NewWordDialog.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SelectCategoryDialog.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/support/ModalWindow.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace category_tree_editing_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kTopics =
    "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\t\tDOG (1)\r\n\tWILD\r\n\t\tFOX (1)\r\nRAN (1)\r\n";

// A data file of three cases with the dictionary and an exclusion list.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data, cat, exc;
  std::unique_ptr<TForm1> form;

  Launch() {
    data = dirs.WriteTextTable("data/DOCS.DBF", {"the cat sat", "the dog ran", "a cat ran"});
    cat = dirs.Write("data/TOPICS.CAT", kTopics);
    exc = dirs.Write("data/WORDS.EXC", "A\r\nTHE\r\n");
    dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nMinFreq2=1\r\nCategory List=" + cat.string() +
                                    "\r\nCategorize=1\r\nExclusion List=" + exc.string() +
                                    "\r\nExclusion=1\r\nOverlap=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    ui.shown.clear();
    Page().DictNotebook->setCurrentIndex(kCategorizationPage);
    Page().ListBox->expandAll();
  }

  DictionariesPage& Page() { return *form->DictPage; }
  MainSession& Session() { return form->Session(); }
  CategoryTreeEditing& Editing() { return Page().Editing(); }
  QModelIndex IndexOf(const std::string& path) {
    CategoryItem* item = Session().Tree.FindByPath(path);
    EXPECT_NE(item, nullptr) << path;
    return Page().TreeModel()->IndexOf(item);
  }
  void Select(const std::string& path) { Page().ListBox->setCurrentIndex(IndexOf(path)); }
  Lines File() const { return ReadTextLines(cat); }
};

using test::SaveShot;
using test::Shots;

TEST(CategoryTreeEditing, PopupItemsFollowTheItemAndSelectItems) {
  Launch l;
  DictionariesPage& d = l.Page();
  struct Case {
    const char* path;
    bool unbreakable, edit, move, kwic;
  };
  const Case cases[] = {
      {"\\ANIMALS\\PETS", true, true, false, false},
      {"\\ANIMALS\\PETS\\CAT (1)", false, true, true, true},
      {"\\@RULE (CAT NEAR DOG)", false, true, false, false},
  };
  l.Session().DictInfo.SetCategoryLocked("\\ANIMALS\\PETS", true);
  // A rule (shown only; the file is not saved here).
  l.Session().Tree.AddChild(nullptr, "@RULE (CAT NEAR DOG)");
  for (bool select : {false, true}) {
    if (d.CanSelect->isChecked() != select) d.CanSelect->click();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (select ? " with Select items" : ""));
      l.Select(c.path);
      l.Editing().ExpandPopupPopup();
      EXPECT_EQ(d.CheckAll->isVisible(), select);
      EXPECT_EQ(d.UncheckAll->isVisible(), select);
      EXPECT_EQ(d.SelectSeparator->isVisible(), select);
      EXPECT_TRUE(d.Expandall1->isEnabled() && d.Collapseall1->isEnabled());
      EXPECT_EQ(d.UnbreakableMenu->menuAction()->isVisible(), c.unbreakable);
      EXPECT_EQ(d.Edit1->isEnabled(), c.edit);
      EXPECT_TRUE(d.Remove1->isEnabled());
      EXPECT_EQ(d.Moveto1->isEnabled(), c.move);
      EXPECT_EQ(d.Keywordincontext2->isEnabled(), c.kwic);
      for (QAction* a : {d.Words2, d.Categories2, d.Rules2}) EXPECT_TRUE(a->isEnabled());
      if (c.unbreakable) {
        EXPECT_TRUE(d.LockOn->isChecked());
        EXPECT_FALSE(d.LockOff->isChecked());
      }
    }
  }
  // "No" unmarks the category; "&Unselect all" unticks every item.
  l.Select("\\ANIMALS\\PETS");
  d.LockOff->trigger();
  EXPECT_FALSE(l.Session().DictInfo.IsCategoryLocked("\\ANIMALS\\PETS"));
  d.UncheckAll->trigger();
  for (CategoryItem* it = l.Session().Tree.First(); it; it = CategoryTree::Next(it)) EXPECT_FALSE(it->Checked());
  // The popup on screen with the tree behind it.
  l.Select("\\ANIMALS\\PETS\\CAT (1)");
  const QRect at = d.ListBox->visualRect(d.ListBox->currentIndex());
  d.ListBoxPopup->popup(d.ListBox->viewport()->mapToGlobal(at.center()));
  QCoreApplication::processEvents();
  QPixmap shot = l.form->grab();
  QPainter painter(&shot);
  painter.drawPixmap(l.form->mapFromGlobal(d.ListBoxPopup->pos()), d.ListBoxPopup->grab());
  painter.end();
  EXPECT_TRUE(shot.save(QString::fromStdString((Shots() / "category_tree_popup.png").string())));
  d.ListBoxPopup->close();
}

// Drags the item at `from` onto the item at `to` with the mouse.
void Drag(Launch& l, const std::string& from, const std::string& to) {
  QWidget* viewport = l.Page().ListBox->viewport();
  const QPoint a = l.Page().ListBox->visualRect(l.IndexOf(from)).center();
  const QPoint b = l.Page().ListBox->visualRect(l.IndexOf(to)).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, a);
  QTest::mouseMove(viewport, a + QPoint(0, QApplication::startDragDistance() + 2));
  QTest::mouseMove(viewport, b);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, b);
}

TEST(CategoryTreeEditing, DragAndDropInBothModes) {
  Launch l;
  DictionariesPage& d = l.Page();
  // Not while "&Drag && drop editing" is unticked.
  Drag(l, "\\RAN (1)", "\\ANIMALS\\WILD");
  EXPECT_EQ(l.File()[6], "RAN (1)");
  d.DragDrop->setChecked(true);
  // Without Alt onto a category: its last child.
  Drag(l, "\\RAN (1)", "\\ANIMALS\\WILD");
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)",
                             "\t\tRAN (1)"}));
  EXPECT_TRUE(l.Session().State.RecountNeeded);
  // Alt pressed and released before the drag: a sibling, before the target
  // whose next item is its own child.
  l.Page().ListBox->expandAll();
  QTest::keyClick(l.form.get(), Qt::Key_Alt);
  EXPECT_TRUE(l.Editing().AltDown);
  Drag(l, "\\ANIMALS\\WILD\\RAN (1)", "\\ANIMALS\\PETS");
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tRAN (1)", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)"}));
  EXPECT_FALSE(l.Editing().AltDown);  // cleared by the drop
  // A key without Alt clears it too; a drop into its own subtree does nothing.
  QTest::keyClick(l.form.get(), Qt::Key_Alt);
  QTest::keyClick(l.form.get(), Qt::Key_Shift);
  EXPECT_FALSE(l.Editing().AltDown);
  l.Page().ListBox->expandAll();
  const Lines before = l.File();
  Drag(l, "\\ANIMALS", "\\ANIMALS\\PETS");
  EXPECT_EQ(l.File(), before);
  // The right button never drags.
  QWidget* viewport = d.ListBox->viewport();
  const QPoint a = d.ListBox->visualRect(l.IndexOf("\\ANIMALS\\RAN (1)")).center();
  const QPoint b = d.ListBox->visualRect(l.IndexOf("\\ANIMALS\\WILD")).center();
  QTest::mousePress(viewport, Qt::RightButton, {}, a);
  QTest::mouseMove(viewport, b);
  QTest::mouseRelease(viewport, Qt::RightButton, {}, b);
  EXPECT_EQ(l.File(), before);
}

TEST(CategoryTreeEditing, DraggingScrollsAtTheEdges) {
  Launch l;
  DictionariesPage& d = l.Page();
  d.DragDrop->setChecked(true);
  for (int i = 0; i < 200; ++i) l.Session().Tree.AddChild(nullptr, "WORD" + std::to_string(i) + " (1)");
  QCoreApplication::processEvents();
  QScrollBar* bar = d.ListBox->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum() / 2);
  const int middle = bar->value();
  QWidget* viewport = d.ListBox->viewport();
  const QPoint a = d.ListBox->visualRect(d.ListBox->indexAt(QPoint(10, 10))).center();
  const Lines before = l.File();
  QTest::mousePress(viewport, Qt::LeftButton, {}, a);
  QTest::mouseMove(viewport, a + QPoint(0, QApplication::startDragDistance() + 2));
  // Within 5 pixels of the bottom edge: down; above the top edge: up.
  QTest::mouseMove(viewport, QPoint(a.x(), viewport->height() - 3));
  EXPECT_GT(bar->value(), middle);
  const int lower = bar->value();
  QTest::mouseMove(viewport, QPoint(a.x(), -4));
  EXPECT_LT(bar->value(), lower);
  // Released outside the tree: no drop.
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(a.x(), -4));
  EXPECT_EQ(l.File(), before);
}

TEST(CategoryTreeEditing, FiveFontSizes) {
  Launch l;
  DictionariesPage& d = l.Page();
  for (size_t i = 0; i < kTreeFontSizes.size(); ++i) {
    const TreeFontSize& f = kTreeFontSizes[i];
    SCOPED_TRACE(f.Caption);
    d.FontSizes[i]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.FontSizes[i]->text().toStdString(), f.Caption);
    EXPECT_TRUE(d.FontSizes[i]->isChecked());
    for (size_t j = 0; j < kTreeFontSizes.size(); ++j)
      if (j != i) EXPECT_FALSE(d.FontSizes[j]->isChecked());
    EXPECT_EQ(d.ListBox->font().pointSize(), f.PointSize);
    EXPECT_EQ(d.EListBox->font().pointSize(), f.PointSize);
    EXPECT_EQ(d.ListBox->visualRect(l.IndexOf("\\ANIMALS\\PETS")).height(), f.LineHeight);
    EXPECT_EQ(d.ListBox->styleSheet().contains("indicator"), f.CheckBoxSize != 0);
  }
  // The category choice dialog takes the tree's look.
  l.Select("\\ANIMALS\\PETS\\CAT (1)");
  ASSERT_TRUE(l.Editing().SelectCategoryDlg->Activate());
  EXPECT_EQ(l.Editing().SelectCategoryDlg->CatTree->font().pointSize(), 12);
  EXPECT_EQ(TreeLineHeight(l.Editing().SelectCategoryDlg->CatTree), 20);
}

TEST(CategoryTreeEditing, KeywordInContextOfAnEntryListsItsRows) {
  Launch l;
  DictionariesPage& d = l.Page();
  ASSERT_TRUE(d.SubstitutionActive->isChecked());
  l.Select("\\ANIMALS\\PETS\\CAT (1)");
  l.Editing().ExpandPopupPopup();
  d.Keywordincontext2->trigger();
  EXPECT_FALSE(d.SubstitutionActive->isChecked());
  EXPECT_FALSE(l.Session().Options.SubstitutionActive);
  EXPECT_TRUE(l.Session().State.RecountNeeded);
  const TKwicDlg& k = *l.form->KwicDlg;
  EXPECT_EQ(k.KwicUserWord->text().toStdString(), "CAT");
  ASSERT_EQ(k.Rows.size(), 2u);
  EXPECT_EQ(k.Rows[0].RecNo, 1u);
  EXPECT_EQ(k.Rows[1].RecNo, 3u);
  for (const KwicRow& row : k.Rows) EXPECT_EQ(cp1252::ToUpper(row.Keyword), "CAT");
}

TEST(CategoryTreeEditing, MoveToThroughTheCategoryChoiceDialog) {
  Launch l;
  DictionariesPage& d = l.Page();
  l.Session().ChosenCategory = "\\ANIMALS\\PETS";
  l.Select("\\RAN (1)");
  // The moved entry keeps its own weight, not the session's.
  l.Session().WordAdding.Weight = "2";
  l.Editing().ExpandPopupPopup();
  const bool shown = test::OnModal<TSelectCategoryDlg>([&] { d.Moveto1->trigger(); }, [&](TSelectCategoryDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Select category");
    EXPECT_EQ(dlg.Label1->text().toStdString(), "Move words to the following category:");
    EXPECT_EQ(dlg.Choices().Lines(), (Lines{"<ROOT>", "ANIMALS", "\tPETS", "\tWILD"}));
    auto* model = dlg.CatTree->model();
    EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), "<ROOT>");
    // Every row is on screen with a height.
    EXPECT_GT(dlg.CatTree->visualRect(model->index(0, 0)).height(), 0);
    // The category chosen last is selected.
    EXPECT_EQ(model->data(dlg.CatTree->currentIndex()).toString().toStdString(), "PETS");
    EXPECT_TRUE(dlg.OkBtn->isEnabled());
    // The buttons sit 4 pixels either side of the centre.
    const int centre = dlg.OkBtn->parentWidget()->width() / 2;
    EXPECT_EQ(dlg.OkBtn->geometry().right() + 1, centre - 4);
    EXPECT_EQ(dlg.CancelBtn->geometry().left(), centre + 4);
    SaveShot(dlg, "select_category_dialog.png");
    const QModelIndex wild = model->index(1, 0, model->index(1, 0));
    dlg.CatTree->setCurrentIndex(wild);
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(l.Session().ChosenCategory, "\\ANIMALS\\WILD");
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "\tWILD", "\t\tFOX (1)",
                             "\t\tRAN (1)"}));
  // The dictionary changed: the next showing reads it again.
  EXPECT_TRUE(l.Session().CategoryChoiceReload);
}

TEST(CategoryTreeEditing, ADictionaryTheChoiceDialogCannotReadMovesNothing) {
  Launch l;
  // The file changed behind the tree into something that is no tree.
  WriteFileBytesAtomic(l.cat, "ANIMALS\r\n\t\t\tPETS\r\n");
  l.Session().CategoryChoiceReload = true;
  l.Select("\\RAN (1)");
  l.Editing().ExpandPopupPopup();
  const bool shown = test::OnModal<TSelectCategoryDlg>([&] { l.Page().Moveto1->trigger(); },
                                                       [](TSelectCategoryDlg& dlg) { dlg.reject(); });
  EXPECT_FALSE(shown);
  ASSERT_EQ(l.ui.shown.size(), 1u);
  EXPECT_NE(l.ui.shown[0].find("Line 2 of " + l.cat.string()), std::string::npos) << l.ui.shown[0];
  EXPECT_EQ(test::ReadBytes(l.cat), "ANIMALS\r\n\t\t\tPETS\r\n");
  EXPECT_EQ(l.Session().Tree.Count(), 7u);
}

TEST(CategoryTreeEditing, EditCategoryRenamesDescribesAndMarks) {
  Launch l;
  DictionariesPage& d = l.Page();
  l.Session().DictInfo.SetCategoryDescription("ANIMALS\\PETS", "Kept at home");
  l.Select("\\ANIMALS\\PETS");
  ASSERT_TRUE(d.EditDictBtn->isEnabled());
  const bool shown = test::OnModal<TEditCatDlg>([&] { d.EditDictBtn->click(); }, [&](TEditCatDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Edit Category");
    EXPECT_EQ(dlg.CatName->text().toStdString(), "PETS");
    EXPECT_EQ(dlg.CatDesc->toPlainText().toStdString(), "Kept at home");
    EXPECT_FALSE(dlg.isLocked->isChecked());
    EXPECT_EQ(dlg.isLocked->text().toStdString(), "Unbreakable");
    dlg.CatName->setFocus();
    dlg.CatName->end(false);
    QTest::keyClicks(dlg.CatName, "_o(l)d=");  // "(", ")" and "=" are ignored; upper case
    EXPECT_EQ(dlg.CatName->text().toStdString(), "PETS_OLD");
    dlg.CatDesc->setPlainText("Kept at home\nFed daily");
    dlg.isLocked->setChecked(true);
    SaveShot(dlg, "edit_category_dialog.png");
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(l.File()[1], "\tPETS_OLD");
  const TDictInfo& info = l.Session().DictInfo;
  EXPECT_EQ(info.GetCategoryDescription("ANIMALS\\PETS_OLD"), "Kept at home\r\nFed daily");
  EXPECT_EQ(info.GetCategoryDescription("ANIMALS\\PETS"), "");
  EXPECT_TRUE(info.IsCategoryLocked("\\ANIMALS\\PETS_OLD"));
  // An entry is edited too (in the add-words dialog).
  l.Select("\\ANIMALS\\WILD\\FOX (1)");
  EXPECT_TRUE(d.EditDictBtn->isEnabled());
}

TEST(CategoryTreeEditing, ViewerButtonsOnBothLists) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  // Removing a category asks; No keeps it, Yes removes it with its subtree.
  l.Select("\\ANIMALS\\WILD");
  l.ui.Queue(false);
  d.RemoveBtn->click();
  EXPECT_EQ(l.ui.shown, Lines{"ask: Are you sure you want to delete this category?"});
  EXPECT_EQ(l.File().size(), 7u);
  l.ui.Queue(true);
  d.RemoveBtn->click();
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tCAT (1)", "\t\tDOG (1)", "RAN (1)"}));
  // An entry goes without a question; the next one is selected.
  l.ui.shown.clear();
  l.Select("\\ANIMALS\\PETS\\CAT (1)");
  d.RemoveBtn->click();
  EXPECT_TRUE(l.ui.shown.empty());
  EXPECT_EQ(d.TreeModel()->ItemOf(d.ListBox->currentIndex())->Text(), "DOG (1)");
  // Sort: categories first at every level.
  d.SortBtn->click();
  EXPECT_EQ(l.File(), (Lines{"ANIMALS", "\tPETS", "\t\tDOG (1)", "RAN (1)"}));
  // "&Add" on the categorization page offers its menu.
  d.AddBtn->click();
  EXPECT_TRUE(d.AddMenu->isVisible());
  d.AddMenu->close();

  // The exclusion page: add through the new-words dialog, edit, remove.
  d.DictNotebook->setCurrentIndex(kExclusionListPage);
  s.State.RecountNeeded = false;
  ASSERT_TRUE(test::OnModal<TNewWord>([&] { d.AddBtn->click(); }, [&](TNewWord& dlg) {
    dlg.Edit1->setText("of to");
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  }));
  EXPECT_EQ(ReadTextLines(l.exc), (Lines{"A", "OF", "THE", "TO"}));
  EXPECT_EQ(d.EListBox->count(), 4);
  EXPECT_TRUE(s.State.RecountNeeded);
  d.EListBox->setCurrentRow(1);  // OF
  ASSERT_TRUE(test::OnModal<TNewWord>([&] { d.EditDictBtn->click(); }, [&](TNewWord& dlg) {
    EXPECT_EQ(dlg.Edit1->text().toStdString(), "OF");
    dlg.Edit1->setText("ON");
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  }));
  EXPECT_EQ(ReadTextLines(l.exc), (Lines{"A", "ON", "THE", "TO"}));
  EXPECT_EQ(d.EListBox->currentRow(), 1);
  d.RemoveBtn->click();
  EXPECT_EQ(ReadTextLines(l.exc), (Lines{"A", "THE", "TO"}));
  EXPECT_EQ(d.EListBox->currentRow(), 1);
}

TEST(CategoryTreeEditing, RemoveFromCategorizationListOfTheFrequencyPage) {
  Launch l;
  l.form->Notebook->setCurrentIndex(kFrequenciesPage);
  FrequenciesPage& p = *l.form->FreqPage;
  p.Show->setCurrentIndex(1);  // "Included"
  QCoreApplication::processEvents();
  auto rowOf = [&](const std::string& word) {
    for (int r = 0; r < p.WordGrid->model()->rowCount(); ++r)
      if (FromQString(p.WordGrid->model()->index(r, 0).data().toString()) == word) return r;
    return -1;
  };
  // At level 1 the keywords are the top-level category and entry.
  const int row = rowOf("ANIMALS");
  ASSERT_GE(row, 0);
  ASSERT_GE(rowOf("RAN"), 0);
  p.WordGrid->selectionModel()->select(p.WordGrid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  l.form->PopupMenu1Popup();
  ASSERT_TRUE(p.Remove->isEnabled());
  l.Session().State.RecountNeeded = false;
  p.Remove->trigger();
  // The category goes with its whole subtree, in the session's own tree.
  EXPECT_EQ(l.File(), Lines{"RAN (1)"});
  EXPECT_EQ(l.Session().Tree.Lines(), Lines{"RAN (1)"});
  EXPECT_EQ(rowOf("ANIMALS"), -1);
  EXPECT_GE(rowOf("RAN"), 0);
  EXPECT_TRUE(p.WordGrid->font().italic());
  EXPECT_TRUE(l.form->Recount->isEnabled());
  EXPECT_TRUE(l.Session().State.RecountNeeded);
}

}  // namespace category_tree_editing_test
}  // namespace lexi
