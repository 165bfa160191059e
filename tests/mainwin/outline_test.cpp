// The outline control's items: loading and its errors, saving, numbering
// against the Lines view, paths, check boxes, expansion and the current item.
#include <gtest/gtest.h>

#include "mainwin/Outline.h"
#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace outline_test {

// "level:text" of every item by number.
std::vector<std::string> Items(TOutlineCPlus& o) {
  std::vector<std::string> items;
  // Items are numbered from 1 to GetItemCount(), and each node's Index() must match the number it
  // was fetched by.
  for (int i = 1; i <= o.GetItemCount(); ++i) {
    TOutlineNodePlus* n = o.GetItem(i);
    EXPECT_EQ(n->Index(), i);
    items.push_back(std::to_string(n->Level()) + ":" + n->Text());
  }
  return items;
}

// Returns the message of an EOutlineError thrown by f, or an empty string when f returns normally;
// any other exception passes through to the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EOutlineError& e) {
    return e.what();
  }
  return "";
}

TEST(Outline, LoadingLineEndsIndentationAndErrors) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string data;
    V items;
    const char* error;
  };
  // A line of 4,097 bytes is refused, while one of 4,095 bytes still loads, as the last two cases
  // show.
  const std::string longLine(4097, 'x');
  // A failed load keeps the items read before the bad line; for example, the jump of two levels
  // leaves A and B. A Ctrl-Z byte stops reading, and an empty line still makes an item.
  const Case cases[] = {
      {"CRLF", "A\r\n\tB\r\n\t\tC\r\nD\r\n", {"1:A", "2:B", "3:C", "1:D"}, ""},
      {"LF only", "A\n\tB\n\t\tC\nD\n", {"1:A", "2:B", "3:C", "1:D"}, ""},
      {"CR only", "A\r\tB\r\t\tC\rD", {"1:A", "2:B", "3:C", "1:D"}, ""},
      {"spaces and TABs count one level each", "A\n B\n \tC\n  D\n", {"1:A", "2:B", "3:C", "3:D"}, ""},
      {"Ctrl-Z ends the input", "A\r\nB\x1a\r\nC\r\n", {"1:A", "1:B"}, ""},
      {"a first line indented by one", "\tA\n\tB\nC\n", {"1:A", "1:B", "1:C"}, ""},
      {"an empty line is an item", "A\n\nB\n", {"1:A", "1:", "1:B"}, ""},
      {"a first line two levels deep", "\t\tA\nB\n", {}, kFileLoadError},
      {"a jump of two levels", "A\n\tB\n\t\t\tC\nD\n", {"1:A", "2:B"}, kFileLoadError},
      {"a line of 4,097 bytes", "A\r\n" + longLine + "\r\nB\r\n", {"1:A"}, kLineTooLong},
      {"a line of 4,095 bytes and its line end", "A\r\n" + std::string(4095, 'y') + "\r\n", {"1:A", "1:" + std::string(4095, 'y')}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutlineCPlus o;
    // The error text is compared in every case; an empty expectation means the load must not
    // throw.
    EXPECT_EQ(ErrorOf([&] { o.LoadFromBytes(c.data); }), c.error);
    EXPECT_EQ(Items(o), c.items);
    // New items are collapsed and checked; the first top-level item is current.
    for (int i = 1; i <= o.GetItemCount(); ++i) EXPECT_TRUE(o.GetItem(i)->Checked() && !o.GetItem(i)->Expanded());
    if (!c.items.empty()) {
      EXPECT_EQ(o.GetSelectedItem(), 1);
    }
  }
}

