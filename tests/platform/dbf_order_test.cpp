// Record orders and filters over a real dBASE table.
#include <gtest/gtest.h>

#include "platform/DbfTable.h"
#include "platform/RecordOrder.h"
#include "tests/support/TestFolders.h"

namespace lexi {

TEST(DbfOrder, KeyOrderWithConditionAndFilterOverATable) {
  test::TestFolders t;
  auto path = t.root() / "cases.dbf";
  auto table = DbfTable::Create(path, {{"NAME", 'C', 10, 0}, {"AGE", 'N', 3, 0}});
  const char* names[] = {"Smith", "Adams", "Brown", "Clark"};
  const double ages[] = {40, 25, 61, 33};
  // Records are appended without Post; each pending one is written when the next Append, or the
  // Go(3) below, moves off it.
  for (int i = 0; i < 4; ++i) {
    table->Append();
    table->SetString(0, names[i]);
    table->SetNumber(1, ages[i]);
  }
  table->Go(3);
  table->Delete();
  table->Post();

  // The condition is applied while the order is built, so deleted record 3 never enters it.
  auto byName = RecordOrder::Build(*table, "BYNAME", "UPPER(NAME)", "!DELETED()");
  EXPECT_EQ(byName.Records(), (std::vector<uint32_t>{2, 4, 1}));  // Adams, Clark, Smith; Brown deleted

  RecordCursor cursor(*table);
  cursor.SetOrder(std::make_shared<RecordOrder>(byName));
  // The filter is checked while walking the order 2, 4, 1: Adams (25) is skipped, leaving Clark
  // (33) and Smith (40).
  cursor.SetFilter("AGE > 30");
  std::vector<uint32_t> seen;
  for (cursor.First(); !cursor.Eof(); cursor.Next()) seen.push_back(cursor.RecNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{4, 1}));
}

}  // namespace lexi
