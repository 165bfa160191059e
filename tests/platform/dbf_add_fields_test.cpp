// Adding fields to an existing table: byte layout, memo files, and the
// original left untouched whenever the operation fails.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/DbfTable.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

// Reads a little-endian 16-bit value at `at`. The tests use it on the header length at byte 8 and
// the record length at byte 10.
uint32_t U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// A dBASE III table built byte by byte: fields NAME C(20) and VALUE N(20,2),
// so header length 97 and record length 41; `extraByte` adds the byte some
// writers put after the terminator (header length 98).
std::string HandMadeTable(bool extraByte, int records) {
  // Only the low byte of the four-byte record count at offset 4 is set, so `records` must stay
  // below 256. Header length 97 is 32 + 2 × 32 + 1 terminator. Record length 41 is 1 deletion flag
  // + 20 + 20.
  std::string h(32, '\0');
  h[0] = 0x03;
  h[4] = static_cast<char>(records);
  h[8] = extraByte ? 98 : 97;
  h[10] = 41;
  // Each descriptor is 32 bytes: the zero-padded name from byte 0, the type at 11, the width at 16
  // and the decimals at 17.
  auto desc = [](const char* name, char type, int len, int dec) {
    std::string d(32, '\0');
    d.replace(0, std::strlen(name), name);
    d[11] = type;
    d[16] = static_cast<char>(len);
    d[17] = static_cast<char>(dec);
    return d;
  };
  h += desc("NAME", 'C', 20, 0) + desc("VALUE", 'N', 20, 2) + "\x0D";
  if (extraByte) h += '\0';
  for (int i = 0; i < records; ++i) {
    std::string name = "case " + std::to_string(i + 1);
    std::string value = std::to_string(i) + ".25";
    // Each record is a blank deletion flag, the name left-aligned in 20 bytes and the value
    // right-aligned in 20. Record i + 1 holds "case i+1" and "i.25", so record 3 has VALUE 2.25.
    h += " " + name + std::string(20 - name.size(), ' ') + std::string(20 - value.size(), ' ') + value;
  }
  // 0x1A closes the file after the last record.
  return h + "\x1A";
}

TEST(DbfAddFields, TwoNumericFieldsOnA97By41Header) {
  for (bool extra : {false, true}) {
    SCOPED_TRACE(extra ? "extra byte after the terminator" : "plain header");
    test::TestFolders tf;
    std::string old = HandMadeTable(extra, 3);
    fs::path p = tf.Write("SURVEY.DBF", old);
    std::vector<int> percents;
    // Two more descriptors take the header from 97 (or 98) to 161, which is 32 + 4 × 32 + 1, so
    // any stray byte after the old terminator is not carried over. Each record grows by 5 + 5
    // bytes, from 41 to 51.
    DbfAddFields(p, {{"WORD1", 'N', 5, 0}, {"WORD2", 'N', 5, 0}}, [&](int pc) { percents.push_back(pc); });
    std::string now = test::ReadBytes(p);
    EXPECT_EQ(U16(now, 8), 161u);
    EXPECT_EQ(U16(now, 10), 51u);
    EXPECT_EQ(now.substr(0, 8), old.substr(0, 8));                 // version, date, count kept
    EXPECT_EQ(now.substr(32, 64), old.substr(32, 64));             // old descriptors kept
    std::string d = now.substr(96, 32);
    EXPECT_EQ(d.substr(0, 11), std::string("WORD1\0\0\0\0\0\0", 11));
    EXPECT_EQ(d[11], 'N');
    EXPECT_EQ(d[16], 5);
    EXPECT_EQ(d[17], 0);
    // The terminator follows the four descriptors at 32 + 4 × 32 = 160.
    EXPECT_EQ(now[160], '\x0D');
    size_t oldH = extra ? 98 : 97;
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(now.substr(161 + r * 51, 51), old.substr(oldH + r * 41, 41) + std::string(10, ' '));
    // 161 header bytes, plus 3 records × 51, plus the closing 0x1A, gives 315 bytes.
    EXPECT_EQ(now.size(), 161u + 3 * 51 + 1);
    EXPECT_EQ(now.back(), '\x1A');
    EXPECT_EQ(percents.back(), 100);
    auto t = DbfTable::Open(p);
    t->Go(3);
    EXPECT_EQ(t->GetNumber(*t->FieldIndex("VALUE")), 2.25);
    EXPECT_FALSE(t->GetNumber(*t->FieldIndex("WORD2")).has_value());  // blank: missing
    // The folder must hold the same 4 entries counted after failed rewrites, so a work file left
    // next to the table would change the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(tf.root()), fs::directory_iterator()), 4);
  }
}

