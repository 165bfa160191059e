// Bookmarks inserted into RTF documents in place: random spans over
// documents with formatting groups, escapes, Unicode with fallbacks, a
// table, a picture and existing bookmarks. The patched document must read
// back with the same text and the new bookmark exactly over its span, and
// every byte outside the two inserted groups must be unchanged.
#include "platform/RtfPatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lexi {

namespace rtf_patch_test {

struct Fixture {
  const char* what;
  std::string rtf;
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"formatting groups",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}{\\colortbl;\\red255\\green0\\blue0;}"
       "\\pard\\plain\\f0\\fs20 Plain {\\b bold {\\i both}} and {\\cf1 red} text.\\par\r\n"
       "\\pard\\qc\\f1 Second\\tab paragraph\\line with a break.\\par}"},
      {"escapes", "{\\rtf1\\ansi caf\\'e9 \\{braced\\} back\\\\slash\\~nbsp\\emdash dash \\lquote q\\rquote .\\par}"},
      {"unicode with fallbacks",
       "{\\rtf1\\uc1 A\\u233?B\\u8364\\'80C\\u1049?D{\\uc2\\u233xy}E\\uc0\\u20320 F\\uc1\\u-3913\\'3fG\\par}"},
      {"a table",
       "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl one\\cell two\\cell\\row\\trowd\\cellx1000\\intbl three\\cell\\row"
       "after\\par}"},
      {"a picture", "{\\rtf1 Before {\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000} after {\\*\\shppict{\\pict 00}}end}"},
      {"existing bookmarks",
       "{\\rtf1 One {\\*\\bkmkstart Old:1&A%1\\'a6}two three{\\*\\bkmkend Old:1&A%1\\'a6} four "
       "{\\*\\bkmkstart open}five\\par six}"},
      {"an empty document", "{\\rtf1\\ansi }"},
  };
  return fixtures;
}

// patched without the two groups of the bookmark name (escaped), or "" when
// they are not both there once.
std::string WithoutGroups(std::string patched, const std::string& escaped) {
  for (const std::string& group : {"{\\*\\bkmkstart " + escaped + "}", "{\\*\\bkmkend " + escaped + "}"}) {
    const size_t at = patched.find(group);
    if (at == std::string::npos || patched.find(group, at + 1) != std::string::npos) return {};
    patched.erase(at, group.size());
  }
  return patched;
}

}  // namespace rtf_patch_test

using namespace rtf_patch_test;

TEST(RtfPatch, EscapesNamesAsRtfText) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"Anger:46000&Ann%123\xA6", "Anger:46000&Ann%123\\'a6"},
      {"a}b{c\\d", "a\\}b\\{c\\\\d"},
      {"caf\xE9 au lait", "caf\\'e9 au lait"},
      {std::string("tab\tcr\r\x01", 8), "tab\\'09cr\\'0d\\'01"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeRtfText(c.text), c.escaped) << c.text;
}

TEST(RtfPatch, RandomSpansReadBackExactlyAndChangeNothingElse) {
  std::mt19937 random(20261213);
  const std::string name = "Code }{\\ x:46000&Ann%99999\xA6";
  for (const Fixture& f : Fixtures()) {
    const RtfText before = ReadRtf(f.rtf);
    ASSERT_TRUE(before.isRtf) << f.what;
    const size_t n = before.text.size();
    // A paragraph end is one CR LF in the text: no span starts or ends
    // between its two characters.
    const auto inside = [&](size_t at) { return at > 0 && at < n && before.text.compare(at - 1, 2, "\r\n") == 0; };
    for (int trial = 0; trial < 150; ++trial) {
      const size_t start = std::uniform_int_distribution<size_t>(0, n)(random);
      const size_t length = std::uniform_int_distribution<size_t>(0, n - start)(random);
      if (inside(start) || inside(start + length)) continue;
      SCOPED_TRACE(std::string(f.what) + " span " + std::to_string(start) + "+" + std::to_string(length));
      // Reading only the spans at the span's ends maps it as a full reading.
      EXPECT_EQ(ReadRtfForBookmarks(f.rtf, {{name, start, length}}, n).RtfRange(start, start + length),
                before.RtfRange(start, start + length));
      std::string patched;
      try {
        patched = InsertRtfBookmarks(f.rtf, {{name, start, length}});
      } catch (const RtfPatchError& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      EXPECT_EQ(WithoutGroups(patched, EscapeRtfText(name)), f.rtf);
      const RtfText after = ReadRtf(patched);
      EXPECT_EQ(after.text, before.text);
      ASSERT_EQ(after.bookmarks.size(), before.bookmarks.size() + 1);
      int found = 0;
      for (const RtfBookmark& b : after.bookmarks)
        if (b.name == name) {
          ++found;
          EXPECT_TRUE(b.closed);
          EXPECT_EQ(b.start, start);
          EXPECT_EQ(b.length, length);
        }
      EXPECT_EQ(found, 1);
    }
  }
}

TEST(RtfPatch, SeveralBookmarksAtOnceGiveTheBytesOfOneByOne) {
  const std::string rtf = Fixtures()[0].rtf;
  const size_t n = ReadRtf(rtf).text.size();
  // Adjacent spans, the same span twice, empty spans at a boundary and at
  // the end, and overlapping spans.
  const std::vector<std::vector<RtfBookmarkSpan>> sets = {
      {{"a", 0, 6}, {"b", 6, 5}, {"c", 11, 4}},
      {{"a", 6, 5}, {"b", 6, 5}, {"c", 6, 0}},
      {{"a", 3, 0}, {"b", 0, 3}, {"c", 3, 4}, {"d", 3, 0}},
      {{"a", n - 4, 4}, {"b", n, 0}, {"c", 0, n}},
      {{"a", 2, 10}, {"b", 5, 10}, {"c", 14, 1}},
  };
  for (const auto& marks : sets) {
    std::string oneByOne = rtf;
    for (const RtfBookmarkSpan& m : marks) oneByOne = InsertRtfBookmarks(oneByOne, {m});
    EXPECT_EQ(InsertRtfBookmarks(rtf, marks), oneByOne) << marks[0].start;
  }
}

TEST(RtfPatch, RefusesWhatWouldNotReadBack) {
  const struct {
    const char* what;
    std::string rtf;
    RtfBookmarkSpan mark;
  } cases[] = {
      {"not RTF", "plain text", {"x", 0, 5}},
      {"a span past the text", "{\\rtf1 abc}", {"x", 2, 5}},
      {"a span that ends inside a paragraph end", "{\\rtf1 abc\\par def}", {"x", 0, 4}},
      // The new end would close the document's open bookmark of that name.
      {"a name that an open bookmark has", "{\\rtf1 {\\*\\bkmkstart X}abc def}", {"X", 4, 3}},
  };
  for (const auto& c : cases) EXPECT_THROW(InsertRtfBookmarks(c.rtf, {c.mark}), RtfPatchError) << c.what;
}

}  // namespace lexi
