// Creating tables, appending, editing, posting and deleting records, memo
// blocks and the advisory lock.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "platform/DbfTable.h"
#include "platform/XbaseExpr.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

XDate WDate(int y, int m, int d) { return XbaseDateFromYmd(y, m, d); }

// One field of each type letter listed here plus a 400-wide character field; BORN asks for width
// 10 and INT for 6, but the created table has 8 and 4.
std::vector<DbfFieldSpec> AllTypes() {
  return {{"NAME", 'C', 12, 0},  {"COUNT", 'N', 5, 0}, {"SHARE", 'N', 7, 2}, {"RATE", 'F', 10, 3},
          {"OK", 'L', 1, 0},     {"BORN", 'D', 10, 0}, {"DBL", 'B', 8, 0},   {"INT", 'I', 6, 0},
          {"AMT", 'Y', 8, 0},    {"WHEN", 'T', 8, 0},  {"NOTES", 'M', 10, 0}, {"LONGC", 'C', 400, 0}};
}

// value() throws std::bad_optional_access for an unknown name, so a misspelt field ends the test
// with an error instead of using some other field.
int F(const DbfTable& t, const char* name) { return t.FieldIndex(name).value(); }

TEST(DbfWrite, AnAppendNeverOverwritesARecordPastTheHeadersCount) {
  test::TestFolders tf;
  const fs::path p = tf.root() / "T.DBF";
  {
    auto t = DbfTable::Create(p, {{"NAME", 'C', 8, 0}});
    for (const char* name : {"ANN", "BOB", "CY"}) {
      t->Append();
      t->SetString(0, name);
      t->Post();
    }
  }
  // The third record is stored but not counted (a writer stopped there).
  std::string bytes = test::ReadBytes(p);
  // Byte 4 is the low byte of the header's record count: 3 becomes 2, so the stored CY record now
  // lies after the counted ones.
  bytes[4] = 2;
  std::filesystem::remove(p);
  tf.Write("T.DBF", bytes);
  auto t = DbfTable::Open(p, DbfTable::Mode::Write);
  // The append would land on record 3's place, which still holds CY; Post must refuse rather than
  // write over it.
  t->Append();
  t->SetString(0, "DI");
  try {
    t->Post();
    ADD_FAILURE() << "the uncounted record was overwritten";
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("holds a record after the ones its header counts"), std::string::npos);
  }
  t->Close();
  // The refused post wrote nothing: the header, CY and every other byte are exactly as left above.
  EXPECT_EQ(test::ReadBytes(p), bytes);
}

