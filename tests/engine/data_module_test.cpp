/*
 * Tests for TDM, the data module: it opens a DBF file as its one table, reads fields by name, and
 * applies filters and orders through the table's cursor. It keeps the open table when a later open
 * fails and sends file dialogs through the UI services. The Names helper walks the cursor from
 * First, so each call sees the current filter and order.
 */
#include "engine/DataModule.h"

#include <gtest/gtest.h>

#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace data_module_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Collects the name field of every record the cursor visits, starting again from First on each
// call; it moves the cursor.
Texts Names(TDM& dm) {
  Texts out;
  RecordCursor& c = dm.Table1Cursor();
  for (bool ok = c.First(); ok; ok = c.Next()) out.push_back(dm.FieldText("name"));
  return out;
}

TEST(TDM, OpensTheHostDataFileInItsOrderAndFilter) {
  test::ScriptedUiServices ui;
  TDM dm(ui);
  EXPECT_FALSE(dm.Table1Active());
  EXPECT_EQ(dm.AdsSettings1.DateFormat, "MM/DD/YY");
  EXPECT_FALSE(dm.AdsSettings1.ShowDeleted);

  dm.OpenTable1(test::Fixture("dbf/db3memo.dbf"));
  ASSERT_TRUE(dm.Table1Active());
  EXPECT_EQ(dm.FieldNames(), (Texts{"NAME", "AGE", "SCORE", "OK", "BORN", "NOTES"}));
  EXPECT_EQ(dm.FieldIndex("Notes"), 5);
  EXPECT_EQ(dm.FieldIndex("MISSING"), -1);

  // Positioned on the first record; the deleted record 3 is hidden.
  EXPECT_EQ(dm.FieldText("NOTES"), "first memo\r\nline two");
  EXPECT_EQ(Names(dm), (Texts{"Anna M\xfcller", "Bob", "Zoe"}));
  EXPECT_EQ(dm.Table1Cursor().Count(), 3u);
  EXPECT_THROW(dm.FieldText("MISSING"), DbfError);

  // Only one of the three visible records has AGE above 10.
  dm.SetTable1Filter("AGE > 10");
  EXPECT_EQ(Names(dm), (Texts{"Anna M\xfcller"}));
  EXPECT_THROW(dm.SetTable1Filter("AGE >"), XbaseExprError);
  EXPECT_EQ(Names(dm), (Texts{"Anna M\xfcller"}));  // the old filter stays
  dm.SetTable1Filter("");

  // With the last argument true, the order on NAME yields the names in descending order, as the
  // next check shows.
  auto byName = std::make_shared<RecordOrder>(RecordOrder::Build(dm.Table1(), "BYNAME", "NAME", "", true));
  dm.SetTable1Order(byName);
  EXPECT_EQ(Names(dm), (Texts{"Zoe", "Bob", "Anna M\xfcller"}));

  dm.CloseTables();
  EXPECT_FALSE(dm.Table1Active());
  // Once the tables are closed, Table1() throws logic_error instead of handing back a closed
  // table.
  EXPECT_THROW(dm.Table1(), std::logic_error);
}

TEST(TDM, EngineFailuresCarryTheirTextAndKeepTheOpenTable) {
  test::TestFolders tf;
  test::ScriptedUiServices ui;
  TDM dm(ui);
  dm.OpenTable1(test::Fixture("dbf/foxmemo.dbf"));
  auto junk = tf.Write("JUNK.DBF", "not a table");
  // A file that is not a table must fail with a DbfError that carries a message.
  try {
    dm.OpenTable1(junk);
    FAIL() << "no error";
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()), "");
  }
  EXPECT_THROW(dm.OpenTable1(tf.root() / "NONE.DBF"), DbfError);
  // Neither failed open replaced the foxmemo table, which is still on its first record.
  ASSERT_TRUE(dm.Table1Active());
  EXPECT_EQ(dm.FieldText("NAME"), "Carl");
}

TEST(TDM, FileDialogsGoThroughTheServices) {
  test::ScriptedUiServices ui;
  TDM dm(ui);
  // Each Queue call scripts the next dialog answer; an empty answer comes back from Execute as
  // nullopt, and ui.shown records every dialog as its kind and title.
  ui.Queue(fs::path("/data/out.dbf"));
  EXPECT_EQ(dm.Execute(dm.SaveDialog1, "Export"), fs::path("/data/out.dbf"));
  ui.Queue(std::nullopt);
  EXPECT_EQ(dm.Execute(dm.OpenNormsDlg, "Norms"), std::nullopt);
  EXPECT_EQ(ui.shown, (Texts{"save: Export", "open: Norms"}));
  EXPECT_TRUE(ui.AllAnswersUsed());
}

}  // namespace data_module_test
}  // namespace lexi
