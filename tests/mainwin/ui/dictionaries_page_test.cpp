// The dictionary page offscreen: the path edits' checks, opening, creating
// and restoring both dictionaries, bad files, the level limit, the
// maximised viewer, the locks of the information dialog, the tree view's
// expanded states and the dictionary-building program.
#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/CompiledDictionary.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/DictInfoDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictionaries_page_test {

namespace fs = std::filesystem;

constexpr const char* kTopics = "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\t\tDOG (1)\r\n";

// A data file of three cases, an exclusion list and a dictionary, both
// opened at the first activation.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;
  std::unique_ptr<TForm1> form;

  Launch() {
    data = dirs.WriteTextTable("data/DOCS.DBF", {"the cat sat", "the dog ran", "a cat ran"});
    dirs.Write("data/TOPICS.CAT", kTopics);
    dirs.Write("data/WORDS.EXC", "THE\r\nA\r\n");
    dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nCategory List=" + Path("data/TOPICS.CAT") +
                                    "\r\nCategorize=1\r\nExclusion List=" + Path("data/WORDS.EXC") +
                                    "\r\nExclusion=1\r\nLevel=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    ui.shown.clear();
  }

  std::string Path(const char* relative) const { return (dirs.root() / relative).string(); }
  DictionariesPage& Page() { return *form->DictPage; }
  MainSession& Session() { return form->Session(); }
};

std::string Bytes(const fs::path& file) { return test::ReadBytes(file); }

TEST(DictionariesPage, TypedDictionaryPathsAreCheckedWhenTheEditIsLeft) {
  Launch l;
  DictionariesPage& d = l.Page();
  const QString old = d.ChangeL->text();
  ASSERT_EQ(old.toStdString(), l.Path("data/TOPICS.CAT"));

  // No extension: ".CAT" is added and creating it is asked; No puts the
  // old path back and the focus into the edit.
  d.ChangeLEnter();
  d.ChangeL->setText(QString::fromStdString(l.Path("data/NEWDICT")));
  l.ui.Queue(false);
  d.ChangeLExit();
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"ask: Do you want to create a new categorization dictionary?"});
  EXPECT_EQ(d.ChangeL->text(), old);
  EXPECT_EQ(l.Session().Options.ChangeL, old.toStdString());
  EXPECT_FALSE(fs::exists(l.Path("data/NEWDICT.CAT")));
  QCoreApplication::processEvents();
  EXPECT_EQ(l.form->focusWidget(), d.ChangeL);
  EXPECT_EQ(l.Session().Tree.Count(), 4u);

  // Another extension: an error, the focus back, nothing else.
  l.ui.shown.clear();
  d.ChangeLEnter();
  d.ChangeL->setText("x.txt");
  d.ChangeLExit();
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"error: Invalid Extension - (.CAT)"});
  EXPECT_EQ(l.Session().Options.ChangeL, old.toStdString());

  // The exclusion edit: only a modified text is checked.
  l.ui.shown.clear();
  d.ExclusionL->setText("words.cat");
  d.ExclusionLExit();
  EXPECT_TRUE(l.ui.shown.empty());
  d.ExclusionL->setModified(true);
  d.ExclusionLExit();
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"error: Invalid Extension - (.EXC)"});
}

TEST(DictionariesPage, BadFilesLeaveTheListsAndBackupsAsTheyWere) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  const std::string xcBefore = Bytes(l.Path("data/WORDS.~XC"));
  const std::string atBefore = Bytes(l.Path("data/TOPICS.~AT"));
  ASSERT_EQ(xcBefore, "THE\r\nA\r\n");
  ASSERT_EQ(atBefore, kTopics);

  // An exclusion list that exists but cannot be read (a folder).
  fs::create_directories(l.Path("data/BAD.EXC"));
  l.ui.Queue(fs::path(l.Path("data/BAD.EXC")));
  d.OpenExclusionL->click();
  ASSERT_EQ(l.ui.shown.size(), 2u);
  EXPECT_EQ(l.ui.shown[1], "error: Cannot read the exclusion list " + l.Path("data/BAD.EXC") + ".");
  EXPECT_EQ(d.EListBox->count(), 2);
  EXPECT_EQ(s.ExclusionWords, (std::vector<std::string>{"THE", "A"}));
  EXPECT_EQ(s.Options.ExclusionL, l.Path("data/WORDS.EXC"));
  EXPECT_EQ(Bytes(l.Path("data/WORDS.~XC")), xcBefore);

  // A dictionary with a jump of two levels.
  l.ui.shown.clear();
  l.dirs.Write("data/JUMP.CAT", "A\r\n\t\tB (1)\r\n");
  l.ui.Queue(fs::path(l.Path("data/JUMP.CAT")));
  d.OpenInclusionL->click();
  ASSERT_EQ(l.ui.shown.size(), 2u);
  EXPECT_NE(l.ui.shown[1].find("error: Line 2 of " + l.Path("data/JUMP.CAT")), std::string::npos) << l.ui.shown[1];
  EXPECT_TRUE(s.Tree.Empty());
  EXPECT_EQ(l.form->findChild<CategoryTreeModel*>()->rowCount(), 0);
  EXPECT_FALSE(d.SubstitutionActive->isChecked());
  EXPECT_FALSE(fs::exists(l.Path("data/JUMP.~AT")));
  EXPECT_EQ(Bytes(l.Path("data/TOPICS.~AT")), atBefore);
  EXPECT_EQ(Bytes(l.Path("data/JUMP.CAT")), "A\r\n\t\tB (1)\r\n");
}

