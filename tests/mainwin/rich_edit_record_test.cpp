// The recording of a user's edits of a rich-text field: the piece list's
// replacements of the original text, random scripts of insertions,
// deletions and formats applied to RTF documents (the edited text, each
// bookmark over the same characters less the deleted plus those typed
// inside it), and the same edits read back by unrtf and pandoc.
#include "mainwin/RichEditRecord.h"

#include <gtest/gtest.h>

#include "tests/support/RtfSamples.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace rich_edit_record_test {

struct Step {
  size_t start, length;
  std::string text;
};

TEST(RichEditRecord, EditsBecomeOrderedReplacementsOfTheOriginal) {
  struct Case {
    const char* name;
    size_t size;
    std::vector<Step> script;
    std::vector<RtfTextEdit> want;
  };
  const Case cases[] = {
      {"nothing", 5, {}, {}},
      {"typing one word letter by letter", 5, {{2, 0, "a"}, {3, 0, "b"}, {4, 0, "c"}}, {{2, 0, "abc"}}},
      {"typed and deleted again", 5, {{2, 0, "ab"}, {2, 2, ""}}, {}},
      {"two places, the later made first", 10, {{8, 1, "X"}, {1, 0, "yy"}}, {{1, 0, "yy"}, {8, 1, "X"}}},
      {"a deletion over typed text and original text", 10, {{3, 0, "new"}, {4, 4, ""}},
       {{3, 2, "n"}}},
      {"backspace at the start", 4, {{0, 1, ""}, {0, 1, ""}}, {{0, 2, ""}}},
      {"at the end", 3, {{3, 0, "!"}, {4, 0, "?"}}, {{3, 0, "!?"}}},
      {"everything replaced", 3, {{0, 3, "new"}}, {{0, 3, "new"}}},
  };
  for (const Case& c : cases) {
    RichEditRecord r;
    r.Reset(c.size);
    for (const Step& s : c.script) r.Edit(s.start, s.length, s.text);
    const std::vector<RtfTextEdit> got = r.TextEdits();
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].start, c.want[i].start) << c.name;
      EXPECT_EQ(got[i].length, c.want[i].length) << c.name;
      EXPECT_EQ(got[i].text, c.want[i].text) << c.name;
    }
    EXPECT_EQ(r.Empty(), c.want.empty()) << c.name;
  }
}

const std::vector<std::string>& Documents() { return test::RtfSampleDocuments(); }

// Where a bookmark's ends go under the replacements of the original text:
// deleted characters leave it; text replacing a stretch that reaches into
// it, or typed at its start or inside it (or at the end of the whole text,
// where it ends), joins it.
size_t Moved(size_t p, const std::vector<RtfTextEdit>& edits, size_t textSize, bool isEnd) {
  long shift = 0;
  for (const RtfTextEdit& e : edits) {
    const size_t cut = e.start + e.length;
    if (isEnd && e.length == 0 && e.start == textSize && textSize > 0 && p == textSize)
      return p + e.text.size() + shift;
    if (p <= e.start) return p + shift;
    if (p <= cut) return e.start + e.text.size() + shift;
    shift += static_cast<long>(e.text.size()) - static_cast<long>(e.length);
  }
  return p + shift;
}

// Bold or not, per character of the read text (false for line breaks).
std::vector<bool> BoldOf(const RtfText& t) {
  std::vector<bool> out;
  for (size_t p = 0; p < t.document.paragraphs.size(); ++p) {
    for (const RtfRun& r : t.document.paragraphs[p].runs) out.insert(out.end(), r.text.size(), r.format.bold);
    if (p + 1 < t.document.paragraphs.size()) out.insert(out.end(), 2, false);
  }
  return out;
}