TEST(DbfWrite, CreateAppendPostAndReadBack) {
  test::TestFolders tf;
  fs::path p = tf.root() / "ALL.DBF";
  {
    auto t = DbfTable::Create(p, AllTypes());
    EXPECT_EQ(t->Version(), 0xF5);  // memo field: FoxPro table with .FPT
    // Create sets the date width to 8 and the integer width to 4, whatever AllTypes asked for.
    EXPECT_EQ(t->FieldWidth(F(*t, "BORN")), 8);
    EXPECT_EQ(t->FieldWidth(F(*t, "INT")), 4);
    t->Append();
    t->SetString(F(*t, "NAME"), "Caf\xe9");
    t->SetInteger(F(*t, "COUNT"), -1234);
    t->SetNumber(F(*t, "SHARE"), -12.5);
    // A numeric string for an F field is reformatted: 3.25 is written with the field's 3 decimals,
    // right-aligned in 10 columns, as read back below.
    t->SetString(F(*t, "RATE"), "3.25");
    t->SetLogical(F(*t, "OK"), true);
    t->SetDate(F(*t, "BORN"), WDate(1999, 12, 31));
    t->SetNumber(F(*t, "DBL"), -1.66e308);
    t->SetInteger(F(*t, "INT"), -214748364);
    t->SetNumber(F(*t, "AMT"), 12.3456);
    // The time is milliseconds after midnight: 18367000 is 18367 seconds, 05:06:07.
    t->SetDateTime(F(*t, "WHEN"), WDate(2020, 3, 4), 18367000);
    t->SetMemo(F(*t, "NOTES"), "memo text\r\nsecond line");
    t->SetString(F(*t, "LONGC"), std::string(399, 'z') + "!");
    t->Post();
    // The blank append is written when the next Append moves off it; the cancelled one is
    // discarded, so RecordCount stays 2.
    t->Append();  // left blank
    t->Append();  // cancelled: never written
    t->SetString(F(*t, "NAME"), "dropped");
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 2u);
  }
  auto t = DbfTable::Open(p);
  ASSERT_EQ(t->RecordCount(), 2u);
  t->Go(1);
  EXPECT_EQ(t->GetString(F(*t, "NAME")), "Caf\xe9");
  EXPECT_EQ(t->RawField(F(*t, "COUNT")), "-1234");
  // -12.5 with 2 decimals is -12.50, six characters, padded on the left to the width of 7.
  EXPECT_EQ(t->RawField(F(*t, "SHARE")), " -12.50");
  EXPECT_EQ(t->RawField(F(*t, "RATE")), "     3.250");
  EXPECT_EQ(t->GetLogical(F(*t, "OK")), true);
  EXPECT_EQ(t->RawField(F(*t, "BORN")), "19991231");
  EXPECT_EQ(t->GetNumber(F(*t, "DBL")), -1.66e308);
  EXPECT_EQ(t->GetNumber(F(*t, "INT")), -214748364);
  EXPECT_EQ(t->GetNumber(F(*t, "AMT")), 12.3456);
  EXPECT_EQ(t->GetString(F(*t, "WHEN")), "20200304050607");
  EXPECT_EQ(t->GetString(F(*t, "NOTES")), "memo text\r\nsecond line");
  EXPECT_EQ(t->GetString(F(*t, "LONGC")), std::string(399, 'z') + "!");
  t->Go(2);
  for (const char* f : {"COUNT", "SHARE", "RATE", "OK", "BORN", "WHEN"})
    EXPECT_TRUE(t->FieldValue(F(*t, f)).IsNull()) << f;
  EXPECT_EQ(t->GetString(F(*t, "NOTES")), "");
  // The file ends with the end-of-file mark after the last record.
  std::string bytes = test::ReadBytes(p);
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST(DbfWrite, TypeNames) {
  std::vector<std::pair<const char*, std::optional<char>>> cases = {
      {"DOUBLE", 'B'}, {"numeric", 'N'}, {"C", 'C'}, {"i", 'I'}, {"Integer", 'I'}, {"CURRENCY", 'Y'},
      {"DateTime", 'T'}, {"MEMO", 'M'}, {"X", std::nullopt}, {"", std::nullopt}, {"DOUBLES", std::nullopt}};
  // Names match whatever their letter case, as full names or single letters; an unknown letter, an
  // empty name or a longer word such as DOUBLES gives nullopt.
  for (auto [name, type] : cases) EXPECT_EQ(DbfTypeFromName(name), type) << name;
}

TEST(DbfWrite, WithoutMemoFieldsTheTableIsDbaseIII) {
  test::TestFolders tf;
  auto t = DbfTable::Create(tf.root() / "plain.dbf", {{"A", 'C', 3, 0}});
  EXPECT_EQ(t->Version(), 0x03);
  EXPECT_EQ(t->CodePageMark(), 0x03);
  EXPECT_FALSE(fs::exists(tf.root() / "plain.fpt"));
  // No temporary file is left beside the table.
  EXPECT_EQ(std::distance(fs::directory_iterator(tf.root()), fs::directory_iterator()), 4);  // + program, temp, settings
}

TEST(DbfWrite, ValueThatDoesNotFitIsAnErrorAndChangesNothing) {
  test::TestFolders tf;
  auto t = DbfTable::Create(tf.root() / "fit.dbf", AllTypes());
  t->Append();
  t->SetInteger(F(*t, "COUNT"), 7);
  t->SetString(F(*t, "NAME"), "keep");
  struct Case {
    const char* field;
    std::function<void()> set;
  };
  DbfTable& r = *t;
  std::vector<Case> cases = {
      {"COUNT", [&] { r.SetInteger(F(r, "COUNT"), -214748364); }},  // the missing integer code in N(5)
      {"COUNT", [&] { r.SetNumber(F(r, "COUNT"), -1.66e308); }},    // the missing value code
      {"COUNT", [&] { r.SetNumber(F(r, "COUNT"), 123456); }},
      {"COUNT", [&] { r.SetNumber(F(r, "COUNT"), std::nan("")); }},
      {"COUNT", [&] { r.SetString(F(r, "COUNT"), "12x"); }},
      {"SHARE", [&] { r.SetNumber(F(r, "SHARE"), 12345.5); }},  // "12345.50" is 8 > 7
      {"NAME", [&] { r.SetString(F(r, "NAME"), "thirteen char"); }},
      {"INT", [&] { r.SetNumber(F(r, "INT"), 3e9); }},
      {"OK", [&] { r.SetNumber(F(r, "OK"), 1); }},
      {"OK", [&] { r.SetString(F(r, "OK"), "maybe"); }},
      {"BORN", [&] { r.SetString(F(r, "BORN"), "20230230"); }},
      {"NAME", [&] { r.SetLogical(F(r, "NAME"), true); }},
  };
  for (const auto& c : cases) {
    // Each case must throw and leave the stored bytes of its field exactly as before the call.
    std::string before(r.RawField(F(r, c.field)));
    EXPECT_THROW(c.set(), DbfError) << c.field;
    EXPECT_EQ(r.RawField(F(r, c.field)), before) << c.field;
  }
  // What fits exactly is accepted; a negative zero loses its sign.
  r.SetNumber(F(r, "COUNT"), 99999);
  EXPECT_EQ(r.RawField(F(r, "COUNT")), "99999");
  // -0.001 rounds to zero at 2 decimals and is written without a minus sign, padded to 7.
  r.SetNumber(F(r, "SHARE"), -0.001);
  EXPECT_EQ(r.RawField(F(r, "SHARE")), "   0.00");
  r.SetString(F(r, "COUNT"), "  ");
  EXPECT_FALSE(r.GetNumber(F(r, "COUNT")).has_value());
  r.Post();
}

