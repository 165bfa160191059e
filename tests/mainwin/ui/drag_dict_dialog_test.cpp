// The drag-and-drop dictionary editor offscreen on a small data file and
// dictionary: opened from the frequency page on the leftover words, rows
// dropped onto a category and written at OK, Cancel's question, a
// category's description, "Keyword in context", the placement kept across
// windows, and a picture of the editor.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <set>

#include "analysis/ui/KwicDialog.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/DragDictDialog.h"
#include "mainwin/ui/DragDictGridModel.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OutlineView.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace drag_dict_dialog_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr const char* kTopics = "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\tWILD\r\n\t\tFOX (1)\r\nRAN (1)\r\n";

// Four cases; CAT and RAN are in the dictionary, A and THE excluded, so
// the leftover words are SAT, DOG, OWL and EMU.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data, cat, exc;
  std::unique_ptr<TForm1> form;

  Launch() {
    data = dirs.WriteTextTable("data/DOCS.DBF", {"the cat sat", "the dog ran", "a cat ran", "owl emu dog"});
    cat = dirs.Write("data/TOPICS.CAT", kTopics);
    exc = dirs.Write("data/WORDS.EXC", "A\r\nTHE\r\n");
    dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nMinFreq2=1\r\nCategory List=" + cat.string() +
                                    "\r\nCategorize=1\r\nExclusion List=" + exc.string() + "\r\nExclusion=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    form->Notebook->setCurrentIndex(kFrequenciesPage);
    ui.shown.clear();
  }
  TDragDictDlg& Editor() { return *form->DragDictDlg; }
  // Opens the editor from the word menu with the Show box at `show`.
  void OpenOn(int show) {
    form->FreqPage->Show->setCurrentIndex(show);
    form->FreqPage->WordGrid->setCurrentIndex(form->FreqPage->WordGrid->model()->index(0, 0));
    form->PopupMenu1Popup();
    ASSERT_TRUE(form->FreqPage->DragWordBtn->isEnabled());
    form->FreqPage->DragWordBtn->trigger();
    ASSERT_TRUE(Editor().isVisible());
  }
  Texts Words() {
    Texts out;
    const auto* m = Editor().WGrid->model();
    for (int r = 0; r < m->rowCount(); ++r) out.push_back(FromQString(m->index(r, 0).data().toString()));
    return out;
  }
  int RowOf(const std::string& word) {
    const Texts w = Words();
    const auto it = std::find(w.begin(), w.end(), word);
    EXPECT_NE(it, w.end()) << word;
    return static_cast<int>(it - w.begin());
  }
  void SelectRows(const Texts& words) {
    QTableView& g = *Editor().WGrid;
    g.clearSelection();
    for (const std::string& w : words)
      g.selectionModel()->select(g.model()->index(RowOf(w), 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // The centre of the tree's row that shows the item with this text.
  QPoint TreePoint(const std::string& text) {
    OutlineView& t = *Editor().AllCat;
    for (int r = 0; r < t.model()->rowCount(); ++r)
      if (t.Outline().VisibleItem(r)->Text() == text) return t.visualRect(t.model()->index(r, 0)).center();
    ADD_FAILURE() << text;
    return {};
  }
};

// The user picks a source in the box (again when it is shown already).
void Choose(TDragDictDlg& e, int source) {
  e.LoadWhat->setCurrentIndex(source);
  emit e.LoadWhat->activated(source);
}

// Drags the selected grid rows onto a point of the tree, as a drop does.
void DropOn(TDragDictDlg& e, const QPoint& at) {
  QTableView& g = *e.WGrid;
  std::unique_ptr<QMimeData> mime(g.model()->mimeData(g.selectionModel()->selectedIndexes()));
  QWidget* target = e.AllCat->viewport();
  QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  ASSERT_TRUE(move.isAccepted());
  QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  ASSERT_TRUE(drop.isAccepted());
}

TEST(DragDictDialog, OpensOnTheLeftoverWordsAndDropsIntoACategory) {
  Launch l;
  l.OpenOn(2);  // "Leftover"
  TDragDictDlg& e = l.Editor();
  EXPECT_EQ(e.windowTitle().toStdString(), "Drag and drop dictionary editor");
  EXPECT_EQ(e.LoadWhat->currentText().toStdString(), "Leftover words");
  const Texts words = l.Words();
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()), (std::set<std::string>{"DOG", "EMU", "OWL", "SAT"}));
  // The tree: the exclusion list, the root and the categories below it.
  Texts tree;
  for (int i = 1; i <= e.AllCat->Outline().GetItemCount(); ++i) tree.push_back(e.AllCat->Outline().GetItem(i)->Text());
  EXPECT_EQ(tree, (Texts{"EXCLUSION LIST", "<ROOT>", "ANIMALS", "PETS", "WILD"}));

  l.SelectRows({"DOG", "OWL"});
  DropOn(e, l.TreePoint("PETS"));
  EXPECT_EQ(l.Words().size(), 2u);
  EXPECT_TRUE(e.UndoBtn->isEnabled());
  EXPECT_EQ(e.PendingAssignmentsList.Count(), 2u);
  // Nothing is written before OK.
  EXPECT_EQ(test::ReadBytes(l.cat), kTopics);
  l.form->Session().State.RecountNeeded = false;
  e.BitBtn2->click();
  EXPECT_FALSE(e.isVisible());
  EXPECT_EQ(test::ReadBytes(l.cat),
            "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\t\tDOG (1)\r\n\t\tOWL (1)\r\n\tWILD\r\n\t\tFOX (1)\r\nRAN (1)\r\n");
  EXPECT_TRUE(l.form->Session().State.RecountNeeded);
  EXPECT_TRUE(l.form->Recount->isEnabled());
}