TEST(DictionariesPage, UndoRestoresTheDictionaryOfTheOpening) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  // Opened with LF line ends; the backup holds the tree as saved.
  l.dirs.Write("data/FOOD.CAT", "FOOD\n\tBREAD (1)\n");
  l.ui.Queue(fs::path(l.Path("data/FOOD.CAT")));
  d.OpenInclusionL->click();
  ASSERT_EQ(s.Tree.Count(), 2u);
  EXPECT_EQ(d.ChangeL->text().toStdString(), l.Path("data/FOOD.CAT"));
  EXPECT_EQ(l.dm.NormsInitialDir, fs::path(l.Path("data")));
  const std::string backup = Bytes(l.Path("data/FOOD.~AT"));
  EXPECT_EQ(backup, "FOOD\r\n\tBREAD (1)\r\n");

  // The file changes; Undo answered No keeps it, Yes restores the backup.
  s.Tree.AddChild(s.Tree.Top(0), "MILK (1)");
  ASSERT_TRUE(d.Commands().SaveTreeAndSetLevelLimit());
  const std::string changed = Bytes(l.Path("data/FOOD.CAT"));
  l.ui.Queue(false);
  d.SpeedButton2->click();
  EXPECT_EQ(Bytes(l.Path("data/FOOD.CAT")), changed);
  l.ui.Queue(true);
  d.SpeedButton2->click();
  EXPECT_EQ(Bytes(l.Path("data/FOOD.CAT")), backup);
  EXPECT_EQ(s.Tree.Count(), 2u);
  EXPECT_EQ(Bytes(l.Path("data/FOOD.~AT")), backup);
  EXPECT_TRUE(s.CategoryChoiceReload);

  // A damaged backup is refused and the file stays.
  l.ui.shown.clear();
  l.dirs.Write("data/FOOD.~AT", "\tBAD\r\n");
  l.ui.Queue(true);
  d.SpeedButton2->click();
  ASSERT_EQ(l.ui.shown.size(), 2u);
  EXPECT_NE(l.ui.shown[1].find("error: Line 1 of"), std::string::npos) << l.ui.shown[1];
  EXPECT_EQ(Bytes(l.Path("data/FOOD.CAT")), backup);

  // No backup at all.
  l.ui.shown.clear();
  fs::remove(l.Path("data/FOOD.~AT"));
  d.SpeedButton2->click();
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"info: Backup file not found!"});

  // The exclusion list: Yes puts the backup over the list and the list box.
  l.ui.shown.clear();
  l.dirs.Write("data/WORDS.EXC", "OTHER\r\n");
  l.ui.Queue(true);
  d.SpeedButton1->click();
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"ask: Are you sure you want to cancel all changes to the exclusion list?"});
  EXPECT_EQ(Bytes(l.Path("data/WORDS.EXC")), "THE\r\nA\r\n");
  EXPECT_EQ(d.EListBox->count(), 2);
}