// Saving writes every line end as CRLF, turns the space indent of D into a TAB and adds a line end
// after the last line; loading the result gives the same items.
TEST(Outline, SavingRoundTripsAndRefusesLongLines) {
  test::TestFolders dirs;
  const auto file = dirs.Write("tree.txt", "A\n\tB\n\t\tC\n D\nE");
  TOutlineCPlus o;
  o.LoadFromFile(file);
  o.SaveToFile(file);
  EXPECT_EQ(test::ReadBytes(file), "A\r\n\tB\r\n\t\tC\r\n\tD\r\nE\r\n");
  TOutlineCPlus again;
  again.LoadFromFile(file);
  EXPECT_EQ(Items(again), Items(o));

  // A line of 4,097 bytes with its TAB and CRLF: nothing is written.
  o.Add(1, std::string(4094, 'z'));
  EXPECT_EQ(ErrorOf([&] { o.SaveToFile(file); }), kLineTooLong);
  EXPECT_EQ(test::ReadBytes(file), "A\r\n\tB\r\n\t\tC\r\n\tD\r\nE\r\n");
  // One byte less fits, and loads again.
  o.GetItem(o.GetItemCount() - 1)->SetText(std::string(4093, 'z'));
  o.SaveToFile(file);
  again.LoadFromFile(file);
  EXPECT_EQ(Items(again), Items(o));
  // A missing file is reported with the same load error as bad content.
  EXPECT_EQ(ErrorOf([&] { o.LoadFromFile(dirs.root() / "missing.txt"); }), kFileLoadError);
}

// Add(parent, text) appends the item as the parent's last child and returns its number, and parent
// 0 means top level. Insert(n, text) puts a sibling before item n, shifting the later numbers by
// one.
TEST(Outline, NumberingFollowsInsertsAndDeletesAsTheLinesShow) {
  TOutlineCPlus o;
  EXPECT_EQ(o.Add(0, "A"), 1);
  EXPECT_EQ(o.Add(1, "A1"), 2);
  EXPECT_EQ(o.Add(0, "B"), 3);
  EXPECT_EQ(o.Add(1, "A2"), 3);  // after A's children, before B
  EXPECT_EQ(o.Insert(1, "Z"), 1);
  EXPECT_EQ(o.Insert(4, "A15"), 4);
  EXPECT_EQ(o.Lines().GetLines(), (std::vector<std::string>{"Z", "A", "\tA1", "\tA15", "\tA2", "B"}));
  o.Delete(2);  // A and its three children
  EXPECT_EQ(o.GetItemCount(), 2);
  EXPECT_EQ(o.Lines().GetLines(), (std::vector<std::string>{"Z", "B"}));
  // Lines() is a second view of the same items: a line's leading TABs give its level, and adding
  // lines creates items in the tree.
  o.Lines().Add("\tB1");
  o.Lines().Add("\t\tB11");
  o.Lines().Add("C");
  // Insert on Lines takes the level of the line it goes before, so Y becomes a top-level item with
  // no TAB in its text.
  o.Lines().Insert(1, "\tY");
  const std::vector<std::string> lines = o.Lines().GetLines();
  EXPECT_EQ(lines, (std::vector<std::string>{"Z", "Y", "B", "\tB1", "\t\tB11", "C"}));
  // Lines() index i is item i+1, and each line is Level()-1 TABs followed by the item's text.
  for (int i = 0; i < o.Lines().Count(); ++i) {
    TOutlineNodePlus* n = o.GetItem(i + 1);
    EXPECT_EQ(std::string(static_cast<size_t>(n->Level() - 1), '\t') + n->Text(), lines[static_cast<size_t>(i)]);
  }
  // PutObject uses the same 0-based index, so index 3 sets the Data of item 4.
  o.Lines().PutObject(3, 77);
  EXPECT_EQ(o.GetItem(4)->Data, 77);
  // The last line, C, is at level 1, so a line at level 4 is a jump of three levels and is refused
  // as a load would refuse it.
  EXPECT_EQ(ErrorOf([&] { o.Lines().Add("\t\t\tTOO DEEP"); }), kFileLoadError);
  o.Lines().Delete(0);
  EXPECT_EQ(o.GetItem(1)->Text(), "Y");
}

