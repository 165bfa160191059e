// "To XML", "Merge" with its category selection dialog, and "Export
// categorization model..." driven through the main window offscreen.
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/SelectCatDialog.h"
#include "mainwin/ui/SuggestDialog.h"
#include "platform/PackedList.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictionary_export_window_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The widget's action texts, in the order the actions were added.
Texts ActionTexts(const QWidget& owner) {
  Texts texts;
  for (const QAction* a : owner.actions()) texts.push_back(a->text().toStdString());
  return texts;
}

std::vector<bool> Checks(const CategoryTree& tree) {
  // One flag per item, in the tree's First/Next order; for the tree loaded below that is A, A1,
  // A11, A2, B, B1.
  std::vector<bool> checks;
  for (const CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) checks.push_back(it->Checked());
  return checks;
}

TEST(SelectCatDialog, BranchChecksFollowTheirCategoryAndAllCanBeSet) {
  TSelectCatDlg d;
  EXPECT_EQ(d.windowTitle(), "Select categories");
  EXPECT_EQ(d.Label1->text(), "Put a check mark beside the categories to import:");
  EXPECT_EQ(ActionTexts(*d.PopupMenu1), (Texts{"Expand all", "Collapse All", "Check all", "Uncheck all"}));
  EXPECT_EQ(d.OkBtn->text(), "Ok");
  EXPECT_EQ(d.CancelBtn->text(), "Cancel");

  // Tab depth gives the nesting: A holds A1 (with A11) and A2, and B holds B1. Every item starts
  // checked, and every item with children starts expanded.
  d.LoadCategories({"A", "\tA1", "\t\tA11", "\tA2", "B", "\tB1"}, "test");
  EXPECT_EQ(Checks(d.Tree()), std::vector<bool>(6, true));
  for (const CategoryItem* it = d.Tree().First(); it; it = CategoryTree::Next(it)) {
    if (it->HasChildren()) {
      EXPECT_TRUE(d.ToStr->isExpanded(d.Model()->IndexOf(it))) << it->Text();
    }
  }
  // The popup's commands move the items' flags (their pictures) with the view.
  for (const bool open : {false, true}) {
    (open ? d.Expandall1 : d.Collapseall1)->trigger();
    // A1 is checked because it is a branch whose view state can change.
    const CategoryItem* a = d.Tree().FindByPath("\\A\\A1");
    EXPECT_EQ(d.ToStr->isExpanded(d.Model()->IndexOf(a)), open);
    for (const CategoryItem* it = d.Tree().First(); it; it = CategoryTree::Next(it))
      EXPECT_EQ(it->Expanded(), open) << it->Text();
  }

  d.Uncheckall1->trigger();
  EXPECT_EQ(Checks(d.Tree()), std::vector<bool>(6, false));
  // A category takes its descendants with it, never the following sibling.
  auto tick = [&](const char* path, Qt::CheckState state) {
    d.Model()->setData(d.Model()->IndexOf(d.Tree().FindByPath(path)), state, Qt::CheckStateRole);
  };
  // Checking A ticks A, A1, A11 and A2; B, the next sibling, stays unchecked.
  tick("\\A", Qt::Checked);
  EXPECT_EQ(Checks(d.Tree()), (std::vector<bool>{true, true, true, true, false, false}));
  // Unchecking A1 clears A11 with it, while A and A2 keep their checks.
  tick("\\A\\A1", Qt::Unchecked);
  EXPECT_EQ(Checks(d.Tree()), (std::vector<bool>{true, false, false, true, false, false}));
  // Only checked items give paths, each written with a leading backslash.
  EXPECT_EQ(d.CheckedPaths(), (std::unordered_set<std::string>{"\\A", "\\A\\A2"}));
  d.Checkall1->trigger();
  EXPECT_EQ(Checks(d.Tree()), std::vector<bool>(6, true));

  // The buttons sit 4 pixels either side of the bottom panel's centre.
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const QWidget* panel = d.OkBtn->parentWidget();
  // right() is the button's last pixel, so right() + 1 is the first pixel after it.
  EXPECT_EQ(d.OkBtn->geometry().right() + 1, panel->width() / 2 - 4);
  EXPECT_EQ(d.CancelBtn->geometry().left(), panel->width() / 2 + 4);
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  // The picture shows only A's branch checked.
  d.Uncheckall1->trigger();
  tick("\\A", Qt::Checked);
  // Pending repaints are run so the grab shows the new checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(d.grab().save(QString::fromStdString((shots / "select_categories_dialog.png").string())));
}

// A data file and the dictionary TOPICS.CAT, opened at the first activation.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path cat;
  std::unique_ptr<TForm1> form;

  Launch() {
    const fs::path data = dirs.WriteTextTable("data/DOCS.DBF", {"the cat sat", "the owl flew", "a cat ran"});
    // DOG's weight "1,5" uses a comma; the XML export writes it as "1.5".
    cat = dirs.Write("data/TOPICS.CAT", "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\t\tDOG (1,5)\r\n");
    dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nCategory List=" + cat.string() + "\r\nCategorize=1\r\nLevel=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    ui.shown.clear();
  }
  DictionariesPage& Page() { return *form->DictPage; }
};