// After every load of the dictionary (the first activation, "Browse",
// undo) its first item is the current one and "E&dit" acts on it.
TEST(DictionariesPage, AfterEachLoadTheFirstItemIsCurrentAndEditEnabled) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  const auto firstIsCurrent = [&](const char* when, const std::string& first) {
    SCOPED_TRACE(when);
    ASSERT_GT(s.Tree.Count(), 0u);
    const QModelIndex current = d.ListBox->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(d.TreeModel()->ItemOf(current), s.Tree.First());
    EXPECT_EQ(s.Tree.Selected(), s.Tree.First());
    EXPECT_EQ(s.Tree.First()->Text(), first);
    EXPECT_TRUE(d.EditDictBtn->isEnabled());
  };
  d.DictNotebook->setCurrentIndex(kCategorizationPage);
  firstIsCurrent("start", "ANIMALS");

  l.dirs.Write("data/FOOD.CAT", "FOOD\r\n\tBREAD (1)\r\n");
  d.ListBox->setCurrentIndex(QModelIndex());
  l.ui.Queue(fs::path(l.Path("data/FOOD.CAT")));
  d.OpenInclusionL->click();
  firstIsCurrent("browse", "FOOD");

  s.Tree.AddChild(s.Tree.Top(0), "MILK (1)");
  ASSERT_TRUE(d.Commands().SaveTreeAndSetLevelLimit());
  d.ListBox->setCurrentIndex(QModelIndex());
  l.ui.Queue(true);
  d.SpeedButton2->click();
  ASSERT_EQ(s.Tree.Count(), 2u);
  firstIsCurrent("undo", "FOOD");
}

TEST(DictionariesPage, NewDictionaryWithoutTheKeywordsEmptiesEverything) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  CompiledDictionary& c = s.State.Dictionary;
  c.InclusionList.Add("CAT");
  c.CategoryNames.Add("CAT");
  c.RuleList.push_back(RuleInfo{});
  l.ui.Queue(fs::path(l.Path("data/EMPTY")));
  l.ui.Queue(false);
  d.NewInclusion->click();
  EXPECT_EQ(l.ui.shown, (std::vector<std::string>{"save: ", "ask: Do you want to keep the current keywords?"}));
  EXPECT_EQ(s.Options.ChangeL, l.Path("data/EMPTY.cat"));
  EXPECT_EQ(d.ChangeL->text().toStdString(), l.Path("data/EMPTY.cat"));
  EXPECT_TRUE(s.Tree.Empty());
  EXPECT_EQ(c.InclusionList.Count(), 0);
  EXPECT_EQ(c.CategoryNames.Count(), 0);
  EXPECT_TRUE(c.RuleList.empty());
  ASSERT_TRUE(fs::exists(l.Path("data/EMPTY.cat")));
  EXPECT_EQ(fs::file_size(l.Path("data/EMPTY.cat")), 0u);
  EXPECT_EQ(d.IncludeLevel->maximum(), 1);

  // A new exclusion list without the words: empty, with its backup.
  l.ui.shown.clear();
  l.ui.Queue(fs::path(l.Path("data/NONE.txt")));
  l.ui.Queue(false);
  d.NewExlcusion->click();
  EXPECT_EQ(s.Options.ExclusionL, l.Path("data/NONE.exc"));
  EXPECT_EQ(d.EListBox->count(), 0);
  EXPECT_EQ(Bytes(l.Path("data/NONE.exc")), "");
  EXPECT_EQ(Bytes(l.Path("data/NONE.~XC")), "");
}

TEST(DictionariesPage, ADeeperDictionaryRaisesTheLevelLimit) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  ASSERT_EQ(d.IncludeLevel->maximum(), 3);  // two TABs at most
  CategoryItem* pets = s.Tree.Top(0)->Child(0);
  CategoryItem* kinds = s.Tree.AddChild(pets, "KINDS");
  s.Tree.AddChild(kinds, "HAMSTER (1)");
  ASSERT_TRUE(d.Commands().SaveTreeAndSetLevelLimit());
  EXPECT_EQ(d.IncludeLevel->maximum(), 4);
  EXPECT_EQ(s.Options.IncludeLevelMax, 4);
  EXPECT_EQ(ReadTextLines(l.Path("data/TOPICS.CAT")).back(), "\t\t\tHAMSTER (1)");
  // A shallower tree lowers the level with the limit.
  d.IncludeLevel->setValue(4);
  s.Tree.Remove(kinds);
  ASSERT_TRUE(d.Commands().SaveTreeAndSetLevelLimit());
  EXPECT_EQ(d.IncludeLevel->maximum(), 3);
  EXPECT_EQ(d.IncludeLevel->value(), 3);
  EXPECT_EQ(s.Options.IncludeLevel, 3);
}