TEST(Outline, IndexAndSelectionErrors) {
  TOutlineCPlus o;
  std::vector<std::string> shown;
  o.ShowError = [&](const std::string& text) { shown.push_back(text); };
  // On an empty outline no row maps to an item, which is reported as -1.
  EXPECT_EQ(o.GetItemAtRow(0), -1);
  EXPECT_EQ(o.Add(0, "A"), 1);
  // Index 0 and negative numbers are invalid, while a positive number past the end is reported as
  // not found.
  EXPECT_EQ(ErrorOf([&] { o.GetItem(0); }), kInvalidOutlineIndex);
  EXPECT_EQ(ErrorOf([&] { o.GetItem(2); }), kOutlineIndexNotFound);
  EXPECT_EQ(ErrorOf([&] { o.Add(-1, "X"); }), kInvalidOutlineIndex);
  EXPECT_EQ(ErrorOf([&] { o.Delete(0); }), kInvalidOutlineIndex);
  EXPECT_EQ(ErrorOf([&] { o.SetSelectedItem(-1); }), kInvalidSelection);
  // Items down to level 256; one deeper is refused, shown and numbered 0.
  int last = 1;
  // Each Add hangs the next item under the previous one, so item n sits at level n, up to 256
  // items.
  for (int level = 2; level <= 256; ++level) last = o.Add(last, "L" + std::to_string(level));
  EXPECT_EQ(o.GetItem(last)->Level(), 256);
  EXPECT_EQ(o.Add(last, "TOO DEEP"), 0);
  EXPECT_EQ(shown, std::vector<std::string>{kMaxOutlineDepth});
  EXPECT_EQ(o.GetItemCount(), 256);
}

TEST(Outline, PathsChecksExpansionAndTheCurrentItem) {
  TOutlineCPlus o;
  o.LoadFromBytes("A\n\tB\n\t\tC\n\tD\nE\n");
  // GetFullPath joins the texts from the top level down with backslashes, and the root's path is
  // empty.
  EXPECT_EQ(o.GetItem(2)->GetFullPath(), "A\\B");
  EXPECT_EQ(o.GetItem(3)->GetFullPath(), "A\\B\\C");
  EXPECT_EQ(o.Root()->GetFullPath(), "");
  EXPECT_TRUE(o.GetItem(1)->GetHasItems());
  EXPECT_FALSE(o.GetItem(5)->GetHasItems());

  // Checks: alone, then with the descendants.
  o.GetItem(1)->SetChecked(false);
  EXPECT_FALSE(o.GetItem(1)->Checked());
  EXPECT_TRUE(o.GetItem(2)->Checked() && o.GetItem(3)->Checked());
  o.CheckChildren = true;
  o.GetItem(2)->SetChecked(false);
  // C is B's child and is cleared along with it, while D is B's sibling and keeps its check.
  EXPECT_FALSE(o.GetItem(2)->Checked() || o.GetItem(3)->Checked());
  EXPECT_TRUE(o.GetItem(4)->Checked());

  // Expansion needs the ancestors expanded; collapsing closes the subtree.
  std::vector<int> expanded, collapsed;
  o.OnExpand = [&](int i) { expanded.push_back(i); };
  o.OnCollapse = [&](int i) { collapsed.push_back(i); };
  // The refused expansion does not reach OnExpand, which is why the recorded list holds only 1 and
  // 2.
  EXPECT_EQ(ErrorOf([&] { o.GetItem(2)->SetExpanded(true); }), kParentMustBeExpanded);
  o.GetItem(1)->SetExpanded(true);
  o.GetItem(2)->SetExpanded(true);
  EXPECT_EQ(o.VisibleCount(), 5);
  // Collapsing A also collapses B, yet OnCollapse is called for A alone, and only the top-level
  // items A and E stay visible.
  o.GetItem(1)->SetExpanded(false);
  EXPECT_FALSE(o.GetItem(2)->Expanded());
  EXPECT_EQ(o.VisibleCount(), 2);
  EXPECT_EQ(expanded, (std::vector<int>{1, 2}));
  EXPECT_EQ(collapsed, std::vector<int>{1});

  // A hidden item selects its nearest visible ancestor; 0 means 1.
  o.SetSelectedItem(3);
  EXPECT_EQ(o.GetSelectedItem(), 1);
  o.GetItem(1)->SetExpanded(true);
  o.SetSelectedItem(3);
  EXPECT_EQ(o.GetSelectedItem(), 2);
  o.SetSelectedItem(0);
  EXPECT_EQ(o.GetSelectedItem(), 1);
  // Ignored during a block insert.
  o.BeginUpdate();
  o.SetSelectedItem(5);
  o.EndUpdate();
  EXPECT_EQ(o.GetSelectedItem(), 1);
  // FullExpand opens every item, so all five items are visible again.
  o.FullExpand();
  EXPECT_EQ(o.VisibleCount(), 5);
}

}  // namespace outline_test
}  // namespace lexi
