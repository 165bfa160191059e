// Damaged and lying tables and memo files give a clear error, never a read
// outside the file (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/DbfMemo.h"
#include "platform/DbfTable.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Opens the table, then reads every field of every record.
void ReadAll(const fs::path& p) {
  auto t = DbfTable::Open(p);
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->Go(r);
    for (int f = 0; f < t->FieldCount(); ++f) t->FieldValue(f);
  }
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbfError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(DbfBadInput, DamagedTables) {
  const std::string good = test::ReadBytes(test::Fixture("dbf/foxmemo.dbf"));
  const std::string memo = test::ReadBytes(test::Fixture("dbf/foxmemo.fpt"));
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  std::vector<Case> cases = {
      {"empty", [](std::string& b) { b.clear(); }, "not a dBASE file"},
      {"header cut", [](std::string& b) { b.resize(20); }, "not a dBASE file"},
      {"text file", [](std::string& b) { b = std::string(600, 'x'); }, "not a dBASE file"},
      {"dBASE 7 version", [](std::string& b) { b[0] = 0x04; }, "not a dBASE file"},
      {"header length beyond the file", [](std::string& b) { Put16(b, 8, 60000); }, "not a dBASE file"},
      {"header length too small", [](std::string& b) { Put16(b, 8, 20); }, "not a dBASE file"},
      {"no terminator", [](std::string& b) { b[32 + 6 * 32] = 'X'; }, "not a dBASE file"},
      {"record length shorter than fields", [](std::string& b) { Put16(b, 10, 30); }, "not a dBASE file"},
      {"record count too large", [](std::string& b) { b[4] = 100; }, "damaged dBASE file"},
      {"record count huge", [](std::string& b) { b[7] = '\x7F'; }, "damaged dBASE file"},
      {"records cut", [](std::string& b) { b.resize(b.size() - 30); }, "damaged dBASE file"},
      {"field width 0", [](std::string& b) { b[32 + 16] = 0; }, "not a dBASE file"},
      {"date field width 3", [](std::string& b) { b[32 + 4 * 32 + 16] = 3; }, "not a dBASE file"},
      {"unknown field type", [](std::string& b) { b[32 + 11] = 'Q'; }, "unsupported field type"},
      // The last 10 bytes of the file are the memo pointer of the last record.
      {"memo pointer not a number", [](std::string& b) { b.replace(b.size() - 10, 10, "      12x4"); },
       "bad memo pointer"},
      {"memo pointer beyond the memo file", [](std::string& b) { b.replace(b.size() - 10, 10, "     99999"); },
       "outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestFolders tf;
    std::string bytes = good;
    c.damage(bytes);
    fs::path p = tf.Write("t.dbf", bytes);
    tf.Write("t.fpt", memo);
    std::string error = ErrorOf([&] { ReadAll(p); });
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(DbfBadInput, DamagedMemoFiles) {
  // foxmemo.fpt: block size 128 at bytes 6-7.
  const std::string memo = test::ReadBytes(test::Fixture("dbf/foxmemo.fpt"));
  size_t first = 0;  // byte offset of record 1's memo
  {
    auto t = DbfTable::Open(test::Fixture("dbf/foxmemo.dbf"));
    t->Go(1);
    first = std::stoul(std::string(t->RawField(*t->FieldIndex("NOTES")))) * 128;
  }
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  std::vector<Case> cases = {
      {"memo file missing", nullptr, "memo file missing"},
      {"header cut", [](std::string& b) { b.resize(5); }, "header too short"},
      {"block size 0", [](std::string& b) { b[6] = b[7] = 0; }, "block size 0"},
      {"block length beyond the file", [&](std::string& b) { b[first + 4] = '\x7F'; }, "longer than the file"},
      {"file cut inside a memo", [&](std::string& b) { b.resize(first + 10); }, "longer than the file"},
      {"block size larger than the file", [](std::string& b) { b[6] = '\x7F'; }, "outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestFolders tf;
    fs::copy_file(test::Fixture("dbf/foxmemo.dbf"), tf.root() / "t.dbf");
    if (c.damage) {
      std::string bytes = memo;
      c.damage(bytes);
      tf.Write("t.fpt", bytes);
    }
    std::string error = ErrorOf([&] { ReadAll(tf.root() / "t.dbf"); });
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// With blocks smaller than the 512-byte header, the first blocks lie inside
// the header: a pointer to one of them is a damaged record, never the
// header's bytes read as a memo.
TEST(DbfBadInput, MemoPointerIntoTheHeader) {
  for (DbfMemoFormat format : {DbfMemoFormat::Fpt, DbfMemoFormat::Dbt4})
    for (uint32_t blockSize : {32u, 64u, 128u, 256u}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " " + std::to_string(blockSize));
      test::TestFolders tf;
      const fs::path p = tf.root() / "m.fpt";
      DbfMemo::Create(p, format, blockSize);
      uint32_t first = 0;
      {
        DbfMemo writer(p, format, true);
        first = writer.Append("hello");
      }
      EXPECT_EQ(first, 512 / blockSize);
      DbfMemo memo(p, format, false);
      EXPECT_EQ(memo.Read(first), "hello");
      for (uint32_t block = 1; block < first; ++block) {
        const std::string error = ErrorOf([&] { memo.Read(block); });
        EXPECT_NE(error.find("inside the header"), std::string::npos) << block << ": " << error;
      }
    }
}

TEST(DbfBadInput, DbaseMemoWithoutEndMarkOrBlockMark) {
  // A dBASE III memo that runs to the end of the file, and a dBASE IV block
  // without its mark (read like dBASE III text), stop at the file's end.
  test::TestFolders tf;
  fs::copy_file(test::Fixture("dbf/DBASE4.DBF"), tf.root() / "t.dbf");
  std::string memo = test::ReadBytes(test::Fixture("dbf/DBASE4.DBT"));
  memo[512] = 'A';  // first memo block (block 2 of 256 bytes) loses its FF FF 08 00 mark
  memo.resize(512 + 20);
  tf.Write("t.dbt", memo);
  auto t = DbfTable::Open(tf.root() / "t.dbf");
  t->Go(1);
  std::string text = t->GetString(*t->FieldIndex("NOTE"));
  EXPECT_EQ(text.size(), 20u);
  EXPECT_EQ(text.substr(0, 1), "A");
  t->Go(3);
  EXPECT_THROW(t->GetString(*t->FieldIndex("NOTE")), DbfError);  // block 5 is past the cut
}

TEST(DbfBadInput, SmtMemoOfVersionE5IsNotSupported) {
  test::TestFolders tf;
  std::string bytes = test::ReadBytes(test::Fixture("dbf/db3memo.dbf"));
  bytes[0] = static_cast<char>(0xE5);
  fs::path p = tf.Write("six.dbf", bytes);
  auto t = DbfTable::Open(p);  // the other fields stay readable
  t->Go(1);
  EXPECT_EQ(t->GetString(*t->FieldIndex("NAME")), "Anna M\xfcller");
  std::string error = ErrorOf([&] { t->GetString(*t->FieldIndex("NOTES")); });
  EXPECT_NE(error.find("not supported"), std::string::npos) << error;
  // Adding plain fields works on such a table; adding a memo field does not.
  EXPECT_NO_THROW(DbfAddFields(p, {{"N1", 'N', 3, 0}}));
  EXPECT_THROW(DbfAddFields(p, {{"M1", 'M', 10, 0}}), DbfError);
}

}  // namespace
}  // namespace lexi
