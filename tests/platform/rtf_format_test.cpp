// Formatting stretches of RTF documents in place: exact bytes for cases
// worked out by hand (a group around the range, the font and colour tables
// extended, a paragraph's properties set before its end and restored after
// it), the refusals, and random formats over documents with formatting,
// escapes, Unicode, a table, a picture and bookmarks, read back: the same
// text and bookmarks, the format on every character of the range and on no
// other, and the original bytes all still there in order.
#include "platform/RtfFormat.h"

#include <gtest/gtest.h>

#include "tests/support/RtfSamples.h"

#include <random>
#include <string>
#include <vector>

namespace lexi {
namespace rtf_format_test {

// A change that sets bold and leaves every other property unset, so the format touches no other
// attribute of the range.
RtfCharChange Bold() {
  RtfCharChange c;
  c.bold = true;
  return c;
}

TEST(RtfFormat, GivesTheExpectedBytes) {
  struct Case {
    const char* name;
    std::string rtf;
    size_t start, length;
    RtfCharChange change;
    std::string want;
  };
  // The colour packs red in the low byte: 0x0000FF is written to the colour table as
  // \red255\green0\blue0, as the cases below show.
  RtfCharChange red;
  red.color = 0x0000FF;
  RtfCharChange courier;
  courier.font = "Courier New";
  // Size is in half points: 28 is written as \fs28.
  courier.halfPoints = 28;
  RtfCharChange arial;
  arial.font = "Arial";
  RtfCharChange plain;
  plain.bold = false;
  plain.italic = true;
  plain.underline = false;
  // In the colour-entry case the table holds entries 0 (auto) and 1 while a run uses \cf3, so
  // black entries 2 and 3 are added first and red lands at 4; in the font case \f0 and \f5 are in
  // use, so Courier New gets \f6.
  const Case cases[] = {
      {"a word", "{\\rtf1 Plain bold text}", 6, 4, Bold(), "{\\rtf1 Plain {\\b bold} text}"},
      {"escapes and a Unicode character join one group", "{\\rtf1 caf\\'e9\\u8364? x}", 0, 5, Bold(),
       "{\\rtf1 {\\b caf\\'e9\\u8364?} x}"},
      {"a bookmark inside stays outside the groups",
       "{\\rtf1 ab{\\*\\bkmkstart K}cd{\\*\\bkmkend K}ef}", 1, 4, Bold(),
       "{\\rtf1 a{\\b b}{\\*\\bkmkstart K}{\\b cd}{\\*\\bkmkend K}{\\b e}f}"},
      {"a paragraph break is never wrapped", "{\\rtf1 ab\\par cd}", 1, 4, Bold(),
       "{\\rtf1 a{\\b b}\\par {\\b c}d}"},
      {"a colour table is made, its first entry auto", "{\\rtf1 ab}", 1, 1, red,
       "{\\rtf1 {\\colortbl;\\red255\\green0\\blue0;}a{\\cf1 b}}"},
      {"a colour found in the table is reused", "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}ab}",
       0, 1, red, "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}{\\cf2 a}b}"},
      {"a colour entry goes after those runs refer to",
       "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}a{\\cf3 b}}", 0, 1, red,
       "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;\\red0\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
       "{\\cf4 a}{\\cf3 b}}"},
      {"a font is added with a number no run uses", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ab{\\f5 c}}", 0, 1, courier,
       "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f6\\fnil Courier New;}}\\f0 {\\f6\\fs28 a}b{\\f5 c}}"},
      {"a font in the table is reused", "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}\\f1 ab}", 1, 1, arial,
       "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}\\f1 a{\\f0 b}}"},
      {"a colour table after leading white space", "\r\n {\\rtf1 ab}", 2, 1, red,
       "\r\n {\\rtf1 {\\colortbl;\\red255\\green0\\blue0;}a{\\cf1 b}}"},
      {"styles switched off and on", "{\\rtf1 {\\b\\ul ab}}", 0, 2, plain, "{\\rtf1 {\\b\\ul {\\b0\\i\\ulnone ab}}}"},
  };
  for (const Case& c : cases) {
    // The result is compared byte for byte, so any change to spacing or control-word order in the
    // patch breaks these cases.
    EXPECT_EQ(FormatRtfText(c.rtf, c.start, c.length, c.change), c.want) << c.name;
  }
}

TEST(RtfFormat, ParagraphsGetTheirPropertiesAndTheNextKeepsItsOwn) {
  struct Case {
    const char* name;
    std::string rtf;
    size_t start, length;
    RtfParagraphChange change;
    std::string want;
  };
  RtfParagraphChange center;
  center.alignment = RtfAlignment::Center;
  RtfParagraphChange indents;
  indents.leftIndent = 720;
  indents.firstIndent = -360;
  // In "one\r\ntwo\r\nthree" position 6 is the "w" of "two": only that paragraph gets \qc before
  // its \par, and \ql after it gives "three" back its own alignment. Range 2+4 touches "one" and
  // "two", so the \li100 in force is restored after each \par.
  const Case cases[] = {
      {"the middle paragraph", "{\\rtf1 one\\par two\\par three}", 6, 0, center,
       "{\\rtf1 one\\par two\\qc \\par \\ql three}"},
      {"the last paragraph", "{\\rtf1 one\\par two}", 5, 1, center, "{\\rtf1 one\\par two\\qc }"},
      {"two paragraphs, the values before restored", "{\\rtf1\\li100 one\\par two\\par three}", 2, 4, indents,
       "{\\rtf1\\li100 one\\li720\\fi-360 \\par \\li100\\fi0 two\\li720\\fi-360 \\par \\li100\\fi0 three}"},
  };
  for (const Case& c : cases) {
    const std::string out = FormatRtfParagraphs(c.rtf, c.start, c.length, c.change);
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(RtfFormat, RefusesWhatItCannotDo) {
  // Plain text is not RTF, and 2+5 runs past the three characters of "abc"; position 4 is past the
  // text too.
  EXPECT_THROW(FormatRtfText("plain text", 0, 2, Bold()), RtfPatchError);
  EXPECT_THROW(FormatRtfText("{\\rtf1 abc}", 2, 5, Bold()), RtfPatchError);
  RtfParagraphChange center;
  center.alignment = RtfAlignment::Center;
  EXPECT_THROW(FormatRtfParagraphs("{\\rtf1 abc}", 4, 0, center), RtfPatchError);
  // Nothing to do: the same bytes.
  EXPECT_EQ(FormatRtfText("{\\rtf1 abc}", 1, 0, Bold()), "{\\rtf1 abc}");
  // An empty change leaves the bytes as they are, like the empty range above it.
  EXPECT_EQ(FormatRtfText("{\\rtf1 abc}", 0, 3, RtfCharChange{}), "{\\rtf1 abc}");
}

// Damaged font tables: a bad hex escape or an endless number is read as
// the reader reads it, never thrown out of the patch or overflowed.
TEST(RtfFormat, DamagedFontTablesAreReadNotThrown) {
  RtfCharChange cafe;
  // "Caf\xe9" matches the \f1 entry read through its \'e9 escape, so \f1 is reused; the entries
  // with \'zz and the short \'4 are kept untouched.
  cafe.font = "Caf\xe9";
  const std::string table = "{\\rtf1{\\fonttbl{\\f0 B\\'zzad;}{\\f1 Caf\\'e9;}{\\f2 X\\'4;}}\\f0 ab}";
  EXPECT_EQ(FormatRtfText(table, 0, 1, cafe),
            "{\\rtf1{\\fonttbl{\\f0 B\\'zzad;}{\\f1 Caf\\'e9;}{\\f2 X\\'4;}}\\f0 {\\f1 a}b}");
  const std::string huge = "{\\rtf1{\\fonttbl{\\f99999999999999999999999 Caf\\'e9;}}ab}";
  RtfCharChange courier;
  courier.font = "Courier";
  std::string out;
  // A font number too large for an integer must not throw or overflow; the new font is still
  // applied to "b", the last run of the first paragraph.
  EXPECT_NO_THROW(out = FormatRtfText(huge, 1, 1, courier));
  const RtfText read = ReadRtf(out);
  EXPECT_EQ(read.text, "ab");
  ASSERT_FALSE(read.document.paragraphs.empty());
  EXPECT_EQ(read.document.paragraphs[0].runs.back().format.font, "Courier");
}

const std::vector<std::string>& Documents() { return test::RtfSampleDocuments(); }

// The format of each character of the text (none for line breaks).
std::vector<const RtfCharFormat*> CharFormats(const RtfText& t) {
  // The pointers point into t's runs, so t must outlive the returned vector.
  std::vector<const RtfCharFormat*> out;
  for (size_t p = 0; p < t.document.paragraphs.size(); ++p) {
    for (const RtfRun& r : t.document.paragraphs[p].runs)
      for (size_t i = 0; i < r.text.size(); ++i) out.push_back(&r.format);
    // Two null entries stand for the CR LF between paragraphs, keeping one entry per character of
    // the text.
    if (p + 1 < t.document.paragraphs.size()) out.insert(out.end(), 2, nullptr);
  }
  return out;
}

TEST(RtfFormat, RandomFormatsReadBackOverTheirRangeOnly) {
  // A fixed seed makes every round repeat exactly when a failure is looked into.
  std::mt19937 random(20261214);
  const char* fonts[] = {"Arial", "Courier New", "Times"};
  for (const std::string& rtf : Documents()) {
    const RtfText read = ReadRtf(rtf);
    const std::string& text = read.text;
    const std::vector<const RtfCharFormat*> before = CharFormats(read);
    ASSERT_EQ(before.size(), text.size());
    for (int round = 0; round < 40; ++round) {
      size_t start = random() % (text.size() + 1);
      // Start ranges over 0..size, so a range may sit at the end; length is at most 11 and clipped
      // to the rest of the text.
      size_t length = std::min<size_t>(random() % 12, text.size() - start);
      auto splits = [&](size_t p) { return p > 0 && p < text.size() && text[p - 1] == '\r' && text[p] == '\n'; };
      // A paragraph end is one unit in the text; a range that starts or ends between its CR and LF
      // is skipped, and the skipped round still counts toward the 40.
      if (splits(start) || splits(start + length)) continue;
      RtfCharChange c;
      // Each round changes exactly one property, so a wrong result points at that property.
      switch (random() % 6) {
        case 0: c.bold = random() % 2 == 0; break;
        case 1: c.italic = random() % 2 == 0; break;
        case 2: c.underline = random() % 2 == 0; break;
        case 3: c.font = fonts[random() % 3]; break;
        case 4: c.halfPoints = 16 + static_cast<int>(random() % 20); break;
        // Any 24-bit colour, which may already be in the table or may need a new entry.
        default: c.color = random() % 0x1000000; break;
      }
      std::string out;
      try {
        out = FormatRtfText(rtf, start, length, c);
      } catch (const RtfPatchError& e) {
        ADD_FAILURE() << e.what() << " in " << rtf;
        continue;
      }
      // A format only adds groups and table entries: every byte of the
      // document stands in the result, in order.
      size_t kept = 0;
      // A greedy match: kept counts how many of the document's bytes are found in the result in
      // their order; a lost or reordered byte leaves it short.
      for (size_t i = 0; i < out.size() && kept < rtf.size(); ++i)
        if (out[i] == rtf[kept]) ++kept;
      EXPECT_EQ(kept, rtf.size()) << "a byte of the document was lost: " << rtf;
      const RtfText back = ReadRtf(out);
      // Formatting adds groups and table entries only, so the text and every bookmark's start and
      // length must read back unchanged.
      ASSERT_EQ(back.text, text);
      ASSERT_EQ(back.bookmarks.size(), read.bookmarks.size());
      for (size_t b = 0; b < read.bookmarks.size(); ++b) {
        EXPECT_EQ(back.bookmarks[b].start, read.bookmarks[b].start);
        EXPECT_EQ(back.bookmarks[b].length, read.bookmarks[b].length);
      }
      const std::vector<const RtfCharFormat*> after = CharFormats(back);
      ASSERT_EQ(after.size(), text.size());
      for (size_t i = 0; i < text.size(); ++i) {
        // Null entries are line breaks, which carry no format to compare.
        if (!before[i]) continue;
        RtfCharFormat want = *before[i];
        // Only characters in the range take the change's set properties; every other character
        // must keep exactly the format it had.
        if (i >= start && i < start + length) {
          if (c.bold) want.bold = *c.bold;
          if (c.italic) want.italic = *c.italic;
          if (c.underline) want.underline = *c.underline;
          if (c.font) want.font = *c.font;
          if (c.halfPoints) want.halfPoints = *c.halfPoints;
          if (c.color) want.color = *c.color;
        }
        EXPECT_EQ(*after[i], want) << "character " << i << " of " << rtf;
      }
    }
  }
}

}  // namespace rtf_format_test
}  // namespace lexi
