#include "platform/RtfReader.h"

#include <gtest/gtest.h>

#include <string>

namespace lexi {

namespace {

struct TextCase {
  const char* what;
  std::string rtf;
  std::string text;
};

}  // namespace

TEST(RtfReader, PlainTextOfTheBody) {
  const TextCase cases[] = {
      {"tables and paragraphs",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
       "{\\stylesheet{\\s0 Normal;}}\\pard\\f0\\fs20 Hello\\par World\\par}",
       "Hello\r\nWorld\r\n"},
      {"line ends in the RTF are not text", "{\\rtf1 ab\r\ncd\nef}", "abcdef"},
      {"backslash before a line end is a paragraph", "{\\rtf1 a\\\r\nb}", "a\r\nb"},
      {"escapes and special characters",
       "{\\rtf1 caf\\'e9 \\{x\\} a\\\\b\\tab c\\~d\\emdash e\\lquote f\\rquote g\\ldblquote h\\rdblquote "
       "\\bullet\\endash\\-i\\_j}",
       "caf\xE9 {x} a\\b\tc\xA0" "d\x97" "e\x91" "f\x92" "g\x93h\x94\x95\x96i-j"},
      {"unicode with its fallback",
       "{\\rtf1\\uc1 A\\u233?B\\u8364?C\\u1049?D\\uc0\\u20320 E\\uc2\\u233xyF\\u-3913\\'3fG}",
       "A\xE9" "B\x80" "C?D?E\xE9" "F?"},  // under \uc2 "\'3fG" is the fallback of \u-3913
      {"fallback count is scoped to its group", "{\\rtf1{\\uc2 \\u233ab}\\u233cd}", "\xE9\xE9" "d"},
      {"fallback ends at a brace", "{\\rtf1\\uc3\\u233a{b}c}", "\xE9" "bc"},
      {"skipped destinations",
       "{\\rtf1 A{\\*\\generator Writer 1.0;}B{\\info{\\title T}{\\author U}}C{\\*\\unknowndest zzz}D"
       "{\\pict\\picw10 0a0b0c}E{\\header H}F{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}G"
       "{\\footnote note}H{\\*\\shppict{\\pict 00}}I}",
       "ABCDEFlinkGHI"},
      {"a star not at a group start skips nothing", "{\\rtf1 A\\*B}", "AB"},
      {"tables", "{\\rtf1 a\\cell b\\cell\\row c\\line d\\page}", "a\tb\t\r\nc\r\nd\r\n"},
      {"binary data is skipped", "{\\rtf1 A\\bin3 }{}B}", "AB"},
      {"binary data larger than the document", "{\\rtf1 A\\bin99999999999999 xyz}", "A"},
      {"a negative binary length", "{\\rtf1 A\\bin-5 B}", "AB"},
      {"a stray closing brace ends the document", "{\\rtf1 A}B}", "A"},
      {"missing closing braces", "{\\rtf1 A{\\b B{\\i C", "ABC"},
      {"half escapes give nothing", "{\\rtf1 A\\'e", "A"},
      {"a lone backslash at the end", "{\\rtf1 A\\", "A"},
      {"control bytes and zero escapes are not text", std::string("{\\rtf1 A\x01\x00" "B\\'00C}", 17), "ABC"},
      {"huge parameters", "{\\rtf1\\fs99999999999999999999 A\\u99999999999?B}", "A?B"},
      {"plain text is taken as it is", "Hello\r\n{World}\\", "Hello\r\n{World}\\"},
  };
  for (const auto& c : cases) {
    RtfText r = ReadRtf(c.rtf);
    EXPECT_EQ(r.text, c.text) << c.what;
  }
}

// A \uN outside cp1252 is one character of the text, '?', its fallback
// skipped, with its UTF-16 unit kept beside the text; a character beyond the
// Basic Multilingual Plane is its two halves. Bookmark names keep the
// fallback.
TEST(RtfReader, CharactersOutsideCp1252AreKeptBesideTheText) {
  const RtfText r = ReadRtf(
      "{\\rtf1 A\\u937?B\\uc0\\u8594 C{\\uc2\\u-10179xy\\u-8704xy}D\\uc1\\u937\\'d9E"
      "{\\*\\bkmkstart N\\u937x}F{\\*\\bkmkend N\\u937x}}");
  EXPECT_EQ(r.text, "A?B?C??D?EF");
  const std::vector<RtfWideUnit> wide = {{1, 0x3A9}, {3, 0x2192}, {5, 0xD83D}, {6, 0xDE00}, {8, 0x3A9}};
  EXPECT_EQ(r.wide, wide);
  ASSERT_EQ(r.bookmarks.size(), 1u);
  EXPECT_EQ(r.bookmarks[0].name, "Nx");
  EXPECT_EQ(r.bookmarks[0].start, 10u);
  EXPECT_TRUE(r.bookmarks[0].closed);
  // Each such character maps back to its escape and fallback.
  EXPECT_EQ(r.RtfRange(8, 9).second - r.RtfRange(8, 9).first, std::string("\\u937\\'d9").size());
}

TEST(RtfReader, DeepNestingIsBoundedAndKeepsText) {
  const size_t depth = 100000;
  std::string rtf = "{\\rtf1 a" + std::string(depth, '{') + "x{\\*\\skipme q}y" + std::string(depth, '}') + "z}";
  EXPECT_EQ(ReadRtf(rtf).text, "axyz");
  // An unknown destination below the bound is still skipped.
  std::string shallow = "{\\rtf1 a" + std::string(100, '{') + "x{\\*\\skipme q}y" + std::string(100, '}') + "z}";
  EXPECT_EQ(ReadRtf(shallow).text, "axyz");
}

TEST(RtfReader, BookmarkSpans) {
  // Codes of the coding program are the part of a bookmark name before ":".
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Intro "
      "{\\*\\bkmkstart A:1}coded {\\b text}{\\*\\bkmkend A:1} mid"
      "{\\*\\bkmkstart Caf\\'e9:2}dle{\\*\\bkmkstart B:3} two{\\*\\bkmkend Caf\\'e9:2}\\par"
      " more{\\*\\bkmkend B:3}{\\*\\bkmkend Z:9} end{\\*\\bkmkstart Open:4} tail}";
  RtfText r = ReadRtf(rtf);
  ASSERT_EQ(r.text, "Intro coded text middle two\r\nmore end tail");
  ASSERT_EQ(r.bookmarks.size(), 4u);
  struct Want {
    const char* name;
    const char* covered;
    bool closed;
  } want[] = {{"A:1", "coded text", true},
              {"Caf\xE9:2", "dle two", true},
              {"B:3", " two\r\nmore", true},
              {"Open:4", " tail", false}};
  for (size_t i = 0; i < 4; ++i) {
    const RtfBookmark& b = r.bookmarks[i];
    EXPECT_EQ(b.name, want[i].name);
    EXPECT_EQ(r.text.substr(b.start, b.length), want[i].covered) << b.name;
    EXPECT_EQ(b.closed, want[i].closed) << b.name;
  }
  // The RTF positions of a closed bookmark cover its two groups.
  const RtfBookmark& a = r.bookmarks[0];
  EXPECT_EQ(rtf.substr(a.rtfStart, a.rtfEnd - a.rtfStart),
            "{\\*\\bkmkstart A:1}coded {\\b text}{\\*\\bkmkend A:1}");
}

TEST(RtfReader, PlainTextOffsetsMapBackToTheRtf) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 caf\\'e9 na\\u239?ve \\{x\\}\\par\r\n"
      "\\emdash  two\\tab three\\bin2 ab four}";
  RtfText r = ReadRtf(rtf);
  ASSERT_EQ(r.text, "caf\xE9 na\xEFve {x}\r\n\x97 two\tthree four");
  // Each word's RTF bytes, read again, give the word back.
  size_t i = 0;
  while (i < r.text.size()) {
    size_t j = r.text.find_first_of(" \t\r\n", i);
    if (j == std::string::npos) j = r.text.size();
    if (j > i) {
      auto [from, to] = r.RtfRange(i, j);
      ASSERT_LE(from, to);
      ASSERT_LE(to, rtf.size());
      EXPECT_EQ(ReadRtf("{\\rtf1 " + rtf.substr(from, to - from) + "}").text, r.text.substr(i, j - i))
          << "word at " << i;
    }
    i = j + 1;
  }
  // Insertion points: before "na" and at the end of the text.
  EXPECT_EQ(r.RtfRange(5, 5).first, rtf.find("na\\u239"));
  EXPECT_EQ(r.RtfRange(r.text.size(), r.text.size()).first, rtf.find(" four}") + 5);
  // The \uN span covers its fallback; the paragraph token covers "\par".
  auto u = r.RtfRange(7, 8);
  EXPECT_EQ(rtf.substr(u.first, u.second - u.first), "\\u239?");
  auto par = r.RtfRange(r.text.find('\r'), r.text.find('\r') + 2);
  EXPECT_EQ(rtf.substr(par.first, par.second - par.first), "\\par");
  EXPECT_EQ(r.rtfBodyEnd, rtf.size() - 1);
}

}  // namespace lexi

namespace lexi {

// Bookmarks of one name end in the order they began; an end without a
// start, or of another name, closes nothing.
TEST(RtfReader, BookmarksOfOneNameEndInTheOrderTheyBegan) {
  const RtfText t = ReadRtf(
      "{\\rtf1 {\\*\\bkmkstart A}x{\\*\\bkmkstart B}{\\*\\bkmkstart A}y{\\*\\bkmkend C}{\\*\\bkmkend A}z"
      "{\\*\\bkmkend A}w{\\*\\bkmkend A}}");
  ASSERT_EQ(t.text, "xyzw");
  struct Want {
    const char* name;
    size_t start, length;
    bool closed;
  } const want[] = {{"A", 0, 2, true}, {"B", 1, 3, false}, {"A", 1, 2, true}};
  ASSERT_EQ(t.bookmarks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t.bookmarks[i].name, want[i].name);
    EXPECT_EQ(t.bookmarks[i].start, want[i].start) << i;
    EXPECT_EQ(t.bookmarks[i].length, want[i].length) << i;
    EXPECT_EQ(t.bookmarks[i].closed, want[i].closed) << i;
  }
}

}  // namespace lexi
