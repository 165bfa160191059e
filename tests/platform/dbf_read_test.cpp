// Reading tables written by other programs: python3-dbf (dBASE III, FoxPro,
// Visual FoxPro) and the byte-assembled dBASE IV table (see
// tests/fixtures/dbf/make_fixtures.py and make_dbase4.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/DbfTable.h"
#include "platform/XbaseExpr.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

XDate Ymd(int y, int m, int d) { return XbaseDateFromYmd(y, m, d); }

// The 200-line memo of make_fixtures.py, in cp1252 (0x96 is the en dash).
std::string LongMemo() {
  std::string s;
  char b[64];
  for (int i = 0; i < 200; ++i) {
    // Each formatted line is about two dozen bytes, well within b, so snprintf never truncates;
    // the single-byte codes stay as they are, so the comparison is on the raw stored bytes.
    std::snprintf(b, sizeof b, "line %04d caf\xe9 \x96 text\r\n", i);
    s += b;
  }
  return s;
}

// Opens a fixture for reading and looks fields up by name; a missing name records a failure naming
// the field and falls back to index 0, so the test goes on instead of throwing.
struct Reader {
  std::unique_ptr<DbfTable> t;
  explicit Reader(const std::string& fixture) : t(DbfTable::Open(test::Fixture("dbf/" + fixture))) {}
  int F(const char* name) const {
    auto i = t->FieldIndex(name);
    EXPECT_TRUE(i.has_value()) << name;
    return i.value_or(0);
  }
  std::string S(const char* n) const { return t->GetString(F(n)); }
  // The typed getters return an empty optional for a blank field, which lets the tests tell blank
  // apart from a stored zero or false.
  std::optional<double> N(const char* n) const { return t->GetNumber(F(n)); }
  std::optional<bool> L(const char* n) const { return t->GetLogical(F(n)); }
  std::optional<XDate> D(const char* n) const { return t->GetDate(F(n)); }
};

TEST(DbfRead, DbaseIIIWithDbtMemo) {
  Reader r("db3memo.dbf");
  EXPECT_EQ(r.t->Version(), 0x83);
  EXPECT_EQ(r.t->CodePageMark(), 0x03);
  EXPECT_EQ(r.t->MemoFormat(), DbfMemoFormat::Dbt3);
  ASSERT_EQ(r.t->RecordCount(), 4u);
  ASSERT_EQ(r.t->FieldCount(), 6);

  // Records are numbered from 1; moving to a number outside 1 to RecordCount throws, as the end of
  // this test checks.
  r.t->Go(1);
  // The lowercase name finds NAME, so field lookup ignores letter case; GetString drops the
  // padding that FieldValue keeps.
  EXPECT_EQ(r.S("name"), "Anna M\xfcller");
  // The evaluator sees character fields as stored, padded to their width.
  EXPECT_EQ(r.t->FieldValue(r.F("NAME")).text, "Anna M\xfcller         ");
  EXPECT_EQ(r.N("AGE"), 34);
  EXPECT_EQ(r.N("SCORE"), 1.5);
  EXPECT_EQ(r.L("OK"), true);
  EXPECT_EQ(r.D("BORN"), Ymd(1990, 5, 17));
  EXPECT_EQ(r.S("NOTES"), "first memo\r\nline two");
  EXPECT_FALSE(r.t->Deleted());

  // Blank numbers, logicals and dates are missing, never 0.
  r.t->Go(2);
  for (const char* f : {"AGE", "SCORE", "OK", "BORN"}) EXPECT_TRUE(r.t->FieldValue(r.F(f)).IsNull()) << f;
  // A blank memo is not null: it reads as an empty Character value.
  EXPECT_EQ(r.t->FieldValue(r.F("NOTES")).type, XValue::Type::Character);
  EXPECT_EQ(r.S("NOTES"), "");

  r.t->Go(3);
  // A deleted record stays readable, its memo included; only the mark differs.
  EXPECT_TRUE(r.t->Deleted());
  EXPECT_EQ(r.S("NOTES"), "deleted record memo");

  r.t->Go(4);
  EXPECT_EQ(r.N("AGE"), 0);  // a stored 0 stays 0
  EXPECT_EQ(r.t->FieldValue(r.F("AGE")).type, XValue::Type::Numeric);
  EXPECT_EQ(r.S("NOTES"), LongMemo());
  EXPECT_EQ(r.t->RecNo(), 4u);
  // Both ends of the range are checked: one past the last record, and record 0.
  EXPECT_THROW(r.t->Go(5), DbfError);
  EXPECT_THROW(r.t->Go(0), DbfError);
}

