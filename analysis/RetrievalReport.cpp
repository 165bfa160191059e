/*
 * Finds where the query words occur in a hit's text, turns the text and those spans into rich
 * text, and writes the retrieval report into a ReportDocument. HighlightSpans yields sorted,
 * non-overlapping byte spans, which HighlightedText consumes in order. BuildRetrievalReport pulls
 * each hit's rich text through the hitText callback and writes a HitHeading line before it.
 */
#include "analysis/RetrievalReport.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace lexi {

std::vector<HighlightSpan> HighlightSpans(std::string_view text, const std::vector<std::string>& words,
                                          bool caseSensitive, const WordRule& rule) {
  // Text and words are upper-cased with the same code-page mapping. The spans found in hay are
  // later applied to the original text by HighlightedText.
  const std::string hay = caseSensitive ? std::string(text) : cp1252::ToUpper(text);
  std::vector<HighlightSpan> found;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    const std::string needle = caseSensitive ? w : cp1252::ToUpper(w);
    // The search restarts one byte after each match, so overlapping occurrences are all tried.
    // IsWholeWord then rejects those that fall inside a longer word.
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
      if (rule.IsWholeWord(hay, at, needle.size())) found.push_back({at, needle.size()});
    }
  }
  // Ties on start put the longer span first, so the pass below keeps the longest word at each
  // position. If "new" and "new york" both start at 0, the 8-byte span wins.
  std::sort(found.begin(), found.end(), [](const HighlightSpan& a, const HighlightSpan& b) {
    return a.Start != b.Start ? a.Start < b.Start : a.Length > b.Length;
  });
  std::vector<HighlightSpan> spans;
  for (const HighlightSpan& s : found)
    if (spans.empty() || s.Start >= spans.back().Start + spans.back().Length) spans.push_back(s);
  return spans;
}

RtfDocument HighlightedText(std::string_view text, const std::vector<HighlightSpan>& spans,
                            const RtfCharFormat& base) {
  RtfCharFormat hit = base;
  hit.bold = true;
  hit.color = kHitWordColor;
  RtfDocument doc;
  doc.paragraphs.emplace_back();
  // Splits each piece at CR LF, CR or LF, and every break opens a new paragraph. Text in the same
  // format as the paragraph's last run is appended to that run, so adjacent pieces merge.
  auto add = [&](std::string_view piece, const RtfCharFormat& format) {
    // Line ends start new paragraphs.
    size_t i = 0;
    while (i <= piece.size()) {
      const size_t end = piece.find_first_of("\r\n", i);
      const std::string_view part = piece.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      if (!part.empty()) {
        auto& runs = doc.paragraphs.back().runs;
        if (!runs.empty() && runs.back().format == format)
          runs.back().text += part;
        else
          runs.push_back(RtfRun{std::string(part), format});
      }
      if (end == std::string_view::npos) break;
      // CR LF uses two bytes for one break; a lone CR or LF uses one.
      i = end + (piece[end] == '\r' && end + 1 < piece.size() && piece[end + 1] == '\n' ? 2 : 1);
      doc.paragraphs.emplace_back();
    }
  };
  size_t at = 0;
  for (const HighlightSpan& s : spans) {
    // The spans must be in order without overlaps, as HighlightSpans returns them, because text
    // between spans is taken as Start - at.
    add(text.substr(at, s.Start - at), base);
    add(text.substr(s.Start, s.Length), hit);
    at = s.Start + s.Length;
  }
  // min keeps substr within range when the last span ends at the text's end.
  add(text.substr(std::min(at, text.size())), base);
  return doc;
}

// Column 1 is skipped. With header ID, TEXT, AGE and row 7, …, 30 the heading is [CASE#7
// AGE:30]. A column without a header name gets an empty name.
std::string HitHeading(const std::vector<std::string>& header, const std::vector<std::string>& row) {
  std::string h = "[CASE#" + (row.empty() ? std::string() : row[0]);
  for (size_t c = 2; c < row.size(); ++c) h += "   " + (c < header.size() ? header[c] : std::string()) + ":" + row[c];
  return h + "]";
}

// Row 0 holds the column headers, so there are n = rows - 1 hits and progress gets a 0-based hit
// index. An empty grid writes nothing.
void BuildRetrievalReport(ReportDocument& doc, const std::vector<std::vector<std::string>>& grid,
                          const std::function<RtfDocument(size_t row)>& hitText,
                          const std::function<void(size_t i, size_t n)>& progress) {
  if (grid.empty()) return;
  const size_t n = grid.size() - 1;
  for (size_t r = 1; r < grid.size(); ++r) {
    if (progress) progress(r - 1, n);
    doc.AddText("", 0);
    doc.AppendText(HitHeading(grid.front(), grid[r]), kReportHeading);
    doc.AddText("", 0);
    doc.AddText("", 0);
    doc.InsertRichText(hitText(r));
    doc.AddText("", 0);
  }
}

}  // namespace lexi