TEST(DictionariesPage, AMaximisedViewerIsRestoredOnReturn) {
  Launch l;
  DictionariesPage& d = l.Page();
  QWidget* bottom = l.form->findChild<QWidget*>("BottomPanel");
  const int normalHeight = d.ViewerGroup->height();
  d.MaxButton->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(d.DictionariesGroup->isHidden());
  EXPECT_TRUE(bottom->isHidden());
  EXPECT_TRUE(d.MaxButton->isHidden());
  EXPECT_FALSE(d.ReduceButton->isHidden());
  EXPECT_GT(d.ViewerGroup->height(), normalHeight);

  l.form->Notebook->setCurrentIndex(kOptionsPage);
  EXPECT_FALSE(bottom->isHidden());
  l.form->Notebook->setCurrentIndex(kDictionariesPage);
  QCoreApplication::processEvents();
  EXPECT_FALSE(d.ViewerMaximised());
  EXPECT_FALSE(d.DictionariesGroup->isHidden());
  EXPECT_FALSE(bottom->isHidden());
  EXPECT_FALSE(d.MaxButton->isHidden());
  EXPECT_TRUE(d.ReduceButton->isHidden());
  EXPECT_EQ(d.ViewerGroup->height(), normalHeight);
}

TEST(DictionariesPage, LockBoxesDisableTheirControlsAgainAfterAReload) {
  Launch l;
  DictionariesPage& d = l.Page();
  OptionsPage& o = *l.form->OptPage;
  const std::vector<QWidget*> locked = {d.StemmingActive, d.StemmingList, d.ExclusionActive, d.ExclusionL,
                                        d.OpenExclusionL, d.IncludeLevel, d.CatOnly, d.Overlap,
                                        o.ProcessNumeric, o.ValidChar2, o.CaseSensitive, o.ExcludeCName};
  for (QWidget* w : locked) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(d.SuggestBtn->isEnabled());

  // "&Options": every lock box ticked, the dialog closed.
  bool opened = false;
  QTimer::singleShot(0, [&] {
    DictInfoDialog* dialog = d.DictInfo();
    opened = dialog->isVisible() && dialog->Notebook->currentIndex() == 0;
    for (QCheckBox* box : {dialog->StemmingCB, dialog->ExclusionListCB, dialog->IncludeLevelCB, dialog->OverlapCB,
                           dialog->CategoryOnlyCB, dialog->ExcludeWordCB, dialog->ProcessNumericCB,
                           dialog->ValidCharCB, dialog->CaseSensitiveCB, dialog->InclusionCB})
      box->setChecked(true);
    dialog->accept();
  });
  d.DescribeBtn->click();
  EXPECT_TRUE(opened);
  auto check = [&] {
    for (QWidget* w : locked) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(d.SuggestBtn->isEnabled());  // no changes to the dictionary
    EXPECT_FALSE(d.DragDrop->isChecked());
  };
  check();
  const std::string nfo = Bytes(l.Path("data/TOPICS.NFO"));
  EXPECT_NE(nfo.find("Case sensitive=1"), std::string::npos) << nfo;

  // Every lock off in memory, then the information file read again.
  l.Session().DictInfo.Locks = {};
  d.LockComponents();
  for (QWidget* w : locked) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  d.Commands().LoadDictionaryInformation();
  check();
}