TEST(DbfRead, FoxProWithFptMemo) {
  Reader r("foxmemo.dbf");
  EXPECT_EQ(r.t->Version(), 0xF5);
  EXPECT_EQ(r.t->MemoFormat(), DbfMemoFormat::Fpt);
  ASSERT_EQ(r.t->RecordCount(), 3u);
  r.t->Go(1);
  EXPECT_EQ(r.S("NAME"), "Carl");
  EXPECT_EQ(r.N("SCORE"), 3.125);
  EXPECT_EQ(r.L("OK"), false);
  EXPECT_EQ(r.D("BORN"), Ymd(1970, 1, 1));
  EXPECT_EQ(r.S("NOTES"), "fox memo");
  r.t->Go(2);
  EXPECT_FALSE(r.N("AGE").has_value());
  EXPECT_FALSE(r.N("SCORE").has_value());
  EXPECT_FALSE(r.L("OK").has_value());  // "?" is unknown
  EXPECT_EQ(r.S("NOTES"), LongMemo());
  r.t->Go(3);
  EXPECT_EQ(r.N("SCORE"), -0.5);
  EXPECT_EQ(r.D("BORN"), Ymd(2024, 2, 29));
  EXPECT_EQ(r.S("NOTES"), "");
  // FieldClass reports how a field is stored, which is separate from the kind the expression
  // evaluator uses (compare FieldKind in the next test).
  EXPECT_EQ(r.t->FieldClass(r.F("SCORE")), DbfFieldClass::Float);
  EXPECT_EQ(r.t->FieldClass(r.F("AGE")), DbfFieldClass::SmallInt);
}

TEST(DbfRead, VisualFoxProBinaryFields) {
  Reader r("vfp.dbf");
  EXPECT_EQ(r.t->Version(), 0x30);
  ASSERT_EQ(r.t->FieldCount(), 9);  // _NullFlags is not a user field
  EXPECT_FALSE(r.t->FieldIndex("_NullFlags").has_value());
  r.t->Go(1);
  EXPECT_EQ(r.N("DBL"), 2.5);
  EXPECT_EQ(r.N("CNT"), -7);
  EXPECT_DOUBLE_EQ(*r.N("AMT"), 12.3455);  // python3-dbf stores 12.3456 as 123455 ten-thousandths
  EXPECT_EQ(r.D("WHEN"), Ymd(2020, 3, 4));
  // GetTimeOfDay returns milliseconds after midnight: 05:06:07 is 18367 seconds, so 18367000.
  EXPECT_EQ(r.t->GetTimeOfDay(r.F("WHEN")), (5 * 3600 + 6 * 60 + 7) * 1000u);
  // A DateTime read as a string is the date and time as fourteen digits, YYYYMMDDhhmmss.
  EXPECT_EQ(r.S("WHEN"), "20200304050607");
  EXPECT_EQ(r.S("NOTES"), "vfp memo \xe9");
  EXPECT_EQ(r.N("MAYBE"), 12.5);
  r.t->Go(2);
  // The extreme double and a 32-bit integer near its maximum come back exactly.
  EXPECT_EQ(r.N("DBL"), -1.66e308);
  EXPECT_EQ(r.N("CNT"), 2147483646);
  EXPECT_DOUBLE_EQ(*r.N("AMT"), -0.0001);
  // Blank DateTime and MAYBE fields are null, not a zero date or number.
  EXPECT_TRUE(r.t->FieldValue(r.F("WHEN")).IsNull());
  EXPECT_TRUE(r.t->FieldValue(r.F("MAYBE")).IsNull());
  EXPECT_EQ(r.S("NOTES"), LongMemo());

  using C = DbfFieldClass;
  std::vector<std::pair<const char*, C>> classes = {{"NAME", C::String},   {"DBL", C::Double},
                                                    {"CNT", C::Integer},   {"AMT", C::Currency},
                                                    {"WHEN", C::DateTime}, {"OK", C::Boolean},
                                                    {"BORN", C::Date},     {"NOTES", C::Memo}};
  for (auto [name, cls] : classes) EXPECT_EQ(r.t->FieldClass(r.F(name)), cls) << name;
  // The evaluator sees a DateTime as a Date and a currency as Numeric, though their storage
  // classes differ.
  EXPECT_EQ(r.t->FieldKind(r.F("WHEN")), XFieldKind::Date);
  EXPECT_EQ(r.t->FieldKind(r.F("AMT")), XFieldKind::Numeric);
}

