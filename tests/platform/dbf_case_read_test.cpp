// Reading records as the word count reads each case. Memos go into a
// buffer that is used again: every text comes back whole whatever the
// buffer held before, in any order of reading, for texts shorter and longer
// than the read window, and a pointer outside the file is an error for each
// memo format. Numbers of cross and weight fields: the usual ones and the
// tolerated forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

// A text of n bytes that never repeats within a window and holds no 0x1A
// (dBASE III memos end at that byte).
std::string Varied(size_t n, unsigned seed) {
  std::string s(n, ' ');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(0x20 + x % 0xD0);
  }
  return s;
}

struct Format {
  DbfMemoFormat format;
  uint32_t blockSize;
};
const Format kFormats[] = {
    {DbfMemoFormat::Dbt3, 512}, {DbfMemoFormat::Dbt4, 512}, {DbfMemoFormat::Dbt4, 64}, {DbfMemoFormat::Fpt, 64}};

TEST(DbfMemoRead, TextsIntoABufferUsedAgain) {
  // Longer than the read window (256 KiB) and than several of them, short,
  // empty, one byte.
  const std::vector<std::string> texts = {"first memo", Varied(600 * 1024, 1), "", "x", Varied(5000, 2),
                                          Varied(256 * 1024, 3), "last one\r\n"};
  for (const Format& f : kFormats) {
    SCOPED_TRACE(static_cast<int>(f.format));
    SCOPED_TRACE(f.blockSize);
    test::TestFolders tf;
    const fs::path path = tf.root() / "m.memo";
    DbfMemo::Create(path, f.format, f.blockSize);
    std::vector<uint32_t> blocks;
    {
      DbfMemo w(path, f.format, true);
      for (const std::string& t : texts) blocks.push_back(w.Append(t));
    }
    DbfMemo memo(path, f.format, false);
    // In file order (the read window runs forward), backwards and jumping.
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<size_t> backwards(order.rbegin(), order.rend());
    std::vector<size_t> jumping = {1, 3, 0, 5, 2, 6, 4, 1};
    std::string buffer = Varied(700 * 1024, 9);  // holds more than any text
    for (const auto* walk : {&order, &backwards, &jumping}) {
      for (const size_t i : *walk) {
        memo.Read(blocks[i], buffer);
        ASSERT_EQ(buffer.size(), texts[i].size()) << "text " << i;
        EXPECT_TRUE(buffer == texts[i]) << "text " << i;
      }
    }
    memo.Read(0, buffer);
    EXPECT_EQ(buffer, "");
  }
}

TEST(DbfMemoRead, PointerOutsideTheFileIsAnError) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(static_cast<int>(f.format));
    test::TestFolders tf;
    const fs::path path = tf.root() / "m.memo";
    DbfMemo::Create(path, f.format, f.blockSize);
    uint32_t last = 0;
    {
      DbfMemo w(path, f.format, true);
      last = w.Append("only text");
    }
    DbfMemo memo(path, f.format, false);
    const uint32_t pastEnd = static_cast<uint32_t>(fs::file_size(path) / f.blockSize);
    for (const uint32_t block : {pastEnd, pastEnd + 1, 0xFFFFFFFFu}) {
      std::string buffer = "held before";
      EXPECT_THROW(memo.Read(block, buffer), DbfError) << block;
      EXPECT_THROW(memo.Read(block), DbfError) << block;
    }
    // The reader goes on after an error.
    std::string buffer;
    memo.Read(last, buffer);
    EXPECT_EQ(buffer, "only text");
  }
}

// A table's fields read into one buffer give what FieldValue gives, field
// by field and record by record; a damaged memo pointer fails both ways.
TEST(DbfMemoRead, FieldTextOfEveryKindOfField) {
  test::TestFolders tf;
  const fs::path path = tf.root() / "T.DBF";
  const std::vector<std::string> memos = {"a memo", "", Varied(300 * 1024, 4), "short"};
  {
    auto t = DbfTable::Create(path, {{"NAME", 'C', 12, 0},
                                     {"NOTES", 'M', 10, 0},
                                     {"SCORE", 'N', 6, 2},
                                     {"DOC", 'G', 10, 0},
                                     {"OK", 'L', 1, 0}});
    for (size_t i = 0; i < memos.size(); ++i) {
      t->Append();
      t->SetString(0, i == 1 ? "" : "name " + std::to_string(i));
      t->SetMemo(1, memos[i]);
      if (i != 2) t->SetNumber(2, 1.25 * static_cast<double>(i));
      t->SetMemo(3, "{\\rtf1 doc " + std::to_string(i) + "\\par}");
      t->Post();
    }
    t->Close();
  }
  auto t = DbfTable::Open(path);
  std::string buffer = Varied(400 * 1024, 5);
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->Go(r);
    for (int f = 0; f < t->FieldCount(); ++f) {
      t->FieldText(f, buffer);
      EXPECT_EQ(buffer, t->FieldValue(f).text) << "record " << r << ", field " << f;
    }
    t->FieldText(1, buffer);
    EXPECT_TRUE(buffer == memos[r - 1]) << "record " << r;
  }
  // A memo pointer that is not a number.
  std::string bytes = test::ReadBytes(path);
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<size_t>(static_cast<uint8_t>(bytes[9])) << 8;
  bytes.replace(header + 1 + 12, 10, "   12x4   ");
  t.reset();
  tf.Write("T.DBF", bytes);
  t = DbfTable::Open(path);
  t->Go(1);
  EXPECT_THROW(t->FieldText(1, buffer), DbfError);
  EXPECT_THROW(t->FieldValue(1), DbfError);
}

