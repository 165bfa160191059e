// Record orders held in memory and the cursor that walks them through a
// filter: natural order, the "MAIN" tag on RECNO() with a condition, custom
// orders filled key by key, orders by an evaluated key.
#include <gtest/gtest.h>

#include "platform/RecordOrder.h"
#include "tests/platform/xbase_fake_table.h"

namespace lexi {
namespace {

using test::FakeTable;

// recno: NAME, AGE (deleted records marked)
//  1 "beth"  34      5 "Carl"  29
//  2 "Anna"  51      6 "anna"  -   (AGE blank)
//  3 "carl"  45  (deleted)       7 "Dora"  62
//  4 "Beth"  18      8 "anna"  40
FakeTable Cases() {
  FakeTable t({{"NAME", XFieldKind::Character, 6}, {"AGE", XFieldKind::Numeric, 3}});
  auto row = [&](const char* name, std::optional<double> age, bool deleted = false) {
    t.Add({XValue::Char(name), age ? XValue::Num(*age) : XValue{}}, deleted);
  };
  row("beth", 34);
  row("Anna", 51);
  row("carl", 45, true);
  row("Beth", 18);
  row("Carl", 29);
  row("anna", std::nullopt);
  row("Dora", 62);
  row("anna", 40);
  return t;
}

// The record numbers a cursor visits, checking the key numbers on the way.
std::vector<uint32_t> Walk(RecordCursor& c) {
  std::vector<uint32_t> seen;
  for (bool ok = c.First(); ok; ok = c.Next()) {
    seen.push_back(c.RecNo());
    EXPECT_EQ(c.Order().At(c.KeyNo() - 1), c.RecNo());
    EXPECT_EQ(c.Record().RecNo(), c.RecNo());
  }
  EXPECT_TRUE(c.Eof());
  EXPECT_EQ(c.RecNo(), 0u);
  EXPECT_EQ(c.KeyNo(), 0u);
  EXPECT_FALSE(c.Next());
  return seen;
}

using Recs = std::vector<uint32_t>;

TEST(RecordOrder, NaturalOrderHidesDeletedRecords) {
  FakeTable t = Cases();
  RecordCursor c(t);
  EXPECT_EQ(Walk(c), (Recs{1, 2, 4, 5, 6, 7, 8}));
  EXPECT_EQ(c.Count(), 7u);
  EXPECT_EQ(c.OrderCount(), 7u);
  EXPECT_EQ(c.TableCount(), 8u);
  EXPECT_EQ(c.Order().Name(), "");
}

TEST(RecordOrder, MainTagOnRecnoWithCondition) {
  FakeTable t = Cases();
  auto main = std::make_shared<RecordOrder>(RecordOrder::Build(t, "MAIN", "RECNO()", "!DELETED()"));
  EXPECT_EQ(main->Records(), (Recs{1, 2, 4, 5, 6, 7, 8}));
  EXPECT_EQ(main->KeyText(), "RECNO()");
  EXPECT_EQ(main->ConditionText(), "!DELETED()");

  auto filtered = std::make_shared<RecordOrder>(
      RecordOrder::Build(t, "MAIN", "RECNO()", "(AGE > 30) AND !DELETED()"));
  EXPECT_EQ(filtered->Records(), (Recs{1, 2, 7, 8}));  // the blank AGE of 6 is not > 30

  RecordCursor c(t);
  c.SetOrder(filtered);
  EXPECT_EQ(Walk(c), (Recs{1, 2, 7, 8}));
  EXPECT_EQ(c.Count(), 4u);
  c.SetFilter("ORDER() = 'MAIN' .AND. AGE < 60");
  EXPECT_EQ(Walk(c), (Recs{1, 2, 8}));

  EXPECT_THROW(RecordOrder::Build(t, "MAIN", "RECNO()", "AGE + 1"), XbaseExprError);
  EXPECT_THROW(RecordOrder::Build(t, "MAIN", "RECNO()", "AGE >"), XbaseExprError);
}

TEST(RecordOrder, EvaluatedKeysSortStablyBothWays) {
  FakeTable t = Cases();
  // Equal keys (the three "ANNA", the two "BETH", ...) keep record order.
  EXPECT_EQ(RecordOrder::Build(t, "BYNAME", "UPPER(NAME)", "").Records(), (Recs{2, 6, 8, 1, 4, 5, 7}));
  EXPECT_EQ(RecordOrder::Build(t, "BYNAME", "UPPER(NAME)", "", true).Records(), (Recs{7, 5, 1, 4, 2, 6, 8}));
  // Byte order: upper-case letters before lower-case ones.
  EXPECT_EQ(RecordOrder::Build(t, "RAW", "NAME", "").Records(), (Recs{2, 4, 5, 7, 6, 8, 1}));
  // A missing key comes first ascending, last descending.
  EXPECT_EQ(RecordOrder::Build(t, "AGE", "AGE", "").Records(), (Recs{6, 4, 5, 1, 8, 2, 7}));
  RecordOrder down = RecordOrder::Build(t, "AGE", "AGE", "", true);
  EXPECT_EQ(down.Records(), (Recs{7, 2, 8, 1, 5, 4, 6}));
  EXPECT_TRUE(down.Descending());
  EXPECT_EQ(down.PositionOf(8), std::optional<size_t>(2));
  EXPECT_EQ(down.PositionOf(3), std::nullopt);
  EXPECT_EQ(down.PositionOf(99), std::nullopt);
}

TEST(RecordOrder, CustomOrderTakesKeysOneByOne) {
  FakeTable t = Cases();
  XbaseExpr recno = XbaseExpr::Compile("RECNO()", t.FieldRecord());
  std::optional<XbaseExpr> cond = XbaseExpr::Compile("!DELETED()", t.FieldRecord());
  auto main = std::make_shared<RecordOrder>(RecordOrder::Custom("MAIN", recno, cond));
  EXPECT_EQ(main->Size(), 0u);
  EXPECT_EQ(main->ConditionText(), "!DELETED()");
  for (uint32_t r : {7u, 2u, 5u, 2u, 3u}) main->AddKey(t.GoTo(r));  // 2 twice; 3 is deleted
  EXPECT_EQ(main->Records(), (Recs{2, 5, 7}));
  EXPECT_EQ(main->PositionOf(7), std::optional<size_t>(2));
  main->AddKey(t.GoTo(8));
  EXPECT_EQ(main->PositionOf(8), std::optional<size_t>(3));
  main->AddKey(t.GoTo(1));
  EXPECT_EQ(main->PositionOf(8), std::optional<size_t>(4));

  RecordCursor c(t);
  c.SetOrder(main);
  EXPECT_EQ(Walk(c), (Recs{1, 2, 5, 7, 8}));

  // A custom order on a text key places each record after its equals.
  RecordOrder byName = RecordOrder::Custom("N", XbaseExpr::Compile("UPPER(NAME)", t.FieldRecord()), std::nullopt);
  for (uint32_t r : {8u, 1u, 6u, 2u, 4u}) byName.AddKey(t.GoTo(r));
  EXPECT_EQ(byName.Records(), (Recs{8, 6, 2, 1, 4}));

  RecordOrder built = RecordOrder::Build(t, "B", "RECNO()", "");
  EXPECT_THROW(built.AddKey(t.GoTo(1)), std::logic_error);
}

TEST(RecordOrder, FilterOnTopOfAnOrder) {
  FakeTable t = Cases();
  auto byAge = std::make_shared<RecordOrder>(RecordOrder::Build(t, "AGE", "AGE", "", true));  // 7 2 8 1 5 4 6
  RecordCursor c(t);
  c.SetOrder(byAge);
  c.SetFilter("AGE > 30 .AND. NAME <> 'Do'");
  EXPECT_TRUE(c.HasFilter());
  EXPECT_EQ(Walk(c), (Recs{2, 8, 1}));
  EXPECT_EQ(c.Count(), 3u);
  EXPECT_EQ(c.OrderCount(), 7u);

  // The key number stays the position in the order, not among the filtered.
  ASSERT_TRUE(c.GoTo(1));
  EXPECT_EQ(c.KeyNo(), 4u);
  EXPECT_EQ(c.Record().RecNo(), 1u);
  EXPECT_FALSE(c.GoTo(7));  // in the order, filtered out
  EXPECT_FALSE(c.GoTo(3));  // deleted
  EXPECT_EQ(c.RecNo(), 1u);
  EXPECT_EQ(c.Record().RecNo(), 1u);  // the table is back on the current record
  EXPECT_FALSE(c.Next());  // 5, 4 and 6 fail the filter
  EXPECT_TRUE(c.Eof());

  // An empty text removes the filter; a wrong one is refused and leaves the
  // filter in place, never "no filter".
  c.SetFilter("  ");
  EXPECT_FALSE(c.HasFilter());
  EXPECT_EQ(c.Count(), 7u);
  c.SetFilter("AGE > 40");
  EXPECT_THROW(c.SetFilter("AGE + 1"), XbaseExprError);
  EXPECT_THROW(c.SetFilter("AGE >> 1"), XbaseExprError);
  ASSERT_TRUE(c.HasFilter());
  EXPECT_EQ(c.Filter()->Text(), "AGE > 40");
  EXPECT_EQ(Walk(c), (Recs{7, 2}));

  // A filter that fails on a record stops the walk with its error.
  c.SetFilter("CHR(AGE * 10) = 'x'");
  EXPECT_THROW(c.First(), XbaseExprError);
}

TEST(RecordOrder, RecordsDeletedAfterTheBuildAreSkipped) {
  FakeTable t = Cases();
  auto main = std::make_shared<RecordOrder>(RecordOrder::Build(t, "MAIN", "RECNO()", "!DELETED()"));
  RecordCursor c(t);
  c.SetOrder(main);
  EXPECT_EQ(c.Count(), 7u);
  t.SetDeleted(5, true);
  c.Refresh();
  EXPECT_EQ(c.Count(), 6u);
  EXPECT_EQ(Walk(c), (Recs{1, 2, 4, 6, 7, 8}));
  EXPECT_FALSE(c.GoTo(5));
}

}  // namespace
}  // namespace lexi
