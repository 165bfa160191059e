// The vocabulary finder's page: queuing and undoing actions (rows come
// back with their frequencies), the minimum frequency, the buttons.
#include <gtest/gtest.h>

#include "mainwin/VocabularyPageRules.h"

namespace lexi {
namespace {

// Four rows in falling frequency. "Teh" is capitalised so the name sort below shows a
// case-insensitive order: blorp, glorp, Teh, zorbl.
VocabularyPageState Page() {
  VocabularyPageState p;
  p.Rows = {{"Teh", 7}, {"zorbl", 4}, {"blorp", 3}, {"glorp", 1}};
  return p;
}

// Rows are rendered as "word:frequency" so that comparisons check the counts too.
std::vector<std::string> Words(const VocabularyPageState& p) {
  std::vector<std::string> w;
  for (const UnknownWordRow& r : p.Rows) w.push_back(r.Word + ":" + std::to_string(r.Frequency));
  return w;
}

TEST(VocabularyPage, QueueAndUndoRoundTrips) {
  VocabularyPageState p = Page();
  QueueAddWordActions(p, {1});
  // Indexes refer to the grid after the previous call. With zorbl gone, 0 and 1 are Teh and blorp,
  // which leaves only glorp.
  QueueCategorizeActions(p, {0, 1}, "\\<ROOT>");  // rows of the grid as it is now
  EXPECT_EQ(Words(p), (std::vector<std::string>{"glorp:1"}));
  std::vector<std::string> asked;
  // The callback is asked once for each selected row, with that row's word.
  QueueReplaceActions(p, {0}, [&](const std::string& w) -> std::optional<std::string> {
    asked.push_back(w);
    return std::string("glory");
  });
  EXPECT_EQ(asked, std::vector<std::string>{"glorp"});
  EXPECT_EQ(p.Actions, (std::vector<SpellAction>{{"ADD WORD: zorbl", 4},
                                                 {"CATEGORIZE: Teh -> <ROOT>", 7},
                                                 {"CATEGORIZE: blorp -> <ROOT>", 3},
                                                 {"REPLACE: glorp -> glory", 1}}));
  EXPECT_EQ(p.GridRows(), 1);  // one empty row
  // Undone rows return in the action list's order, not in the order the indexes are given. Indexes
  // {3,0,1,2} still give zorbl, Teh, blorp, glorp.
  UndoSpellActions(p, {3, 0, 1, 2});
  EXPECT_TRUE(p.Actions.empty());
  EXPECT_EQ(Words(p), (std::vector<std::string>{"zorbl:4", "Teh:7", "blorp:3", "glorp:1"}));
}

TEST(VocabularyPage, ACancelledReplacementKeepsItsRow) {
  VocabularyPageState p = Page();
  // Returning nullopt cancels a replacement: the row stays and no action is queued.
  QueueReplaceActions(p, {0, 1}, [](const std::string& w) -> std::optional<std::string> {
    if (w == "Teh") return std::nullopt;
    return std::string("zebra");
  });
  EXPECT_EQ(Words(p), (std::vector<std::string>{"Teh:7", "blorp:3", "glorp:1"}));
  EXPECT_EQ(p.Actions, (std::vector<SpellAction>{{"REPLACE: zorbl -> zebra", 4}}));
  UndoSpellActions(p, {0});
  EXPECT_EQ(Words(p).back(), "zorbl:4");
}

TEST(VocabularyPage, MinimumFrequencySortsAndButtons) {
  VocabularyPageState p = Page();
  // The minimum is inclusive, so blorp at 3 stays.
  RemoveRowsBelow(p, 3);
  EXPECT_EQ(Words(p), (std::vector<std::string>{"Teh:7", "zorbl:4", "blorp:3"}));
  RemoveRowsBelow(p, 100);
  EXPECT_TRUE(p.Rows.empty());
  EXPECT_EQ(p.GridRows(), 1);
  p = Page();
  // Column 0 sorts by word, ignoring case; column 1 sorted descending puts the highest frequency
  // first.
  SortWordRows(p, 0, true);
  EXPECT_EQ(Words(p), (std::vector<std::string>{"blorp:3", "glorp:1", "Teh:7", "zorbl:4"}));
  SortWordRows(p, 1, false);
  EXPECT_EQ(Words(p), (std::vector<std::string>{"Teh:7", "zorbl:4", "blorp:3", "glorp:1"}));
  // Indexes outside the rows (5, -1) and duplicates are dropped, and the rest come back sorted:
  // {0,2}.
  EXPECT_EQ(SelectedWordRows(p, {5, 2, -1, 2, 0}), (std::vector<int>{0, 2}));
  const auto none = CheckWordButtons(false, false), both = CheckWordButtons(true, true);
  EXPECT_FALSE(none.WordButtons);
  EXPECT_FALSE(none.RemoveAction);
  EXPECT_TRUE(both.WordButtons);
  EXPECT_TRUE(both.RemoveAction);
}

}  // namespace
}  // namespace lexi