TEST(DbfRead, VisualFoxProNullFlag) {
  // Set MAYBE's null bit (the first nullable field: bit 0) in record 1.
  test::TestFolders tf;
  fs::copy_file(test::Fixture("dbf/vfp.dbf"), tf.root() / "vfp.dbf");
  fs::copy_file(test::Fixture("dbf/vfp.fpt"), tf.root() / "vfp.fpt");
  std::string bytes = test::ReadBytes(tf.root() / "vfp.dbf");
  // The header length and the record length are little-endian 16-bit values at bytes 8-9 and
  // 10-11.
  size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  size_t recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  // Record 1 starts at headerLength and spans recordLength bytes, so this byte is the first of its
  // last two.
  bytes[headerLength + recordLength - 2] |= 1;  // _NullFlags are the last 2 bytes of the record
  tf.Write("vfp.dbf", bytes);
  auto t = DbfTable::Open(tf.root() / "vfp.dbf");
  t->Go(1);
  EXPECT_TRUE(t->FieldValue(*t->FieldIndex("MAYBE")).IsNull());
  // Only the flagged field turns null; DBL in the same record reads as before.
  EXPECT_EQ(t->GetNumber(*t->FieldIndex("DBL")), 2.5);
}

TEST(DbfRead, DbaseIVWithDbtMemoAndLongCharacter) {
  Reader r("DBASE4.DBF");
  EXPECT_EQ(r.t->Version(), 0x8B);
  EXPECT_EQ(r.t->CodePageMark(), 0x57);
  EXPECT_EQ(r.t->MemoFormat(), DbfMemoFormat::Dbt4);
  ASSERT_EQ(r.t->RecordCount(), 3u);
  // A character width over 255 is kept whole: 300 here.
  EXPECT_EQ(r.t->FieldWidth(r.F("LONGTXT")), 300);
  EXPECT_EQ(r.t->FieldDecimals(r.F("AMOUNT")), 2);
  r.t->Go(1);
  EXPECT_EQ(r.S("NAME"), "Ida");
  EXPECT_EQ(r.S("LONGTXT"), std::string(299, 'x') + "!");
  EXPECT_EQ(r.N("AMOUNT"), 1234.5);
  EXPECT_EQ(r.L("FLAG"), true);
  EXPECT_EQ(r.D("DAY"), Ymd(2023, 11, 5));
  EXPECT_EQ(r.S("NOTE"), "dBASE IV memo");
  r.t->Go(2);
  EXPECT_TRUE(r.t->Deleted());
  EXPECT_EQ(r.S("LONGTXT"), "deleted");
  r.t->Go(3);
  EXPECT_FALSE(r.N("AMOUNT").has_value());
  EXPECT_FALSE(r.L("FLAG").has_value());
  EXPECT_FALSE(r.D("DAY").has_value());
  std::string expected;
  // Seven runs of the 95 printable ASCII codes 32 to 126: a 665-byte memo.
  for (int i = 0; i < 7; ++i)
    for (int c = 32; c < 127; ++c) expected += static_cast<char>(c);
  EXPECT_EQ(r.S("NOTE"), expected);
}

TEST(DbfRead, MemoFoundRegardlessOfLetterCase) {
  test::TestFolders tf;
  // The table's name and its memo's name differ only in letter case, and the memo is still found.
  fs::copy_file(test::Fixture("dbf/db3memo.dbf"), tf.root() / "Survey.DBF");
  fs::copy_file(test::Fixture("dbf/db3memo.dbt"), tf.root() / "survey.dbt");
  auto t = DbfTable::Open(tf.root() / "Survey.DBF");
  t->Go(1);
  EXPECT_EQ(t->GetString(*t->FieldIndex("NOTES")), "first memo\r\nline two");
}

}  // namespace
}  // namespace lexi