// "Add word or category" opens the add-words dialog; a category added there
// shows in the editor's tree at once.
TEST(DragDictDialog, AddWordOrCategoryAddsThroughTheAddWordsDialog) {
  Launch l;
  l.OpenOn(2);
  TDragDictDlg& e = l.Editor();
  ASSERT_TRUE(e.AddCat->isEnabled());
  const bool shown = test::OnModal<TChangeToDlg>([&] { e.AddCat->click(); }, [&](TChangeToDlg& w) {
    EXPECT_TRUE(w.Categories->isChecked());
    QTest::keyClicks(w.FromStr, "birds");
    w.AddBtn->click();
    w.CloseBtn->click();
  });
  EXPECT_TRUE(shown);
  Texts tree;
  for (int i = 1; i <= e.AllCat->Outline().GetItemCount(); ++i) tree.push_back(e.AllCat->Outline().GetItem(i)->Text());
  EXPECT_NE(std::find(tree.begin(), tree.end(), "BIRDS"), tree.end());
  EXPECT_NE(test::ReadBytes(l.cat).find("BIRDS"), std::string::npos);
}

TEST(DragDictDialog, ADropOnTheExclusionListFilesThereAcrossAnActivation) {
  Launch l;
  l.OpenOn(2);
  TDragDictDlg& e = l.Editor();
  // A category was selected before; the drop's own item counts.
  e.AllCat->Outline().SetSelectedItem(4);
  l.SelectRows({"SAT"});
  DropOn(e, l.TreePoint("EXCLUSION LIST"));
  ASSERT_EQ(e.PendingAssignmentsList.Count(), 1u);
  EXPECT_EQ(e.PendingAssignmentsList.Lines()[0].Text().rfind("1\tEXCLUSION LIST\tSAT\t", 0), 0u);
  EXPECT_EQ(e.PendingAssignmentsList.Lines()[0].Target.Kind, DragItemKind::ExclusionList);
  // The window activated again (after another window was used): Undo
  // still names the move.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&e, &activate);
  EXPECT_EQ(FromQString(e.UndoBtn->toolTip()), "Undo SAT -> EXCLUSION LIST");
  e.BitBtn2->click();
  EXPECT_EQ(test::ReadBytes(l.exc), "A\r\nSAT\r\nTHE\r\n");
  EXPECT_EQ(l.form->Session().ExclusionWords, (Texts{"A", "SAT", "THE"}));
}