TEST(RichEditRecord, RandomScriptsReadBackWithTheirBookmarks) {
  std::mt19937 random(4611);
  for (const std::string& rtf : Documents()) {
    const RtfText read = ReadRtf(rtf);
    for (int round = 0; round < 40; ++round) {
      std::string text = read.text;
      RichEditRecord r;
      r.Reset(text.size());
      // Bold or not, per character of text (line breaks false), kept by the
      // editor's rule: inserted text takes the format of the character
      // before it in its paragraph (plain at a paragraph's start) and is
      // recorded with it.
      std::vector<bool> bold = BoldOf(read);
      for (int step = 0, n = 1 + static_cast<int>(random() % 6); step < n; ++step) {
        size_t start = random() % (text.size() + 1);
        size_t length = std::min<size_t>(random() % 5, text.size() - start);
        // Never half of a line break: the editor has none.
        auto splits = [&](size_t p) { return p > 0 && p < text.size() && text[p - 1] == '\r' && text[p] == '\n'; };
        if (splits(start)) --start;
        if (splits(start + length)) ++length;
        if (random() % 3 == 0) {
          RtfCharChange c;
          c.bold = true;
          r.Format(start, length, c);
          for (size_t i = start; i < start + length; ++i) bold[i] = text[i] != '\r' && text[i] != '\n';
          continue;
        }
        const Step s{start, length, std::string("Zq\r\n{").substr(0, random() % 6 == 0 ? 5 : random() % 3)};
        const bool typed = s.start > 0 && text[s.start - 1] != '\n' && bold[s.start - 1];
        r.Edit(s.start, s.length, s.text);
        text.replace(s.start, s.length, s.text);
        std::vector<bool> inserted;
        for (char ch : s.text) inserted.push_back(typed && ch != '\r' && ch != '\n');
        bold.erase(bold.begin() + static_cast<long>(s.start), bold.begin() + static_cast<long>(s.start + s.length));
        bold.insert(bold.begin() + static_cast<long>(s.start), inserted.begin(), inserted.end());
        if (!s.text.empty()) {
          RtfCharChange c;
          c.bold = typed;
          r.Format(s.start, s.text.size(), c, true);
        }
      }
      std::string out;
      try {
        out = r.Apply(rtf);
      } catch (const RtfPatchError& e) {
        ADD_FAILURE() << e.what() << " in " << rtf;
        continue;
      }
      const RtfText back = ReadRtf(out);
      ASSERT_EQ(back.text, text) << rtf;
      EXPECT_EQ(BoldOf(back), bold) << out;
      // The replacements give the edited text, and the bookmarks follow them.
      const std::vector<RtfTextEdit> edits = r.TextEdits();
      std::string replaced = read.text;
      for (auto e = edits.rbegin(); e != edits.rend(); ++e) replaced.replace(e->start, e->length, e->text);
      ASSERT_EQ(replaced, text);
      ASSERT_EQ(back.bookmarks.size(), read.bookmarks.size());
      for (size_t b = 0; b < read.bookmarks.size(); ++b) {
        const RtfBookmark& was = read.bookmarks[b];
        const size_t start = Moved(was.start, edits, read.text.size(), false);
        EXPECT_EQ(back.bookmarks[b].start, start) << rtf;
        if (was.closed) {
          EXPECT_EQ(back.bookmarks[b].start + back.bookmarks[b].length,
                    std::max(start, Moved(was.start + was.length, edits, read.text.size(), true)))
              << rtf;
        }
      }
    }
  }
}

TEST(RichEditRecord, ADeletionOverACodedSpanLeavesItsPairAtTheDeletionPoint) {
  const std::string rtf = "{\\rtf1 keep {\\*\\bkmkstart C}coded words{\\*\\bkmkend C} after}";
  RichEditRecord r;
  r.Reset(ReadRtf(rtf).text.size());
  r.Edit(4, 13, "");  // " coded words " gone
  const std::string out = r.Apply(rtf);
  EXPECT_EQ(out, "{\\rtf1 keep{\\*\\bkmkstart C}{\\*\\bkmkend C}after}");
  const RtfText back = ReadRtf(out);
  ASSERT_EQ(back.bookmarks.size(), 1u);
  EXPECT_EQ(back.bookmarks[0].start, 4u);
  EXPECT_EQ(back.bookmarks[0].length, 0u);
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(RichEditRecord, UnrtfAndPandocReadTheEditsBack) {
  test::TestFolders dirs;
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 The {\\*\\bkmkstart K1}old red car{\\*\\bkmkend K1} "
      "stood {\\i still} here.\\par Then {\\*\\bkmkstart K2}it left{\\*\\bkmkend K2}.}";
  const std::string text = ReadRtf(rtf).text;
  RichEditRecord r;
  r.Reset(text.size());
  // "old red car" -> "old blue car" (inside K1), "stood " deleted, a word
  // typed inside K2, then formats over the edited text.
  r.Edit(text.find("red"), 3, "blue");
  std::string now = text;
  now.replace(now.find("red"), 3, "blue");
  r.Edit(now.find("stood "), 6, "");
  now.erase(now.find("stood "), 6);
  r.Edit(now.find("left"), 0, "quietly ");
  now.insert(now.find("left"), "quietly ");
  RtfCharChange bold, italic, underline;
  bold.bold = true;
  italic.italic = true;
  underline.underline = true;
  r.Format(now.find("blue"), 4, bold);
  r.Format(now.find("here"), 4, underline);
  r.Format(now.find("Then"), 4, italic);
  const std::filesystem::path file = dirs.root() / "edited.rtf";
  std::ofstream(file, std::ios::binary) << r.Apply(rtf);

  const std::string unrtf = Output("unrtf --text '" + file.string() + "' 2>/dev/null");
  const size_t body = unrtf.find("-----------------\n");
  ASSERT_NE(body, std::string::npos) << unrtf;
  EXPECT_EQ(unrtf.substr(body + 18), "The old blue car still here.\nThen it quietly left.");

  const std::string pandoc = Output("/usr/bin/python3 '" LEXI_SOURCE_DIR "/tests/mainwin/rtf_readback.py' '" +
                                 file.string() + "'");
  std::map<std::string, std::string> got;
  size_t from = 0;
  while (from < pandoc.size()) {
    const size_t end = pandoc.find('\n', from);
    const std::string line = pandoc.substr(from, end - from);
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) got[line.substr(0, tab)] = line.substr(tab + 1);
    from = end == std::string::npos ? pandoc.size() : end + 1;
  }
  EXPECT_EQ(got["span K1"], "old blue car") << pandoc;
  EXPECT_EQ(got["span K2"], "it quietly left") << pandoc;
  EXPECT_EQ(got["strong"], "blue") << pandoc;
  EXPECT_EQ(got["u"], "here") << pandoc;
  EXPECT_EQ(got["em"], "stillThen") << pandoc;
}

}  // namespace rich_edit_record_test
}  // namespace lexi
