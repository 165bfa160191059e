// The drag-and-drop dictionary editor's logic without the window: the tree
// copy, the rows copied from a source grid, the "Dictionary file" rows, the
// pending assignments with their steps, undo and hint, OK against golden
// files (and when a write fails), the row sorts and the placement file.
#include "mainwin/DragDictEditor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace drag_dict_editor_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

std::vector<std::pair<int, std::string>> Shape(const std::vector<DragTreeItem>& items) {
  std::vector<std::pair<int, std::string>> out;
  for (const DragTreeItem& i : items) out.emplace_back(i.Level, i.Text);
  return out;
}

TEST(DragDictTree, LocksEntriesAndLevels) {
  // A category whose name starts with a space is a category like any other
  // (levels are TABs only); entries and rules go with what hangs below them.
  const Lines dict = {"A", "\tWORD (1)", "\t B", "\t\t@RULE X (1)", "C (1)", "D", "\tE"};
  using Shaped = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(Shape(DragTreeItems(dict, false, false, "T.CAT")),
            (Shaped{{1, "EXCLUSION LIST"}, {1, "<ROOT>"}, {2, "A"}, {3, " B"}, {2, "D"}, {3, "E"}}));
  EXPECT_EQ(Shape(DragTreeItems(dict, false, true, "T.CAT")),
            (Shaped{{1, "<ROOT>"}, {2, "A"}, {3, " B"}, {2, "D"}, {3, "E"}}));
  EXPECT_EQ(Shape(DragTreeItems(dict, true, false, "T.CAT")), (Shaped{{1, "EXCLUSION LIST"}}));
  EXPECT_TRUE(DragTreeItems(dict, true, true, "T.CAT").empty());
  // The kinds come from the place, not the text.
  const auto named = DragTreeItems({"EXCLUSION LIST", "<ROOT>"}, false, false, "T.CAT");
  ASSERT_EQ(named.size(), 4u);
  EXPECT_EQ(named[0].Kind, DragItemKind::ExclusionList);
  EXPECT_EQ(named[1].Kind, DragItemKind::Root);
  EXPECT_EQ(named[2].Kind, DragItemKind::Category);
  EXPECT_EQ(named[3].Kind, DragItemKind::Category);
  // A file that is no tree is refused with the tree's message.
  try {
    DragTreeItems({"A", "\t\tB"}, false, false, "BAD.CAT");
    FAIL() << "no error";
  } catch (const CategoryTreeError& e) {
    EXPECT_NE(std::string(e.what()).find("BAD.CAT"), std::string::npos) << e.what();
  }
}

TEST(DragDictTree, TargetsOfItems) {
  const struct {
    DragItemKind kind;
    const char* fullPath;
    const char* text;
  } cases[] = {
      {DragItemKind::Category, "<ROOT>\\A\\B", "A\\B"},
      {DragItemKind::Category, "<ROOT>\\A", "A"},
      {DragItemKind::Category, "<ROOT>\\EXCLUSION LIST", "EXCLUSION LIST"},
      {DragItemKind::Root, "<ROOT>", "<ROOT>"},
      {DragItemKind::ExclusionList, "EXCLUSION LIST", "EXCLUSION LIST"},
  };
  for (const auto& c : cases) {
    const DragTarget t = TargetOfItem(c.kind, c.fullPath);
    EXPECT_EQ(t.Text(), c.text) << c.fullPath;
    EXPECT_EQ(t.Kind, c.kind);
  }
}

Rows Unpacked(const PackedRows& rows) {
  Rows out;
  for (const PackedRow& r : rows) out.push_back(r.Cells());
  return out;
}

TEST(DragDictRows, PackedRowsKeepEveryCell) {
  const std::vector<Lines> cases = {{}, {""}, {"", ""}, {"A", "", "C"}, {"ONE WORD", "12.5%", ""}};
  for (const Lines& cells : cases) {
    const PackedRow row(cells);
    EXPECT_EQ(row.CellCount(), cells.size());
    EXPECT_EQ(row.Cells(), cells);
    EXPECT_EQ(row.Cell(cells.size()), "");
  }
}

TEST(DragDictRows, SourceRowsAreFiltered) {
  const Rows grid = {{"Word", "Freq"}, {"DOG", "3"}, {"ANIMALS", "2"}, {"   ", "1"}, {"", "1"}, {"CAT", "1"}};
  const TextGridSource source(grid);
  const auto names = CategoryNameSet(DragTreeItems({"ANIMALS", "\tBIRDS"}, false, false, "T.CAT"));
  // "<ROOT>" and the categories are names; "EXCLUSION LIST", the first
  // item, is not.
  EXPECT_EQ(names, (std::unordered_set<std::string>{"<ROOT>", "ANIMALS", "BIRDS"}));
  EXPECT_EQ(Unpacked(CopyGridRows(source, names)), (Rows{{"Word", "Freq"}, {"DOG", "3"}, {"CAT", "1"}}));
  // Only the header row: two rows still.
  const Rows header = {{"Word", "Freq", "%"}};
  EXPECT_EQ(Unpacked(CopyGridRows(TextGridSource(header), names)), (Rows{{"Word", "Freq", "%"}, {"", "", ""}}));
}