TEST(DragDictDialog, CancelAsksWithPendingLinesAndDescriptionsShow) {
  Launch l;
  l.OpenOn(2);
  TDragDictDlg& e = l.Editor();
  // Three moves to the exclusion list by the button.
  e.AllCat->Outline().SetSelectedItem(1);
  for (const char* w : {"DOG", "OWL", "EMU"}) {
    l.SelectRows({w});
    e.MoveToDict->click();
  }
  EXPECT_EQ(FromQString(e.UndoBtn->toolTip()), "Undo EMU -> EXCLUSION LIST");
  l.ui.Queue(false);
  e.BitBtn3->click();
  EXPECT_EQ(l.ui.shown, Texts{"ask: Are you sure you want to quit and lose all 3 assignments?"});
  EXPECT_TRUE(e.isVisible());
  EXPECT_EQ(e.PendingAssignmentsList.Count(), 3u);

  // A click on a category shows its description on one line.
  l.form->Session().DictInfo.SetCategoryDescription("ANIMALS\\PETS", "Tame\r\nanimals");
  QTest::mouseClick(e.AllCat->viewport(), Qt::LeftButton, Qt::NoModifier, l.TreePoint("PETS"));
  EXPECT_EQ(FromQString(e.StatusPanel->text()), " Tame animals");
  EXPECT_EQ(FromQString(e.StatusPanel->toolTip()), "Tame\r\nanimals");
  QTest::mouseClick(e.AllCat->viewport(), Qt::LeftButton, Qt::NoModifier, l.TreePoint("<ROOT>"));
  EXPECT_EQ(FromQString(e.StatusPanel->text()), " ");

  // Yes clears the list and closes; the exclusion list is unchanged.
  l.ui.Queue(true);
  e.BitBtn3->click();
  EXPECT_FALSE(e.isVisible());
  EXPECT_TRUE(e.PendingAssignmentsList.Empty());
  EXPECT_EQ(test::ReadBytes(l.exc), "A\r\nTHE\r\n");
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

TEST(DragDictDialog, KeywordInContextListsTheWordOnPageFour) {
  Launch l;
  l.OpenOn(2);
  TDragDictDlg& e = l.Editor();
  e.WGrid->setCurrentIndex(e.WGrid->model()->index(l.RowOf("DOG"), 0));
  e.KwicItem->trigger();
  EXPECT_EQ(l.form->Notebook->currentIndex(), kKwicPage);
  TKwicDlg& k = *l.form->KwicDlg;
  EXPECT_EQ(k.KWICList->currentIndex(), 1);  // "Leftover"
  EXPECT_EQ(FromQString(k.KWICWord->currentText()), "DOG");
  ASSERT_EQ(k.Rows.size(), 2u);
  for (const KwicRow& r : k.Rows) EXPECT_EQ(r.Keyword, "dog");
}

TEST(DragDictDialog, DictionaryFileAndSavedGridSources) {
  Launch l;
  l.OpenOn(2);
  TDragDictDlg& e = l.Editor();
  const Texts before = l.Words();
  // A cancelled dialog and a grid file that does not read leave the grid.
  l.ui.Queue(std::nullopt);
  Choose(e, TDragDictDlg::DictionaryFile);
  EXPECT_EQ(l.Words(), before);
  EXPECT_EQ(l.ui.shown.back(), "open: ");
  l.ui.Queue(l.dirs.Write("data/BAD.QGF", "2,2\r\nnonsense\r\n"));
  Choose(e, TDragDictDlg::SavedGrid);
  EXPECT_EQ(l.Words(), before);
  EXPECT_TRUE(l.ui.Saw("error: ")) << l.ui.shown.back();
  // Sizes that would make the window hold more than it can: none is made.
  for (const char* size : {"0,1073741824", "16777216,0", "10001,1"}) {
    l.ui.shown.clear();
    l.ui.Queue(l.dirs.Write("data/HUGE.QGF", std::string(size) + "\r\n"));
    Choose(e, TDragDictDlg::SavedGrid);
    EXPECT_EQ(l.Words(), before) << size;
    EXPECT_TRUE(l.ui.Saw("HUGE.QGF declares more cells than the editor can hold.")) << size << l.ui.shown.back();
  }
  // The dictionary's entries with their paths.
  l.ui.Queue(l.cat);
  Choose(e, TDragDictDlg::DictionaryFile);
  const QAbstractItemModel& m = *e.WGrid->model();
  EXPECT_EQ(FromQString(m.headerData(1, Qt::Horizontal).toString()), "Path");
  EXPECT_EQ(l.Words(), (Texts{"CAT", "FOX", "RAN"}));
  EXPECT_EQ(FromQString(m.index(1, 1).data().toString()), " \\ ANIMALS \\ WILD");
  EXPECT_EQ(m.index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, Qt::AlignLeft);
  // A saved grid comes in unchanged: a category name stays.
  l.ui.Queue(l.dirs.Write("data/OK.QGF", "2,3\r\ncw 0,80\r\ncw 1,40\r\n0,0,Word\r\n1,0,Freq\r\n0,1,PETS\r\n1,1,4\r\n0,2,EMU\r\n"));
  Choose(e, TDragDictDlg::SavedGrid);
  EXPECT_EQ(l.Words(), (Texts{"PETS", "EMU"}));
  EXPECT_EQ(e.WGrid->columnWidth(0), 80);
  // A header click sorts; the selected row stays selected.
  l.SelectRows({"PETS"});
  emit e.WGrid->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(l.Words(), (Texts{"EMU", "PETS"}));
  ASSERT_EQ(e.WGrid->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(e.WGrid->selectionModel()->selectedRows()[0].row(), 1);
  emit e.WGrid->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(l.Words(), (Texts{"PETS", "EMU"}));
  // A move and its undo through the buttons: the row comes back last.
  e.AllCat->Outline().SetSelectedItem(2);
  l.SelectRows({"PETS"});
  e.MoveToDict->click();
  EXPECT_EQ(FromQString(e.UndoBtn->toolTip()), "Undo PETS -> <ROOT>");
  e.UndoBtn->click();
  EXPECT_EQ(l.Words(), (Texts{"EMU", "PETS"}));
  EXPECT_FALSE(e.UndoBtn->isEnabled());
  EXPECT_EQ(FromQString(e.UndoBtn->toolTip()), "Undo");
}

TEST(DragDictDialog, AWordWithControlBytesStaysPending) {
  Launch l;
  l.OpenOn(2);
  TDragDictDlg& e = l.Editor();
  // A saved grid whose cell holds a TAB and a backspace (a line break in
  // the cell).
  l.ui.Queue(l.dirs.Write("data/CTL.QGF", "1,3\r\n0,0,Word\r\n0,1,BAD\t\bONE\r\n0,2,GOOD\r\n"));
  Choose(e, TDragDictDlg::SavedGrid);
  ASSERT_EQ(l.Words(), (Texts{"BAD\r\nONE", "GOOD"}));
  e.AllCat->Outline().SetSelectedItem(2);  // "<ROOT>"
  l.SelectRows({"BAD\r\nONE", "GOOD"});
  e.MoveToDict->click();
  l.ui.shown.clear();
  e.BitBtn2->click();
  EXPECT_TRUE(e.isVisible());
  ASSERT_EQ(e.PendingAssignmentsList.Count(), 1u);
  EXPECT_EQ(e.PendingAssignmentsList.Lines()[0].Cells[0], "BAD\r\nONE");
  EXPECT_TRUE(l.ui.Saw("error: 1 word(s) hold a tab")) << l.ui.shown.size();
  EXPECT_EQ(test::ReadBytes(l.cat), std::string(kTopics) + "GOOD (1)\r\n");
}

TEST(DragDictDialog, BoxesOpenOverTheEditorWhileItIsShown) {
  QtUiServices qt;
  QWidget main;
  qt.SetParentWindow(&main);
  TDragDictDlg::Host host;
  TDragDictDlg e(qt, host, &main);
  e.show();
  EXPECT_EQ(qt.ParentWindow(), &e);
  e.hide();
  EXPECT_EQ(qt.ParentWindow(), &main);
}

TEST(DragDictDialog, PlacementComesBackAndPictureIsWritten) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDragDictDlg::Host host;
  host.PlacementFile = dirs.root() / "settings" / "Lexitune.CFG";
  QWidget main;
  main.resize(600, 400);
  {
    TDragDictDlg first(ui, host, &main);
    // 90 % of the main window at creation.
    EXPECT_EQ(first.size(), QSize(540, 360));
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    first.setGeometry(40, 50, 420, 300);
    first.hide();
  }
  TDragDictDlg second(ui, host, &main);
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  EXPECT_EQ(second.geometry(), QRect(40, 50, 420, 300));
  // A file without a usable placement gives the default one.
  dirs.Write("settings/Lexitune.CFG", "[DragDictDlg]\r\nWidth=-4\r\n");
  TDragDictDlg third(ui, host, &main);
  EXPECT_EQ(third.size(), QSize(540, 360));
}

TEST(DragDictDialog, Screenshot) {
  Launch l;
  l.OpenOn(0);
  TDragDictDlg& e = l.Editor();
  e.AllCat->Outline().SetSelectedItem(4);
  l.SelectRows({"DOG"});
  e.MoveToDict->click();
  QCoreApplication::processEvents();
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  EXPECT_TRUE(e.grab().save(QString::fromStdString((shots / "drag_dict_editor.png").string())));
}

}  // namespace drag_dict_dialog_test
}  // namespace lexi
