/*
 * Tests the packed list format, in which a list of lines is joined with CRLF and stored as one raw
 * deflate stream. LoadPackedList replaces the caller's list only when the whole file inflates
 * cleanly. A missing file makes it return false, and a damaged one makes it throw PackedListError.
 * InflateRaw takes an optional cap on the output size.
 */
#include "platform/PackedList.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/TestFolders.h"

namespace lexi {

using Lines = std::vector<std::string>;

TEST(PackedList, RoundTripsLinesAndIsRealDeflate) {
  test::TestFolders t;
  Lines lines{"[Exceptions]", "CHILDREN=CHILD", "", "\x80\x81\x8D\xE9\xFF", "\tx = y "};
  // 20000 lines drawn from 97 distinct words make the text repetitive enough to pack below a tenth
  // of its size.
  for (int i = 0; i < 20000; ++i) lines.push_back("word" + std::to_string(i % 97));
  auto file = t.root() / "list.pck";
  SavePackedList(file, lines);

  // The stale entry shows that a successful load replaces the list rather than appending to it.
  Lines back{"stale"};
  ASSERT_TRUE(LoadPackedList(file, back));
  EXPECT_EQ(back, lines);

  // The file is one raw deflate stream of the CRLF text, much smaller than it.
  std::string bytes = test::ReadBytes(file);
  std::string text = JoinLinesCrlf(lines);
  EXPECT_LT(bytes.size() * 10, text.size());
  EXPECT_EQ(InflateRaw(bytes), text);

  // Overwrites; an empty list round-trips too.
  SavePackedList(file, {});
  ASSERT_TRUE(LoadPackedList(file, back));
  EXPECT_TRUE(back.empty());
}

TEST(PackedList, ReadsAStreamMadeByAnotherDeflater) {
  Lines lines;
  ASSERT_TRUE(LoadPackedList(test::Fixture("lemmatizer/python_packed.bin"), lines));
  EXPECT_EQ(lines, (Lines{"first line", "\xE9t\xE9 caf\xE9", "", "last"}));
}

TEST(PackedList, MissingFileLeavesTheListAlone) {
  test::TestFolders t;
  Lines lines{"kept"};
  EXPECT_FALSE(LoadPackedList(t.root() / "none.pck", lines));
  EXPECT_EQ(lines, Lines{"kept"});
}

TEST(PackedList, DamagedFilesGiveAnErrorNotACrash) {
  test::TestFolders t;
  std::string good = DeflateRaw("alpha\r\nbeta\r\ngamma\r\n");
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());

  const std::vector<std::pair<const char*, std::string>> cases{
      {"random bytes", noise},
      {"plain text", "[Exceptions]\r\nCHILDREN=CHILD\r\n"},
      {"empty file", ""},
      {"truncated stream", good.substr(0, good.size() - 3)},
      {"trailing bytes", good + "xyz"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    auto file = t.Write("bad.pck", bytes);
    Lines lines{"kept"};
    EXPECT_THROW(LoadPackedList(file, lines), PackedListError);
    EXPECT_EQ(lines, Lines{"kept"});
  }
  // Many short random inputs, run under the sanitizers: none may crash.
  for (int i = 0; i < 300; ++i) {
    std::string bytes(1 + rng() % 200, '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    (void)InflateRaw(bytes, 1 << 20);
  }
}

TEST(PackedList, RefusesToInflatePastTheCap) {
  std::string bomb = DeflateRaw(std::string(1 << 20, 'a'));
  EXPECT_LT(bomb.size(), 5000u);
  // Inflating 1 << 20 = 1048576 bytes under a cap of 524288 gives no value, while a cap equal to
  // the size succeeds.
  EXPECT_FALSE(InflateRaw(bomb, 1 << 19).has_value());
  EXPECT_EQ(InflateRaw(bomb, 1 << 20)->size(), size_t{1} << 20);
}

}  // namespace lexi