TEST(DbfAddFields, BinaryFieldsAreZeroFilledAndWritable) {
  test::TestFolders tf;
  fs::path p = tf.Write("t.dbf", HandMadeTable(false, 2));
  // Both fields are requested with width 8, yet CNT is checked below to have width 4. New binary
  // fields start zero-filled, not blank, so they read as 0 rather than as missing.
  DbfAddFields(p, {{"PCT", 'B', 8, 0}, {"CNT", 'I', 8, 0}});
  auto t = DbfTable::Open(p, DbfTable::Mode::Write);
  EXPECT_EQ(t->FieldWidth(*t->FieldIndex("CNT")), 4);
  t->Go(1);
  EXPECT_EQ(t->GetNumber(*t->FieldIndex("PCT")), 0.0);
  EXPECT_EQ(t->GetNumber(*t->FieldIndex("CNT")), 0.0);
  t->SetNumber(*t->FieldIndex("PCT"), 12.5);
  // Leaving record 1 and coming back checks that the value set by SetNumber survives the move away
  // from the record.
  t->Go(2);
  t->Go(1);
  EXPECT_EQ(t->GetNumber(*t->FieldIndex("PCT")), 12.5);
}

TEST(DbfAddFields, KeepsTheMemoFileAndItsMemos) {
  for (auto [table, memo] : {std::pair{"db3memo.dbf", "db3memo.dbt"}, std::pair{"foxmemo.dbf", "foxmemo.fpt"},
                             std::pair{"DBASE4.DBF", "DBASE4.DBT"}, std::pair{"vfp.dbf", "vfp.fpt"}}) {
    SCOPED_TRACE(table);
    test::TestFolders tf;
    fs::copy_file(test::Fixture(std::string("dbf/") + table), tf.root() / table);
    fs::copy_file(test::Fixture(std::string("dbf/") + memo), tf.root() / memo);
    std::vector<std::string> before;
    {
      auto t = DbfTable::Open(tf.root() / table);
      for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
        t->Go(r);
        for (int f = 0; f < t->FieldCount(); ++f) before.push_back(t->GetString(f));
      }
    }
    DbfAddFields(tf.root() / table, {{"EXTRA", 'N', 5, 0}, {"MORE", 'M', 10, 0}});
    // The memo file must match the fixture byte for byte, so the old memo pointers stay valid
    // after the rewrite.
    EXPECT_EQ(test::ReadBytes(tf.root() / memo), test::ReadBytes(test::Fixture(std::string("dbf/") + memo)));
    auto t = DbfTable::Open(tf.root() / table, DbfTable::Mode::Write);
    std::vector<std::string> after;
    for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
      t->Go(r);
      // The two added fields come last, so only the older fields are compared with the texts read
      // before.
      for (int f = 0; f < t->FieldCount() - 2; ++f) after.push_back(t->GetString(f));
      EXPECT_EQ(t->GetString(*t->FieldIndex("MORE")), "");
    }
    EXPECT_EQ(after, before);
    t->Go(1);
    t->SetMemo(*t->FieldIndex("MORE"), "added memo");
    t->SetInteger(*t->FieldIndex("EXTRA"), 5);
    // The table is closed before reopening so that the new memo and integer are read back from the
    // files.
    t->Close();
    auto again = DbfTable::Open(tf.root() / table);
    again->Go(1);
    EXPECT_EQ(again->GetString(*again->FieldIndex("MORE")), "added memo");
  }
}

TEST(DbfAddFields, MemoFieldOnATableWithoutMemoCreatesTheMemoFile) {
  test::TestFolders tf;
  fs::path p = tf.Write("plain.dbf", HandMadeTable(false, 1));
  DbfAddFields(p, {{"TEXT", 'M', 10, 0}});
  // A memo field on a table without a memo file creates one with the table's stem and .dbt. The
  // version byte is then expected to be 0x83 instead of 0x03.
  EXPECT_TRUE(fs::exists(tf.root() / "plain.dbt"));
  auto t = DbfTable::Open(p, DbfTable::Mode::Write);
  EXPECT_EQ(t->Version(), 0x83);
  t->Go(1);
  t->SetMemo(*t->FieldIndex("TEXT"), "hello");
  t->Go(1);
  EXPECT_EQ(t->GetString(*t->FieldIndex("TEXT")), "hello");
}

