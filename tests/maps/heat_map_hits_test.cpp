// The hits behind selected heat-map cells: keywords and groups combine
// freely, records come in stored order, labelled groups and the text
// variables' groups, and memory and disk mode alike.
#include <gtest/gtest.h>

#include <tuple>

#include "maps/HeatMapHits.h"
#include "maps/TabPlacement.h"
#include "tests/maps/HitFixtures.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace heat_map_hits_test {

using Hit = std::tuple<uint32_t, std::string, int>;  // record, keyword, text variable

std::vector<Hit> Listed(const CaseRecordStore& store, const std::vector<HeatHit>& hits) {
  std::vector<Hit> out;
  for (const HeatHit& h : hits) out.emplace_back(h.recNo, store.KeywordText(h.keyword), h.textVar);
  return out;
}

struct Selection {
  const char* what;
  int crossWith;  // 2 REGION, 3 "<variables>"
  std::vector<std::string> keywords;
  std::vector<int> columns;
  std::vector<Hit> expected;
};

TEST(HeatMapHits, SelectedCellsGiveTheirRecordsInStoredOrder) {
  // REGION's groups: 1, 2, 3, Missing (columns 0..3); "<variables>": TEXT, NOTE.
  const Selection selections[] = {
      {"one cell: alpha in region 1", 2, {"alpha"}, {0}, {{1, "alpha", 1}}},
      {"alpha x region 1 and beta x region 2 cross freely", 2, {"alpha", "beta"}, {0, 1},
       // case 5's note holds alpha too; within a case the rows keep their
       // stored (row text) order
       {{1, "alpha", 1}, {1, "beta", 1}, {2, "alpha", 1}, {3, "beta", 1}, {5, "alpha", 2}, {5, "beta", 1}}},
      {"the missing group", 2, {"alpha"}, {3}, {{6, "alpha", 1}}},
      {"no record in that cell", 2, {"gamma"}, {2}, {}},
      {"a keyword the count does not know", 2, {"delta"}, {0, 1, 2}, {}},
      {"a column beyond the groups", 2, {"alpha"}, {9}, {}},
      {"the text variable NOTE", 3, {"alpha"}, {1}, {{5, "alpha", 2}}},
      {"both text variables", 3, {"alpha"}, {0, 1},
       {{1, "alpha", 1}, {2, "alpha", 1}, {4, "alpha", 1}, {5, "alpha", 2}, {6, "alpha", 1}}},
  };
  test::TestFolders dirs;
  for (bool disk : {false, true}) {
    const auto store = hit_fixtures::MakeStore(disk, dirs.folders.tempFolder, 2);
    for (const Selection& s : selections) {
      const CrossGroups groups = store->GetTempValue(s.crossWith, std::vector<std::string>{"alpha", "beta", "gamma"});
      EXPECT_EQ(Listed(*store, FindHeatHits(*store, groups, s.keywords, s.columns)), s.expected)
          << s.what << (disk ? " (disk)" : " (memory)");
    }
  }
}

TEST(HeatMapHits, RowTextsOfValuesAndVariables) {
  test::TestFolders dirs;
  const auto store = hit_fixtures::MakeStore(false, dirs.folders.tempFolder, 2);
  const VariableInfoList labels = hit_fixtures::Labels();
  const std::vector<std::string> keywords = {"alpha", "beta", "gamma"};
  const CrossGroups byRegion = store->GetTempValue(2, keywords);
  HitTextSource source{store.get(), &byRegion, &labels, "REGION", {"TEXT", "NOTE"}};
  const std::vector<HeatHit> hits = FindHeatHits(*store, byRegion, {"alpha"}, {0, 1, 2, 3});
  std::vector<std::pair<std::string, std::string>> texts;
  for (const HeatHit& h : hits) texts.emplace_back(HitValueText(source, h), HitVariableText(source, h));
  // Labelled values show their labels, an unlabelled one itself, a blank
  // one "Missing"; each record names its own text variable.
  EXPECT_EQ(texts, (std::vector<std::pair<std::string, std::string>>{
                       {"North", "TEXT"}, {"South", "TEXT"}, {"3", "TEXT"}, {"South", "NOTE"}, {"Missing", "TEXT"}}));

  const CrossGroups byVariable = store->GetTempValue(3, keywords);
  HitTextSource variables{store.get(), &byVariable, &labels, "", {"TEXT", "NOTE"}};
  const std::vector<HeatHit> noteHits = FindHeatHits(*store, byVariable, {"alpha"}, {1});
  ASSERT_EQ(noteHits.size(), 1u);
  EXPECT_EQ(HitValueText(variables, noteHits[0]), "NOTE");
}

TEST(HeatMapHits, CaptionAndPlacementText) {
  EXPECT_EQ(HitListCaption(3), "List of hits - (3 hits)");
  TabPlacement p;
  ASSERT_TRUE(ParseTabPlacement(TabPlacementText({-5, 20, 640, 480}), p));
  EXPECT_EQ(std::tie(p.left, p.top, p.width, p.height), std::make_tuple(-5, 20, 640, 480));
  for (const char* bad : {"", "1\t2\t3", "1\t2\tx\t4", "1\t2\t3\t4\t5", "1.5\t2\t3\t4"}) {
    TabPlacement q{7, 7, 7, 7};
    EXPECT_FALSE(ParseTabPlacement(bad, q)) << bad;
    EXPECT_EQ(q.width, 7) << bad;
  }
}

}  // namespace heat_map_hits_test
}  // namespace lexi
