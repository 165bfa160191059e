// The hit texts' highlighting and the retrieved-segments report: whole
// words only, letter case by the analysis, the report's paragraphs.
#include <gtest/gtest.h>

#include "analysis/RetrievalReport.h"
#include "platform/Cp1252.h"

namespace lexi {
namespace retrieval_report_test {

using Texts = std::vector<std::string>;

// Every cp1252 letter is a core word character. Chars adds the apostrophe and hyphen, which can
// join letters within a word.
WordRule Words() {
  WordRule rule;
  for (int c = 0; c < 256; ++c)
    if (cp1252::IsLetter(static_cast<unsigned char>(c))) rule.Core.Add(static_cast<unsigned char>(c));
  rule.Chars = rule.Core;
  rule.Chars.AddChars("'-");
  return rule;
}
// One rule shared by every highlight in this file.
const WordRule WordChar = Words();

// Returns the text of each span, in the order HighlightSpans gives them.
Texts Marked(std::string_view text, const Texts& words, bool caseSensitive) {
  Texts out;
  for (const HighlightSpan& s : HighlightSpans(text, words, caseSensitive, WordChar))
    out.emplace_back(text.substr(s.Start, s.Length));
  return out;
}

TEST(RetrievalReport, HighlightsWholeWordsByTheAnalysisCase) {
  struct Case {
    const char* text;
    Texts words;
    bool caseSensitive;
    Texts marked;
  };
  // "cats" is never marked, because only whole words match. In "dog's" and "dog-house" the
  // apostrophe and hyphen join the word, so only the last "dog" is marked. Quotes and dashes at a
  // word's edge are not part of it, so 'dog' and --dog-- match but 'dog's' does not. Case folding
  // also covers the accented cp1252 letters.
  const Case cases[] = {
      {"Cat, cats and a CAT.", {"cat"}, false, {"Cat", "CAT"}},
      {"Cat, cats and a CAT.", {"cat"}, true, {}},
      {"the dog's dog-house dog", {"dog"}, false, {"dog"}},
      // Quotes and dashes around a word are not part of it.
      {"'dog' --dog-- 'dog's'", {"dog"}, false, {"dog", "dog"}},
      {"ice age and ice", {"ice age", "ice"}, false, {"ice age", "ice"}},  // the longer word first
      {"\xC9t\xE9 \xE9t\xE9", {"\xC9T\xC9"}, false, {"\xC9t\xE9", "\xE9t\xE9"}},
      {"", {"cat"}, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(c.text, c.words, c.caseSensitive), c.marked) << c.text;
}

TEST(RetrievalReport, HighlightedTextKeepsLinesAsParagraphs) {
  const std::string text = "A cat.\r\nThe dog\nran";
  RtfCharFormat base;
  base.font = "arial";
  // Spans are taken from the same text, and the base format's font is arial.
  const RtfDocument doc = HighlightedText(text, HighlightSpans(text, {"cat", "dog"}, false, WordChar), base);
  ASSERT_EQ(doc.paragraphs.size(), 3u);
  EXPECT_EQ(doc.paragraphs[0].Text(), "A cat.");
  EXPECT_EQ(doc.paragraphs[1].Text(), "The dog");
  EXPECT_EQ(doc.paragraphs[2].Text(), "ran");
  // The first paragraph splits into "A ", "cat" and "."; only the hit run is bold and in
  // kHitWordColor.
  ASSERT_EQ(doc.paragraphs[0].runs.size(), 3u);
  EXPECT_EQ(doc.paragraphs[0].runs[1].text, "cat");
  EXPECT_TRUE(doc.paragraphs[0].runs[1].format.bold);
  EXPECT_EQ(doc.paragraphs[0].runs[1].format.color, kHitWordColor);
  EXPECT_FALSE(doc.paragraphs[0].runs[0].format.bold);
  EXPECT_EQ(doc.paragraphs[1].runs[1].text, "dog");
}

TEST(RetrievalReport, ReportGivesHeadingAndTextPerHit) {
  const std::vector<Texts> grid = {{"Case #", "Text", "AGE", "Variable", "Paragraph"},
                                   {"4", "One cat", "30", "TEXT", "2"},
                                   {"9", "Two\r\nlines", "", "NOTE", "1"}};
  // "Case #" is written as "CASE#" with its value and no colon. Other columns are written as
  // name:value, the Text column is left out, and columns are separated by three spaces.
  EXPECT_EQ(HitHeading(grid[0], grid[1]), "[CASE#4   AGE:30   Variable:TEXT   Paragraph:2]");
  ReportDocument doc;
  std::vector<std::pair<size_t, size_t>> progress;
  BuildRetrievalReport(
      doc, grid,
      [&](size_t row) { return HighlightedText(grid[row][1], {}, doc.Current); },
      [&](size_t i, size_t n) { progress.emplace_back(i, n); });
  Texts paragraphs;
  for (const RtfParagraph& p : doc.Document.paragraphs) paragraphs.push_back(p.Text());
  // Row 0 holds the column names and gives no entry. Each hit gets its heading, then one paragraph
  // per line of its text, so "Two\r\nlines" gives two, and the report ends with an empty
  // paragraph.
  EXPECT_EQ(paragraphs, (Texts{"[CASE#4   AGE:30   Variable:TEXT   Paragraph:2]", "One cat",
                               "[CASE#9   AGE:   Variable:NOTE   Paragraph:1]", "Two", "lines", ""}));
  EXPECT_EQ(doc.Document.paragraphs[0].runs[0].format.color, kReportHeadingColor);
  EXPECT_EQ(doc.Document.paragraphs[1].runs[0].format.color, 0u);
  // Progress is called once per hit row with a 0-based index and the count of hit rows, 2.
  EXPECT_EQ(progress, (std::vector<std::pair<size_t, size_t>>{{0, 2}, {1, 2}}));
}

}  // namespace retrieval_report_test
}  // namespace lexi