TEST(DbfWrite, DeleteRecallAndEditInPlace) {
  test::TestFolders tf;
  fs::path p = tf.root() / "d.dbf";
  {
    auto t = DbfTable::Create(p, {{"N", 'N', 3, 0}});
    for (int i = 1; i <= 3; ++i) {
      t->Append();
      // No Post: each pending record is written when the next Append or Go moves off it.
      t->SetInteger(0, i);
    }
    t->Go(2);
    t->Delete();
    t->Go(3);
    t->Delete();
    // Recall clears the deletion mark set just before, so record 3 ends undeleted.
    t->Recall();
    t->Go(1);
    t->SetInteger(0, 10);  // posted by moving on
    // Moving to record 3 writes the edit of record 1; leaving the scope then closes the table.
    t->Go(3);
  }
  auto t = DbfTable::Open(p);
  ASSERT_EQ(t->RecordCount(), 3u);
  std::vector<std::pair<double, bool>> seen;
  for (uint32_t r = 1; r <= 3; ++r) {
    t->Go(r);
    seen.push_back({*t->GetNumber(0), t->Deleted()});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<double, bool>>{{10, false}, {2, true}, {3, false}}));
  EXPECT_THROW(t->SetInteger(0, 1), DbfError);  // opened for reading
}

// Work that fails between setting values and posting them leaves the file
// as it was: the table dropped by the unwinding writes nothing, a memo
// included; a table closed normally still posts.
TEST(DbfWrite, ATableDroppedByAnExceptionDoesNotPostItsPendingChange) {
  test::TestFolders tf;
  fs::path p = tf.root() / "u.dbf";
  {
    // Record 1 (N = 1) is still pending when the scope ends; the normal close posts it.
    auto t = DbfTable::Create(p, {{"N", 'N', 3, 0}, {"NOTES", 'M', 10, 0}});
    t->Append();
    t->SetInteger(0, 1);
  }
  // The memo file's size at this point shows later whether a dropped table wrote a memo block.
  const auto memoSize = fs::file_size(tf.root() / "u.fpt");
  for (bool append : {false, true}) {
    try {
      auto t = DbfTable::Open(p, DbfTable::Mode::Write);
      if (append) t->Append();
      else t->Go(1);
      t->SetInteger(0, 99);
      t->SetMemo(1, "half done");
      // t is destroyed by the unwinding with its change pending; it must neither post the number
      // nor append the memo.
      throw std::runtime_error("the work failed");
    } catch (const std::runtime_error&) {
    }
    auto t = DbfTable::Open(p);
    ASSERT_EQ(t->RecordCount(), 1u) << "append " << append;
    t->Go(1);
    EXPECT_EQ(*t->GetNumber(0), 1) << "append " << append;
    // The memo file did not grow, so SetMemo wrote no block before a post.
    EXPECT_EQ(fs::file_size(tf.root() / "u.fpt"), memoSize) << "append " << append;
  }
  {
    auto t = DbfTable::Open(p, DbfTable::Mode::Write);
    t->Go(1);
    // Here the scope ends normally, so the pending 7 is posted.
    t->SetInteger(0, 7);
  }
  auto t = DbfTable::Open(p);
  t->Go(1);
  EXPECT_EQ(*t->GetNumber(0), 7);
}