// The text of a numeric field as stored, and the number read from it.
TEST(DbfCaseRead, NumbersOfAField) {
  struct Case {
    const char* stored;
    std::optional<double> number;
  };
  const Case cases[] = {
      {"  12.50", 12.5},   {"-3", -3.0},     {"7", 7.0},           {".5", 0.5},        {"5.", 5.0},
      {"-0.25", -0.25},    {"1,5", 1.5},     {"+2", 2.0},          {" +2.5 ", 2.5},    {"\t4", 4.0},
      {"", std::nullopt},  {"   ", std::nullopt}, {"-", std::nullopt}, {"12-3", std::nullopt},
      {"1.2.3", std::nullopt}, {"1,2,3", std::nullopt}, {"abc", std::nullopt}, {"1e3", 1000.0},
      {"00042", 42.0},
  };
  test::TestFolders tf;
  const fs::path path = tf.root() / "N.DBF";
  {
    auto t = DbfTable::Create(path, {{"RAW", 'C', 10, 0}});
    for (const Case& c : cases) {
      t->Append();
      t->SetString(0, c.stored);
      t->Post();
    }
    t->Close();
  }
  auto t = DbfTable::Open(path);
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->Go(r);
    const Case& c = cases[r - 1];
    EXPECT_EQ(t->GetNumber(0), c.number) << "\"" << c.stored << "\"";
  }
}

// A numeric field of width 6 with 2 decimals, its bytes written as they
// stand: every plain text (digits, a minus, a point, blanks) and the usual
// odd ones ("*****" of an overflow, "-0.00", blanks) reads as the full
// tolerant parse reads the trimmed text, through GetNumber and FieldValue,
// sign of zero included.
TEST(DbfCaseRead, PlainNumbersReadAsTheFullParseReadsThem) {
  std::vector<std::string> stored = {"*****", " -0.00", "  0.00", "      ", "  -.5", "  12.", "1.2.3", "  --1",
                                     "     -", "     .", " 12-3", "-.", "999.99", "-99.99", "0012.5"};
  const std::string alphabet = "0123456789-. ";
  uint32_t x = 2463534242u;
  for (int i = 0; i < 3000; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const size_t length = 1 + x % 6;
    std::string text;
    for (size_t k = 0; k < length; ++k) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      // Digits twice as often as the rest.
      text += alphabet[x % 2 ? x / 2 % 10 : 10 + x / 2 % 3];
    }
    stored.push_back(std::string(6 - text.size(), ' ') + text);  // right-aligned, as numbers are stored
  }
  test::TestFolders tf;
  const fs::path path = tf.root() / "N.DBF";
  {
    auto t = DbfTable::Create(path, {{"SCORE", 'C', 6, 0}});
    for (const std::string& text : stored) {
      t->Append();
      t->SetString(0, text);
      t->Post();
    }
    t->Close();
  }
  // The field made numeric, N(6,2), in its descriptor.
  std::string bytes = test::ReadBytes(path);
  bytes[32 + 11] = 'N';
  bytes[32 + 17] = 2;
  tf.Write("N.DBF", bytes);
  auto t = DbfTable::Open(path);
  ASSERT_EQ(t->FieldKind(0), XFieldKind::Numeric);
  size_t numbers = 0;
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->Go(r);
    const std::string& text = stored[r - 1];
    const size_t first = text.find_first_not_of(' ');
    const std::optional<double> expected =
        ParseDecimal(first == std::string::npos ? std::string_view() : std::string_view(text).substr(first));
    const std::optional<double> got = t->GetNumber(0);
    EXPECT_EQ(got, expected) << "\"" << text << "\"";
    if (got && expected) EXPECT_EQ(std::signbit(*got), std::signbit(*expected)) << "\"" << text << "\"";
    const XValue v = t->FieldValue(0);
    EXPECT_EQ(v.IsNull(), !expected.has_value()) << "\"" << text << "\"";
    if (expected && !v.IsNull()) EXPECT_EQ(v.number, *expected) << "\"" << text << "\"";
    numbers += expected.has_value();
  }
  // The table holds numbers and texts that are none.
  EXPECT_GT(numbers, stored.size() / 4);
  EXPECT_LT(numbers, stored.size());
}

}  // namespace
}  // namespace lexi