TEST(DbfAddFields, FailureLeavesTheTableUnchanged) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<DbfFieldSpec> fields;
  };
  std::string unknownVersion = HandMadeTable(false, 2);
  unknownVersion[0] = 0x04;
  std::string truncated = HandMadeTable(false, 3);
  // The file is cut inside the second record: 97 + 41 + 10 bytes leave one whole record and 10
  // bytes, while the header counts 3.
  truncated.resize(97 + 41 + 10);
  // Name checks ignore case, so 'value' clashes with VALUE and 'A' with 'a'. Names longer than 10
  // characters are refused. A 65500-byte field gives a 65541-byte record, too large for the 16-bit
  // record length.
  std::vector<Case> cases = {
      {"duplicate name", HandMadeTable(false, 2), {{"value", 'N', 5, 0}}},
      {"duplicate new names", HandMadeTable(false, 2), {{"A", 'N', 5, 0}, {"a", 'N', 5, 0}}},
      {"name too long", HandMadeTable(false, 2), {{"ELEVENCHARS", 'N', 5, 0}}},
      {"unknown type", HandMadeTable(false, 2), {{"A", 'Q', 5, 0}}},
      {"record too long", HandMadeTable(false, 2), {{"A", 'C', 65500, 0}}},
      {"unknown version", unknownVersion, {{"A", 'N', 5, 0}}},
      {"records missing", truncated, {{"A", 'N', 5, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestFolders tf;
    fs::path p = tf.Write("t.dbf", c.bytes);
    EXPECT_THROW(DbfAddFields(p, c.fields), DbfError);
    // After every failure, the file must keep its exact bytes and the folder must hold no extra
    // file.
    EXPECT_EQ(test::ReadBytes(p), c.bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(tf.root()), fs::directory_iterator()), 4);
  }
}

TEST(DbfAddFields, RecordsPastTheHeadersCountAreCarriedOverOrTheRewriteIsRefused) {
  // Three records stored, two counted: a writer stopped before counting
  // the third. The rewrite keeps it, widened and still uncounted.
  std::string old = HandMadeTable(false, 3);
  old[4] = 2;
  test::TestFolders tf;
  fs::path p = tf.Write("SURVEY.DBF", old);
  DbfAddFields(p, {{"WORD1", 'N', 5, 0}});
  std::string now = test::ReadBytes(p);
  EXPECT_EQ(now[4], 2);
  // Header 129 is 32 + 3 × 32 + 1, and record 46 is 41 + 5. All three stored records are written,
  // then 0x1A, while the count stays 2.
  ASSERT_EQ(now.size(), 129u + 3 * 46 + 1);
  EXPECT_EQ(now.substr(129 + 2 * 46, 46), old.substr(97 + 2 * 41, 41) + std::string(5, ' '));
  EXPECT_EQ(now.back(), '\x1A');

  // Bytes that are not a whole record: the table is left as it was.
  std::string torn = HandMadeTable(false, 3);
  torn[4] = 2;
  // Three bytes inserted before the 0x1A leave 41 + 3 = 44 bytes after the second counted record,
  // which is not a whole record. The error message must report that number.
  torn.insert(torn.size() - 1, "xyz");
  fs::path q = tf.Write("TORN.DBF", torn);
  try {
    DbfAddFields(q, {{"WORD1", 'N', 5, 0}});
    ADD_FAILURE() << "the torn table was rewritten";
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("TORN.DBF holds 44 bytes after its last record"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(test::ReadBytes(q), torn);
}

TEST(DbfAddFields, ATableReachedThroughALinkIsRewrittenWhereItLives) {
  test::TestFolders tf;
  std::string old = HandMadeTable(false, 2);
  fs::path real = tf.Write("store/SURVEY.DBF", old);
  fs::path link = tf.root() / "SURVEY.DBF";
  // The link target is relative, so it resolves from the link's folder to store/SURVEY.DBF.
  fs::create_symlink("store/SURVEY.DBF", link);
  DbfAddFields(link, {{"WORD1", 'N', 5, 0}});
  // The path remains a link, and the file it points to now has record length 46. So the rewrite
  // replaced the target, not the link.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(U16(test::ReadBytes(real), 10), 46u);
  auto t = DbfTable::Open(link);
  EXPECT_TRUE(t->FieldIndex("WORD1").has_value());
  // No work file was left in either folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace lexi