// Appending memos to existing memo files of every format; a block in use is
// never written again.
TEST(DbfWrite, MemoBlocksAreOnlyAppended) {
  struct Case {
    const char* table;
    const char* memo;
    const char* field;
  };
  // One fixture of each memo format: dBASE III and IV .DBT, FoxPro and Visual FoxPro .FPT.
  for (Case c : {Case{"db3memo.dbf", "db3memo.dbt", "NOTES"}, Case{"foxmemo.dbf", "foxmemo.fpt", "NOTES"},
                 Case{"DBASE4.DBF", "DBASE4.DBT", "NOTE"}, Case{"vfp.dbf", "vfp.fpt", "NOTES"}}) {
    SCOPED_TRACE(c.table);
    test::TestFolders tf;
    fs::copy_file(test::Fixture(std::string("dbf/") + c.table), tf.root() / c.table);
    fs::copy_file(test::Fixture(std::string("dbf/") + c.memo), tf.root() / c.memo);
    std::string before = test::ReadBytes(tf.root() / c.memo);
    std::string oldSecond;
    {
      auto t = DbfTable::Open(tf.root() / c.table, DbfTable::Mode::Write);
      int f = F(*t, c.field);
      t->Go(2);
      // Record 2's memo is read before any change, to check afterwards that its blocks still read
      // the same.
      oldSecond = t->GetString(f);
      t->Go(1);
      // Replacing record 1's memo must not reuse its old blocks; the byte comparison below shows
      // the old part of the file untouched.
      t->SetMemo(f, "replaced text");
      t->Append();
      // A 3000-byte memo on a new record is appended after the existing blocks.
      t->SetMemo(f, std::string(3000, 'm'));
      t->Post();
    }
    std::string after = test::ReadBytes(tf.root() / c.memo);
    ASSERT_GT(after.size(), before.size());
    // Only the next-free pointer (bytes 0-3) changed in the old part.
    EXPECT_EQ(after.substr(4, before.size() - 4), before.substr(4));
    auto t = DbfTable::Open(tf.root() / c.table);
    int f = F(*t, c.field);
    t->Go(1);
    EXPECT_EQ(t->GetString(f), "replaced text");
    t->Go(2);
    EXPECT_EQ(t->GetString(f), oldSecond);
    t->Go(t->RecordCount());
    EXPECT_EQ(t->GetString(f), std::string(3000, 'm'));
  }
}

TEST(DbfWrite, MemoHeaderPointingIntoUsedBlocksDoesNotOverwrite) {
  test::TestFolders tf;
  fs::copy_file(test::Fixture("dbf/foxmemo.dbf"), tf.root() / "f.dbf");
  std::string memo = test::ReadBytes(test::Fixture("dbf/foxmemo.fpt"));
  // Bytes 0-3 hold the next free block number with its high byte first; setting them to 0, 0, 0, 1
  // gives 1.
  memo[0] = memo[1] = memo[2] = 0;
  memo[3] = 1;  // next free block 1: inside the header and the first memos
  tf.Write("f.fpt", memo);
  {
    auto t = DbfTable::Open(tf.root() / "f.dbf", DbfTable::Mode::Write);
    t->Go(3);
    // The writer must place this memo past the blocks in use, whatever the header says; record 1's
    // memo shows nothing was overwritten.
    t->SetMemo(F(*t, "NOTES"), "new");
    t->Post();
  }
  auto t = DbfTable::Open(tf.root() / "f.dbf");
  t->Go(1);
  EXPECT_EQ(t->GetString(F(*t, "NOTES")), "fox memo");
  t->Go(3);
  EXPECT_EQ(t->GetString(F(*t, "NOTES")), "new");
}

TEST(DbfWrite, AdvisoryLockKeepsWritersApart) {
  test::TestFolders tf;
  fs::path p = tf.root() / "lock.dbf";
  auto writer = DbfTable::Create(p, {{"A", 'C', 1, 0}});
  try {
    // The writer from Create holds the lock, so a second opening for writing fails with a message
    // containing "in use".
    DbfTable::Open(p, DbfTable::Mode::Write);
    FAIL() << "second writer opened the table";
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos);
  }
  // Adding fields to a locked table, or creating it again, is refused too.
  EXPECT_THROW(DbfAddFields(p, {{"B", 'C', 1, 0}}), DbfError);
  EXPECT_THROW(DbfTable::Create(p, {{"B", 'C', 1, 0}}), DbfError);
  EXPECT_NO_THROW(DbfTable::Open(p));  // readers take no lock
  writer->Close();
  // Once the writer closes, the lock is free and a new writer can open the table.
  EXPECT_NO_THROW(DbfTable::Open(p, DbfTable::Mode::Write));
}

}  // namespace
}  // namespace lexi