TEST(DictionariesPage, TheViewShowsTheTreesOwnStates) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  auto* model = l.form->findChild<CategoryTreeModel*>();
  const QModelIndex animals = model->index(0, 0);
  const QModelIndex pets = model->index(0, 0, animals);
  EXPECT_EQ(model->data(animals, Qt::DisplayRole).toString(), "ANIMALS");
  EXPECT_FALSE(model->data(animals, Qt::CheckStateRole).isValid());  // "Select items" unticked

  // Expanding in the view sets the tree's flag; the tree's own change
  // shows in the view.
  d.ListBox->expand(animals);
  EXPECT_TRUE(s.Tree.Top(0)->Expanded());
  s.Tree.SetExpanded(s.Tree.Top(0)->Child(0), true);
  EXPECT_TRUE(d.ListBox->isExpanded(pets));
  d.ListBox->collapse(pets);
  EXPECT_FALSE(s.Tree.Top(0)->Child(0)->Expanded());
  d.ListBox->expand(pets);

  // "As shown": the displayed entries count under themselves.
  d.AsShown->setCurrentIndex(1);
  s.CountWords();
  const FastStringList& keywords = s.State.KeywordFreqList;
  EXPECT_GE(keywords.IndexOf("CAT"), 0);
  EXPECT_GE(keywords.IndexOf("DOG"), 0);
  EXPECT_LT(keywords.IndexOf("PETS"), 0);

  // Check boxes with "Select items": the view writes the tree's flag.
  d.CanSelect->click();
  EXPECT_EQ(model->data(pets, Qt::CheckStateRole).toInt(), Qt::Checked);
  s.State.RecountNeeded = false;
  ASSERT_TRUE(model->setData(pets, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(s.Tree.Top(0)->Child(0)->Checked());
  EXPECT_TRUE(s.State.RecountNeeded);

  // Unticking a category unticks its branch.
  EXPECT_FALSE(s.Tree.Top(0)->Child(0)->Child(0)->Checked());
  EXPECT_FALSE(s.Tree.Top(0)->Child(0)->Child(1)->Checked());
  EXPECT_TRUE(s.Tree.Top(0)->Checked());

  // The tree's editing commands follow the viewer's states; those of later
  // windows stay disabled; the add menu's commands are there.
  EXPECT_TRUE(d.Viewer().AddEnabled && d.Viewer().SortEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{d.AddBtn, d.RemoveBtn, d.SortBtn, d.XmlBtn, d.MergeBtn})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(d.PrintBtn->isEnabled());
  // "&Basic..." (the suggested words) is on.
  EXPECT_TRUE(d.Basic1->isEnabled());
  for (QAction* a : {d.Words1, d.Categories1, d.RuleEdBtn})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

  // Pictures: an open category, an entry, an unbreakable category.
  auto image = [&](const QModelIndex& i) { return model->data(i, Qt::DecorationRole).value<QIcon>().cacheKey(); };
  const auto& images = CategoryTreeModel::Images();
  EXPECT_EQ(image(animals), images[kOpenCategoryImage].cacheKey());
  EXPECT_EQ(image(model->index(0, 0, pets)), images[kEntryImage].cacheKey());
  s.DictInfo.SetCategoryLocked("\\ANIMALS", true);
  EXPECT_EQ(image(animals), images[kLockedCategoryImage].cacheKey());

  // A picture of the page for review.
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path file = shots / "dictionaries_page_tree.png";
  QCoreApplication::processEvents();
  ASSERT_TRUE(l.form->grab().save(QString::fromStdString(file.string())));
  EXPECT_GT(fs::file_size(file), 1000u);
}

TEST(DictionariesPage, TheDictionaryBuildingProgramRunsOnTheDictionary) {
  Launch l;
  DictionariesPage& d = l.Page();
  MainSession& s = l.Session();
  const fs::path program = l.dirs.folders.programFolder;

  // Missing: the error, and the tree stays.
  d.Advanced1Click();
  ASSERT_EQ(l.ui.shown.size(), 1u);
  EXPECT_NE(l.ui.shown[0].find("error: The dictionary-building program Glossmill was not found"), std::string::npos);
  EXPECT_EQ(s.Tree.Count(), 4u);

  // A file of that name that cannot start.
  l.ui.shown.clear();
  l.dirs.Write("program/GLOSSMILL.EXE", "not a program");
  fs::permissions(program / "GLOSSMILL.EXE", fs::perms::owner_all);
  d.Advanced1Click();
  ASSERT_EQ(l.ui.shown.size(), 1u);
  EXPECT_NE(l.ui.shown[0].find("could not be started"), std::string::npos) << l.ui.shown[0];
  EXPECT_EQ(s.Tree.Count(), 4u);
  fs::remove(program / "GLOSSMILL.EXE");

  // The stand-in appends a category, which the tree shows after the run.
  l.ui.shown.clear();
  fs::copy_file(LEXI_DICTIONARY_BUILDER, program / "glossmill");
  d.Advanced1Click();
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown[0];
  ASSERT_EQ(s.Tree.TopCount(), 2u);
  EXPECT_EQ(s.Tree.Top(1)->Text(), "BUILT");
  EXPECT_EQ(l.form->findChild<CategoryTreeModel*>()->rowCount(), 2);

  // "&Advanced..." is offered when the program can start and the lexical
  // database exists; otherwise it is disabled and its tip says why.
  const auto offered = [&](const char* why) {
    d.SuggestBtnClick();
    d.SuggestMenu->hide();
    EXPECT_EQ(d.Advanced1->isEnabled(), why == nullptr) << (why ? why : "");
    EXPECT_EQ(d.Commands().AdvancedAvailable(), why == nullptr);
    if (why)
      EXPECT_TRUE(d.Advanced1->toolTip().contains(why)) << d.Advanced1->toolTip().toStdString();
    else
      EXPECT_FALSE(d.Advanced1->toolTip().contains("is not")) << d.Advanced1->toolTip().toStdString();
  };
  offered("The lexical database proof/diru16.wwd is not in the folder");
  l.dirs.Write("program/PROOF/DIRU16.WWD", "x");
  offered(nullptr);
  fs::permissions(program / "glossmill", fs::perms::owner_read | fs::perms::owner_write);
  offered("glossmill is not executable.");
  fs::remove(program / "glossmill");
  offered("The dictionary-building program Glossmill is not installed in the folder");
}

}  // namespace dictionaries_page_test
}  // namespace lexi