TEST(DragDictRows, DictionaryFileRows) {
  Lines deep;
  std::string tabs;
  for (int level = 1; level <= 12; ++level) {
    deep.push_back(tabs + "L" + std::to_string(level));
    tabs += '\t';
  }
  deep.push_back(tabs + "DEEP (1)");
  const struct {
    Lines lines;
    Rows rows;
  } cases[] = {
      {{"A", "\tB", "\t\tWORD (1)", "\tNEAR (2)", "TOP (1)", "C", "\tX(3)"},
       {{"Word", "Path"},
        {"WORD", " \\ A \\ B"},
        {"NEAR", " \\ A"},
        {"TOP", ""},
        {"", " \\ C"}}},  // the character before "(" goes, as the file's format has a space there
      {deep,
       {{"Word", "Path"},
        {"DEEP", " \\ L1 \\ L2 \\ L3 \\ L4 \\ L5 \\ L6 \\ L7 \\ L8 \\ L9 \\ L10"}}},
      {{}, {{"Word", "Path"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(DictionaryFileRows(c.lines), c.rows);
}

TEST(DragDictRows, SortOrders) {
  PackedRows rows;
  for (const Lines& r : Rows{{"b", "10%"}, {"A", "9%"}, {"c", "x"}, {"a", "-1.5"}}) rows.emplace_back(r);
  EXPECT_EQ(SortedRowOrder(rows, 0, true, true), (std::vector<size_t>{3, 1, 0, 2}));
  EXPECT_EQ(SortedRowOrder(rows, 0, true, false), (std::vector<size_t>{2, 0, 1, 3}));
  EXPECT_EQ(SortedRowOrder(rows, 1, false, true), (std::vector<size_t>{2, 3, 1, 0}));
  EXPECT_EQ(SortedRowOrder(rows, 1, false, false), (std::vector<size_t>{2, 0, 1, 3}));
}

DragTarget Category(const char* path) { return DragTarget{DragItemKind::Category, path}; }

TEST(PendingAssignments, MovesUndoAndHints) {
  PendingAssignments p;
  EXPECT_EQ(p.UndoHint(), "Undo");
  // Rows come from the last selected one up.
  p.Move(Category("A\\B"), {{"DOG", "3"}, {"CAT", "2"}});
  EXPECT_EQ(p.UndoHint(), "Undo DOG CAT -> A\\B");
  p.Move(DragTarget{DragItemKind::ExclusionList, ""}, {{"OWL", "1"}, {"EMU", "4"}});
  const Lines texts = {"1\tA\\B\tDOG\t3", "1\tA\\B\tCAT\t2", "2\tEXCLUSION LIST\tOWL\t1",
                       "2\tEXCLUSION LIST\tEMU\t4"};
  Lines got;
  for (const PendingLine& l : p.Lines()) got.push_back(l.Text());
  EXPECT_EQ(got, texts);
  EXPECT_EQ(p.UndoHint(), "Undo OWL EMU -> EXCLUSION LIST");
  // Undo brings the second move's rows back, from the list's end: EMU
  // first, then OWL, so they return in the grid's order.
  EXPECT_EQ(p.Undo(), (Rows{{"EMU", "4"}, {"OWL", "1"}}));
  EXPECT_EQ(p.MoveStep(), 1);
  EXPECT_EQ(p.UndoHint(), "Undo DOG CAT -> A\\B");
  EXPECT_EQ(p.Undo(), (Rows{{"CAT", "2"}, {"DOG", "3"}}));
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.UndoHint(), "Undo");
}

TEST(PendingAssignments, ActivationBetweenMovesKeepsUndoWorking) {
  PendingAssignments p;
  p.Move(Category("A"), {{"DOG"}});
  p.Activate();  // another window was used, then this one again
  EXPECT_EQ(p.MoveStep(), 1);
  EXPECT_EQ(p.UndoHint(), "Undo DOG -> A");
  p.Move(DragTarget{DragItemKind::Root, ""}, {{"CAT"}});
  EXPECT_EQ(p.Lines().back().Text(), "2\t<ROOT>\tCAT");
  EXPECT_EQ(p.Undo(), (Rows{{"CAT"}}));
  EXPECT_EQ(p.Lines().size(), 1u);
  p.Clear();
  p.Activate();
  EXPECT_EQ(p.MoveStep(), 0);
  EXPECT_EQ(QuitQuestion(3), "Are you sure you want to quit and lose all 3 assignments?");
}

// The fixture dictionary and exclusion list opened in a session.
struct Dictionary {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  MainSession s{{}, dirs.folders, ui, dm};
  CategoryTreeEditor editor{s};
  fs::path cat, exc;

  Dictionary() {
    cat = dirs.Write("dict/PETS.CAT", test::ReadBytes(test::Fixture("dragdict/PETS.CAT")));
    exc = dirs.Write("dict/PETS.EXC", test::ReadBytes(test::Fixture("dragdict/PETS.EXC")));
    s.Options.ChangeL = cat.string();
    s.Options.ExclusionL = exc.string();
    s.WordAdding.Weight = "2";
    LoadCategoryTree(s.Tree, cat);
  }
};

// The moves of the golden files (see tests/fixtures/dragdict/README.md).
void GoldenMoves(PendingAssignments& p) {
  p.Move(DragTarget{DragItemKind::Root, ""}, {{"NEW WORD", "5"}});
  p.Move(DragTarget{DragItemKind::ExclusionList, ""}, {{"WOLF", "1"}, {"THE", "9"}});
  p.Move(Category("ANIMALS\\BIRDS"), {{"CANARY", "2"}});
  // The top-level category that is named like the exclusion list.
  p.Move(Category("EXCLUSION LIST"), {{"LION", "1"}});
  // ELK twice in one OK is listed once.
  p.Move(DragTarget{DragItemKind::ExclusionList, ""}, {{"ELK", "1"}, {"ELK", "3"}});
  // The top-level category named like the root item.
  p.Move(Category("<ROOT>"), {{"HAMSTER", "1"}});
}

TEST(PendingAssignmentsOk, WritesTheGoldenFiles) {
  Dictionary d;
  PendingAssignments p;
  GoldenMoves(p);
  const ApplyResult r = ApplyPendingAssignments(p, d.s, d.editor);
  EXPECT_TRUE(r.AllApplied);
  EXPECT_TRUE(p.Empty());
  EXPECT_TRUE(d.s.State.RecountNeeded);
  EXPECT_EQ(test::ReadBytes(d.cat), test::ReadBytes(test::Fixture("dragdict/PETS_OK.CAT")));
  EXPECT_EQ(test::ReadBytes(d.exc), test::ReadBytes(test::Fixture("dragdict/PETS_OK.EXC")));
  ASSERT_TRUE(r.ExclusionLines);
  EXPECT_EQ(*r.ExclusionLines, (Lines{"DOG", "ELK", "THE", "WOLF"}));
  EXPECT_EQ(d.s.Tree.Lines(), ReadTextLines(d.cat));
  EXPECT_TRUE(d.ui.shown.empty()) << d.ui.shown.front();
}

TEST(PendingAssignmentsOk, ABatchPlacesEntriesAsSingleAddsDo) {
  // The same requests once through the batch and once one by one.
  const std::vector<CategoryTreeEditor::InclusionRequest> requests = {
      {"ZED", "ANIMALS"}, {"ANT", "ANIMALS"}, {"KIWI", "ANIMALS\\BIRDS"}, {"ANT", "ANIMALS"}, {"TOP", ""},
      {"MOLE", "PLACES"}, {"AARDVARK", "ANIMALS"}};
  Dictionary batch, single;
  std::vector<bool> settled;
  ASSERT_TRUE(batch.editor.AddInclusionWordList(requests, settled));
  EXPECT_EQ(settled, std::vector<bool>(requests.size(), true));
  // The second ANT is refused both ways, with overlaps off.
  for (const auto& r : requests) single.editor.AddInclusionWord(r.Entry, r.CategoryPath);
  EXPECT_EQ(test::ReadBytes(batch.cat), test::ReadBytes(single.cat));
  EXPECT_EQ(batch.ui.shown, single.ui.shown);
  EXPECT_EQ(batch.ui.shown, std::vector<std::string>{"info: Word : ANT already exists"});
}

TEST(PendingAssignmentsOk, AFailingWriteKeepsWhatWasNotApplied) {
  Dictionary d;
  PendingAssignments p;
  GoldenMoves(p);
  p.Move(Category("ANIMALS\\GONE"), {{"GHOST", "1"}, {"SPOOK", "1"}});
  // The dictionary cannot be written: its lines stay, the exclusion list's
  // are done; the category that no longer exists keeps its line too.
  ASSERT_EQ(chmod(d.cat.c_str(), 0444), 0);
  const std::string before = test::ReadBytes(d.cat);
  const ApplyResult r = ApplyPendingAssignments(p, d.s, d.editor);
  EXPECT_FALSE(r.AllApplied);
  EXPECT_TRUE(d.s.State.RecountNeeded);
  EXPECT_EQ(test::ReadBytes(d.cat), before);
  EXPECT_EQ(test::ReadBytes(d.exc), test::ReadBytes(test::Fixture("dragdict/PETS_OK.EXC")));
  Lines left;
  for (const PendingLine& l : p.Lines()) left.push_back(l.Text());
  EXPECT_EQ(left, (Lines{"1\t<ROOT>\tNEW WORD\t5", "3\tANIMALS\\BIRDS\tCANARY\t2", "4\tEXCLUSION LIST\tLION\t1",
                         "6\t<ROOT>\tHAMSTER\t1", "7\tANIMALS\\GONE\tGHOST\t1", "7\tANIMALS\\GONE\tSPOOK\t1"}));
  // The missing category is reported once for its two lines.
  EXPECT_EQ(std::count(d.ui.shown.begin(), d.ui.shown.end(), "info: Category \\ANIMALS\\GONE not found"), 1);
  EXPECT_TRUE(d.ui.Saw("error: "));
  // Writable again: the next OK applies each remaining line once; the one
  // without a category still waits.
  ASSERT_EQ(chmod(d.cat.c_str(), 0644), 0);
  ApplyPendingAssignments(p, d.s, d.editor);
  ASSERT_EQ(p.Count(), 2u);
  EXPECT_EQ(test::ReadBytes(d.cat), test::ReadBytes(test::Fixture("dragdict/PETS_OK.CAT")));
  // The exclusion list cannot be read: its lines stay.
  PendingAssignments q;
  q.Move(DragTarget{DragItemKind::ExclusionList, ""}, {{"YAK"}});
  fs::remove(d.exc);
  fs::create_directory(d.exc);
  EXPECT_FALSE(ApplyPendingAssignments(q, d.s, d.editor).AllApplied);
  EXPECT_EQ(q.Count(), 1u);
}

TEST(PendingAssignmentsOk, AnEntryTooDeepLeavesTheTreeAsItWas) {
  Dictionary d;
  // A category on the deepest level the tree holds: its entry cannot go in.
  Lines deep;
  std::string path;
  for (size_t level = 0; level <= static_cast<size_t>(kMaxTreeDepth); ++level) {
    deep.push_back(std::string(level, '\t') + "L" + std::to_string(level));
    path += (level ? "\\L" : "L") + std::to_string(level);
  }
  d.s.Tree.SetLines(deep, d.cat.string());
  const std::string before = test::ReadBytes(d.cat);
  std::vector<bool> settled;
  EXPECT_FALSE(d.editor.AddInclusionWordList({{"TOP", ""}, {"DEEPER", path}}, settled));
  EXPECT_EQ(settled, (std::vector<bool>{false, false}));
  EXPECT_EQ(d.s.Tree.Lines(), deep);
  EXPECT_EQ(test::ReadBytes(d.cat), before);
  EXPECT_TRUE(d.ui.Saw("error: The category tree cannot be more than 255 levels deep.")) << d.ui.shown.size();
}

TEST(FormPlacementFile, KeepsPlacementAndRefusesJunk) {
  test::TestFolders dirs;
  const fs::path file = dirs.root() / "settings" / std::string(kPlacementFileName);
  dirs.Write("settings/Lexitune.CFG", "; kept\r\n[Other]\r\nX=1\r\n");
  ASSERT_TRUE(SaveFormPlacement(file, "DragDictDlg", FormPlacement{2, 10, 20, 300, 200}));
  const auto p = LoadFormPlacement(file, "dragdictdlg");
  ASSERT_TRUE(p);
  EXPECT_EQ((std::vector<int>{p->State, p->Left, p->Top, p->Width, p->Height}), (std::vector<int>{2, 10, 20, 300, 200}));
  EXPECT_NE(test::ReadBytes(file).find("; kept\r\n[Other]\r\nX=1\r\n"), std::string::npos);
  const char* junk[] = {"", "[DragDictDlg]\r\nLeft=1\r\nTop=1\r\nWidth=0\r\nHeight=5\r\n",
                        "[DragDictDlg]\r\nLeft=x\r\nTop=1\r\nWidth=5\r\nHeight=5\r\n"};
  for (const char* text : junk) {
    dirs.Write("settings/Lexitune.CFG", text);
    EXPECT_FALSE(LoadFormPlacement(file, "DragDictDlg")) << text;
  }
  EXPECT_FALSE(LoadFormPlacement(dirs.root() / "missing.CFG", "DragDictDlg"));
}

}  // namespace drag_dict_editor_test
}  // namespace lexi