TEST(DictionaryExportWindow, MergeShowsTheSelectionAndItsMessage) {
  Launch l;
  const fs::path other = l.dirs.Write("other/MORE.CAT", "ANIMALS\r\n\tBIRDS\r\n\t\tOWL (1)\r\n\t\tCAT (2)\r\nPLANTS\r\n\tFERN (1)\r\n");
  ASSERT_TRUE(l.Page().MergeBtn->isEnabled());
  l.form->SuggestDlg->show();  // a merge hides the suggested words, which it would make stale
  // The path the open question will return.
  l.ui.Queue(other);
  bool shown = test::OnModal<TSelectCatDlg>([&] { l.Page().MergeBtn->click(); },
                                           [](TSelectCatDlg& d) {
                                             EXPECT_EQ(d.Tree().Count(), 3u);  // ANIMALS, BIRDS, PLANTS
                                             // Unchecking PLANTS leaves out PLANTS and FERN. Of
                                             // the rest, BIRDS and OWL are added and CAT is
                                             // skipped as a duplicate, which gives the message's
                                             // 1, 1 and 1.
                                             d.Model()->setData(d.Model()->IndexOf(d.Tree().FindByPath("\\PLANTS")),
                                                                Qt::Unchecked, Qt::CheckStateRole);
                                             d.OkBtn->click();
                                           });
  EXPECT_TRUE(shown);
  EXPECT_FALSE(l.form->SuggestDlg->isVisible());
  EXPECT_EQ(l.ui.shown.back(), "info: 1 item(s) and 1 categorie(s) added.\r\n1 duplicated item(s) ignored.");
  EXPECT_EQ(test::ReadBytes(l.cat),
            "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\t\tDOG (1,5)\r\n\tBIRDS\r\n\t\tOWL (1)\r\n");
  // ANIMALS, PETS, CAT, DOG, BIRDS and OWL.
  EXPECT_EQ(l.form->Session().Tree.Count(), 6u);
  EXPECT_TRUE(l.form->Recount->isEnabled());

  // The categorization lock disables "Merge", not "To XML".
  l.form->Session().DictInfo.Locks.Inclusion = true;
  l.Page().LockComponents();
  EXPECT_FALSE(l.Page().MergeBtn->isEnabled());
  EXPECT_TRUE(l.Page().XmlBtn->isEnabled());
  l.form->Session().DictInfo.Locks.Inclusion = false;
  l.Page().LockComponents();
  EXPECT_TRUE(l.Page().MergeBtn->isEnabled());
}

TEST(DictionaryExportWindow, XmlButtonWritesTheTree) {
  Launch l;
  const fs::path out = l.dirs.root() / "data/TOPICS.XML";
  // The save question's answer; it is offered the dictionary's name with .XML.
  l.ui.Queue(out);
  l.Page().XmlBtn->click();
  EXPECT_EQ(l.ui.lastSaveChoice.initialName, "TOPICS.XML");
  EXPECT_EQ(test::ReadBytes(out),
            "<DATA>\r\n<CATEGORY level=\"0\" text=\"ANIMALS\">\r\n<CATEGORY level=\"1\" text=\"PETS\">\r\n"
            "<WORD text=\"CAT\" weight=\"1\"/>\r\n<WORD text=\"DOG\" weight=\"1.5\"/>\r\n</CATEGORY>\r\n"
            "</CATEGORY>\r\n</DATA>\r\n");
  // The progress gauge is hidden again once the write is done.
  EXPECT_FALSE(l.form->Gauge1->isVisible());
}

TEST(DictionaryExportWindow, ExportMenuOffersTheModel) {
  Launch l;
  l.form->Notebook->setCurrentIndex(kFrequenciesPage);  // counts
  FrequenciesPage& p = *l.form->FreqPage;
  EXPECT_EQ(ActionTexts(*p.ExportMenu), (Texts{"Export data matrix...", "Export categorization model..."}));
  EXPECT_TRUE(p.ExportMatrix->isEnabled());
  ASSERT_TRUE(p.ExportModel->isEnabled());
  // Given without an extension; the model file is read back with .wcat added.
  l.ui.Queue(l.dirs.root() / "data/TOPICS");
  p.ExportModel->trigger();
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadPackedList(l.dirs.root() / "data/TOPICS.wcat", lines));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "[Exclusion list]");
  EXPECT_EQ(lines.back(), "[End]");
  // CAT is named with ANIMALS, the first-level category, though the dictionary files it under
  // PETS; the options set Level=1.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CAT\tANIMALS\t1"), lines.end());
}

}  // namespace dictionary_export_window_test
}  // namespace lexi
