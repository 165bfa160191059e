/*
 * Checks the code page layer against fixed expectations rather than the process locale. All 256
 * bytes must survive a trip through UTF-8 and through UTF-16. Selected high bytes must map to
 * their Unicode characters and back, and a character outside the code page must come back as '?'.
 * Letter tests and case maps are checked byte by byte. Whole-word characters are letters, digits,
 * underscore, apostrophe and hyphen.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace lexi::cp1252 {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  // Byte 0 is included, so the conversions must carry an embedded NUL rather than stop at it.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
  EXPECT_EQ(FromUtf16(ToUtf16(all)), all);
}

TEST(Cp1252, MapsTheHighBytesToTheirCharacters) {
  EXPECT_EQ(ToUtf8("\x80"), "\u20AC");
  EXPECT_EQ(ToUtf8("\x8A"), "\u0160");
  EXPECT_EQ(ToUtf8("\x9F"), "\u0178");
  EXPECT_EQ(ToUtf8("\xE9"), "\u00E9");
  EXPECT_EQ(FromUtf8("\u2019"), "\x92");
  EXPECT_EQ(FromUtf8("\u4E2D"), "?");  // no such character in the code page
}

// One row of expected classification: whether the byte is a letter, and what ToUpper and ToLower
// return for it. A byte without a case partner maps to itself both ways.
struct LetterCase {
  unsigned char byte;
  bool letter;
  unsigned char upper;
  unsigned char lower;
};

TEST(Cp1252, LetterAndCaseMapsFollowTheCodePage) {
  const LetterCase table[] = {
      {'a', true, 'A', 'a'},   {'Z', true, 'Z', 'z'},    {'5', false, '5', '5'},
      {0x8A, true, 0x8A, 0x9A}, {0x9A, true, 0x8A, 0x9A}, {0x8C, true, 0x8C, 0x9C},
      {0x9E, true, 0x8E, 0x9E}, {0x9F, true, 0x9F, 0xFF}, {0xFF, true, 0x9F, 0xFF},
      {0xC0, true, 0xC0, 0xE0}, {0xE0, true, 0xC0, 0xE0}, {0xDE, true, 0xDE, 0xFE},
      {0xD7, false, 0xD7, 0xD7}, {0xF7, false, 0xF7, 0xF7}, {0xDF, true, 0xDF, 0xDF},
      {0xA0, false, 0xA0, 0xA0}, {0xB5, true, 0xB5, 0xB5}, {0x83, true, 0x83, 0x83},
      {0xAA, true, 0xAA, 0xAA}, {0x80, false, 0x80, 0x80}, {0x92, false, 0x92, 0x92},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(static_cast<int>(row.byte));
    EXPECT_EQ(IsLetter(row.byte), row.letter);
    EXPECT_EQ(ToUpper(row.byte), row.upper);
    EXPECT_EQ(ToLower(row.byte), row.lower);
  }
  // Beyond the table rows, every byte from 0xC0 to 0xFF must count as a letter except 0xD7 and
  // 0xF7, which the table lists as non-letters.
  for (int c = 0xC0; c <= 0xFF; ++c)
    if (c != 0xD7 && c != 0xF7) {
      EXPECT_TRUE(IsLetter(static_cast<unsigned char>(c))) << c;
    }
}

TEST(Cp1252, WholeWordCharactersAreLettersDigitsAndJoiners) {
  const std::pair<unsigned char, bool> table[] = {
      {'a', true},  {'Z', true},  {0xE9, true},  {0x8A, true},  {'0', true},  {'9', true},
      {'_', true},  {'\'', true}, {'-', true},   {' ', false},   {'.', false}, {',', false},
      {'#', false}, {0x92, false}, {0x96, false}, {0xD7, false}, {'\n', false},
  };
  for (const auto& [byte, word] : table) EXPECT_EQ(IsWholeWordChar(byte), word) << static_cast<int>(byte);
}

TEST(Cp1252, StringCaseMapsDoNotDependOnTheProcessLocale) {
  // The literal is split before "e" and "E" because both are hex digits and would otherwise extend
  // the \xDF escape. 0xDF has no single-byte upper case, so it stays unchanged.
  EXPECT_EQ(ToUpper("caf\xE9 stra\xDF" "e"), "CAF\xC9 STRA\xDF" "E");
  EXPECT_EQ(ToLower("\xC9T\xC9"), "\xE9t\xE9");
}

}  // namespace lexi::cp1252
