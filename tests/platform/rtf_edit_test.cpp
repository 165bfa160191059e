// Deleting and inserting text in RTF documents in place: exact bytes for
// the cases worked out by hand (formatting inside a word, bookmarks around
// it, escapes, a control word left without its delimiter, line breaks and
// specials in the inserted text), the refusals, and random edits over
// documents with formatting, escapes, Unicode, a table, a picture and
// bookmarks, read back against the edited text and the moved bookmarks.
#include "platform/RtfEdit.h"

#include <gtest/gtest.h>

#include "tests/support/RtfSamples.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestFolders.h"

namespace lexi {

TEST(RtfEdit, GivesTheExpectedBytes) {
  const struct {
    const char* what;
    std::string rtf;
    size_t start, length;
    std::string text;
    std::string expected;
  } cases[] = {
      {"a plain word", "{\\rtf1 The teh cat.}", 4, 3, "the", "{\\rtf1 The the cat.}"},
      {"formatting inside the word stays at the deletion point", "{\\rtf1 t{\\b e}h x}", 0, 3, "the",
       "{\\rtf1 the{\\b } x}"},
      {"bookmarks around the word", "{\\rtf1 a {\\*\\bkmkstart A}teh{\\*\\bkmkend A} b}", 2, 3, "these",
       "{\\rtf1 a {\\*\\bkmkstart A}these{\\*\\bkmkend A} b}"},
      {"a bookmark inside the word", "{\\rtf1 te{\\*\\bkmkstart A}h b{\\*\\bkmkend A}}", 0, 3, "the",
       "{\\rtf1 the{\\*\\bkmkstart A} b{\\*\\bkmkend A}}"},
      {"an escape deleted", "{\\rtf1 caf\\'e9 x}", 3, 1, "", "{\\rtf1 caf x}"},
      {"a control word before an escape gets its delimiter", "{\\rtf1 a\\par\\'e9t}", 3, 1, "x",
       "{\\rtf1 a\\par xt}"},
      {"the same when only deleting", "{\\rtf1 a\\par\\'e9t}", 3, 1, "", "{\\rtf1 a\\par t}"},
      {"a control word with a parameter", "{\\rtf1\\fs20\\'e9 b}", 0, 1, "1", "{\\rtf1\\fs20 1 b}"},
      {"a Unicode character with its fallback", "{\\rtf1\\uc1 A\\u233?B}", 1, 1, "", "{\\rtf1\\uc1 AB}"},
      {"a character outside cp1252 goes with its fallback", "{\\rtf1 A\\u937?B}", 1, 1, "", "{\\rtf1 AB}"},
      {"specials escaped", "{\\rtf1 ab}", 1, 0, "{x}\\\xe9", "{\\rtf1 a\\{x\\}\\\\\\'e9b}"},
      {"line breaks and tabs", "{\\rtf1 ab}", 1, 0, "1\r\n2\n3\t4", "{\\rtf1 a1\\par 2\\par 3\\tab 4b}"},
      {"an insertion at the end goes inside the bookmark that ends there",
       "{\\rtf1 {\\*\\bkmkstart A}ab{\\*\\bkmkend A}}", 2, 0, "c", "{\\rtf1 {\\*\\bkmkstart A}abc{\\*\\bkmkend A}}"},
      {"a whole paragraph end", "{\\rtf1 a\\par b}", 1, 2, " ", "{\\rtf1 a b}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    ASSERT_NO_THROW(out = EditRtfText(c.rtf, {RtfTextEdit{c.start, c.length, c.text}}));
    EXPECT_EQ(out, c.expected);
  }
}

TEST(RtfEdit, SeveralEditsInOnePass) {
  const std::string rtf = "{\\rtf1 Teh cat and {\\b teh} dog {\\*\\bkmkstart K}teh{\\*\\bkmkend K}.}";
  const std::string out = EditRtfText(rtf, {RtfTextEdit{0, 3, "The"}, RtfTextEdit{12, 3, "the"},
                                            RtfTextEdit{20, 3, "these"}});
  EXPECT_EQ(out, "{\\rtf1 The cat and {\\b the} dog {\\*\\bkmkstart K}these{\\*\\bkmkend K}.}");
  const RtfText back = ReadRtf(out);
  EXPECT_EQ(back.text, "The cat and the dog these.");
  ASSERT_EQ(back.bookmarks.size(), 1u);
  EXPECT_EQ(back.bookmarks[0].start, 20u);
  EXPECT_EQ(back.bookmarks[0].length, 5u);
}

TEST(RtfEdit, RefusesWhatItCannotDo) {
  const struct {
    const char* what;
    std::string rtf;
    std::vector<RtfTextEdit> edits;
  } cases[] = {
      {"not RTF", "plain text", {{0, 1, "x"}}},
      {"outside the text", "{\\rtf1 ab}", {{1, 5, "x"}}},
      {"half a line break", "{\\rtf1 a\\par b}", {{1, 1, ""}}},
      {"overlapping edits", "{\\rtf1 abcdef}", {{0, 3, "x"}, {2, 2, "y"}}},
      {"edits out of order", "{\\rtf1 abcdef}", {{3, 1, "x"}, {0, 1, "y"}}},
      {"two insertions at one point", "{\\rtf1 abcdef}", {{2, 0, "x"}, {2, 0, "y"}}},
      {"a zero byte", "{\\rtf1 ab}", {{1, 0, std::string("x\0y", 3)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(EditRtfText(c.rtf, c.edits), RtfPatchError);
  }
}

TEST(RtfEdit, SingleEditsAndPositions) {
  EXPECT_EQ(DeleteRtfText("{\\rtf1 abc}", 1, 1), "{\\rtf1 ac}");
  EXPECT_EQ(InsertRtfText("{\\rtf1 ac}", 1, "b"), "{\\rtf1 abc}");
  const RtfTextEdit e{4, 2, ""};
  // position, inserted length, expected
  const size_t table[][3] = {{3, 5, 3}, {4, 5, 4}, {5, 5, 9}, {6, 5, 9}, {7, 5, 10}, {7, 0, 5}};
  for (const auto& row : table) EXPECT_EQ(EditedPosition(row[0], e, row[1], 10), row[2]) << row[0];
  EXPECT_EQ(EditedPosition(10, RtfTextEdit{10, 0, ""}, 3, 10), 13u);
  EXPECT_EQ(EditedPosition(0, RtfTextEdit{0, 0, ""}, 3, 0), 0u);
  EXPECT_EQ(RtfInsertedPlainText("a\rb\nc\r\nd"), "a\r\nb\r\nc\r\nd");
}

namespace rtf_edit_test {

const std::vector<std::string>& Documents() { return test::RtfSampleDocuments(); }

// Where a plain-text position goes, worked out edit by edit on the text.
size_t Moved(size_t p, const std::vector<RtfTextEdit>& edits, size_t textSize) {
  size_t shift = 0;
  size_t shrink = 0;
  for (const RtfTextEdit& e : edits) {
    const size_t end = e.start + e.length;
    if (p < e.start || (p == e.start && !(e.length == 0 && e.start == textSize && textSize > 0)))
      return p + shift - shrink;
    if (p <= end) return e.start + e.text.size() + shift - shrink;
    shift += e.text.size();
    shrink += e.length;
  }
  return p + shift - shrink;
}

}  // namespace rtf_edit_test

TEST(RtfEdit, RandomEditsReadBackAsTheEditedText) {
  using namespace rtf_edit_test;
  std::mt19937 random(20261213);
  for (const std::string& rtf : Documents()) {
    const RtfText read = ReadRtf(rtf);
    const std::string& text = read.text;
    for (int round = 0; round < 60; ++round) {
      // Random stretches that never split a CR LF.
      std::vector<RtfTextEdit> edits;
      size_t at = 0;
      while (at <= text.size() && edits.size() < 4) {
        const size_t start = at + random() % 6;
        if (start > text.size()) break;
        const size_t length = std::min<size_t>(random() % 4, text.size() - start);
        auto splits = [&](size_t p) { return p > 0 && p < text.size() && text[p - 1] == '\r' && text[p] == '\n'; };
        if (splits(start) || splits(start + length) || (length == 0 && !edits.empty() &&
                                                        edits.back().start + edits.back().length == start &&
                                                        edits.back().length == 0)) {
          at = start + 1;
          continue;
        }
        edits.push_back({start, length, std::string("Wx\xe9{").substr(0, random() % 5)});
        at = start + length + (length == 0 ? 1 : 0);
      }
      std::string expected;
      size_t from = 0;
      for (const RtfTextEdit& e : edits) {
        expected += text.substr(from, e.start - from) + e.text;
        from = e.start + e.length;
      }
      expected += text.substr(from);
      std::string out;
      try {
        out = EditRtfText(rtf, read, edits);
      } catch (const RtfPatchError& e) {
        ADD_FAILURE() << e.what() << " in " << rtf;
        continue;
      }
      const RtfText back = ReadRtf(out);
      ASSERT_EQ(back.text, expected) << rtf;
      ASSERT_EQ(back.bookmarks.size(), read.bookmarks.size());
      for (size_t b = 0; b < read.bookmarks.size(); ++b) {
        const RtfBookmark& was = read.bookmarks[b];
        EXPECT_EQ(back.bookmarks[b].start, Moved(was.start, edits, text.size()));
        if (was.closed) {
          EXPECT_EQ(back.bookmarks[b].start + back.bookmarks[b].length,
                    Moved(was.start + was.length, edits, text.size()));
        }
      }
      // Nothing but the edited stretches changed: the document's bytes
      // after the last edit's bytes are its original tail.
      const size_t tail = rtf.size() - read.RtfRange(from, from).first;
      EXPECT_EQ(out.substr(out.size() - tail), rtf.substr(rtf.size() - tail));
    }
  }
}

// Characters that cp1252 cannot hold, typed into a rich text: each is its
// \uN (N signed, a character beyond the Basic Multilingual Plane as two)
// with "?" only as its one fallback byte, whatever \ucN is in force where
// it goes; our reader and unrtf read the typed characters back.
TEST(RtfEdit, CharactersOutsideCp1252AreWrittenAsUnicodeEscapes) {
  test::TestFolders dirs;
  const std::u16string typed = u"\u03A9 \u2192 \U0001F600 and \u00E9";  // "Ω → 😀 and é"
  const struct {
    std::string rtf;
    const char* own;  // the document's own characters outside cp1252, as UTF-8
  } documents[] = {
      {"{\\rtf1\\ansi ab}", ""},
      {"{\\rtf1\\ansi\\uc0 a\\u8594 b}", "\u2192"},  // no fallback byte in force
      {"{\\rtf1\\ansi\\uc2 a\\u8594xyb}", "\u2192"},  // two in force
      {"{\\rtf1\\ansi a{\\*\\bkmkstart K}\\u937?{\\*\\bkmkend K}b}", "\u03A9"},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.rtf);
    const RtfText before = ReadRtf(d.rtf);
    ASSERT_EQ(before.text, *d.own ? "a?b" : "ab");
    std::string out;
    ASSERT_NO_THROW(out = EditRtfText(d.rtf, {RtfTextEditOf(1, 0, typed)}));
    for (const char* escape : {"\\u937?", "\\u8594?", "\\u-10179?\\u-8704?", "\\'e9"})
      EXPECT_NE(out.find(escape), std::string::npos) << escape << " in " << out;
    const RtfText back = ReadRtf(out);
    std::string want = before.text;
    want.insert(1, "? ? ?? and \xE9");
    EXPECT_EQ(back.text, want);
    std::vector<RtfWideUnit> wide = {{1, 0x3A9}, {3, 0x2192}, {5, 0xD83D}, {6, 0xDE00}};
    for (const RtfWideUnit& u : before.wide) wide.push_back({u.at + typed.size(), u.unit});
    EXPECT_EQ(back.wide, wide);
    EXPECT_EQ(back.bookmarks.size(), before.bookmarks.size());
    // unrtf reads the typed characters where they went; the rest as it
    // reads the document before (it skips one fallback byte whatever
    // \ucN says, so its own reading of the document is the reference).
    const auto unrtf = [&](const std::string& bytes) {
      const std::filesystem::path file = dirs.root() / "typed.rtf";
      std::ofstream(file, std::ios::binary) << bytes;
      return test::RunCommand("/usr/bin/python3 '" LEXI_SOURCE_DIR "/tests/support/rtf_unicode_text.py' '" +
                              file.string() + "'");
    };
    const std::string original = unrtf(d.rtf);
    ASSERT_EQ(original.substr(0, 1 + std::string(d.own).size()), std::string("a") + d.own);
    EXPECT_EQ(unrtf(out), "a\u03A9 \u2192 \U0001F600 and \u00E9" + original.substr(1)) << out;
  }
}

}  // namespace lexi
