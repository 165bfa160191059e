/*
 * Writes the formatted keyword-in-context report into a ReportDocument. BuildKwicReport walks the
 * rows in the grid's order and writes each row's heading from the grid's headings and cell texts,
 * then its context. Contexts within the length limits come straight from the row. Longer ones are
 * cut again from the case text by AppendKwicRowToReport, which finds the keyword with
 * FindKeywordInText and widens to the delimiters IsDelimiter tests.
 */
#include "analysis/KwicReport.h"

#include <algorithm>

#include "engine/UiHelpers.h"

namespace lexi {

namespace kwicreport_impl {

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// A ".", "!" or "?" at i ends a sentence: followed by a space, a line
// break or the end of the text, after a word longer than one character
// (the word of the run that ends right before it).
bool EndsSentence(std::string_view text, size_t i, const WordRule& words) {
  const char c = text[i];
  if (c != '.' && c != '!' && c != '?') return false;
  if (i + 1 < text.size() && text[i + 1] != ' ' && !IsLineBreak(text[i + 1])) return false;
  size_t start = i, end = i;
  while (start > 0 && words.Chars.Contains(static_cast<unsigned char>(text[start - 1]))) --start;
  return start < end && TrimWordRun(words.Core, text.data(), start, end) && end - start > 1;
}

bool IsDelimiter(std::string_view text, size_t i, KwicDelimiter d, const WordRule& words) {
  switch (d) {
    case KwicDelimiter::UserDefined: return text[i] == '/';
    case KwicDelimiter::Sentences: return IsLineBreak(text[i]) || EndsSentence(text, i, words);
    // None and Paragraph stop only at line breaks; AppendKwicRowToReport never asks for
    // WordWindow.
    default: return IsLineBreak(text[i]);
  }
}

}  // namespace kwicreport_impl

void AppendKwicRowToReport(ReportDocument& doc, const KwicRow& row, std::string_view text, KwicDelimiter delimiter,
                           const WordRule& words) {
  using namespace kwicreport_impl;
  const int found = FindKeywordInText(row.Keyword, row.Right, text, words);
  // A found position above 0 is taken as one-based; 0 or less puts the keyword at the start of the
  // text. Both ends are clamped, so an empty text gives an empty span and empty parts.
  const size_t start = std::min(found > 0 ? static_cast<size_t>(found - 1) : size_t{0}, text.size());
  const size_t end = std::min(start + row.Keyword.size(), text.size());
  std::string left, right;
  // With a word window both parts stay empty and only the keyword is written.
  if (delimiter != KwicDelimiter::WordWindow) {
    size_t from = start;
    while (from > 0 && !IsDelimiter(text, from - 1, delimiter, words)) --from;
    left.assign(text.substr(from, start - from));
    size_t to = end;
    while (to < text.size() && !IsDelimiter(text, to, delimiter, words)) ++to;
    // A sentence's end character belongs to it.
    if (delimiter == KwicDelimiter::Sentences && to < text.size() && !IsLineBreak(text[to])) ++to;
    right.assign(text.substr(end, to - end));
  }
  if (!left.empty() && left.front() == ' ') left.erase(0, 1);
  // A left part of a single character is not written.
  if (left.size() > 1) doc.AppendText(left, kReportPlain);
  doc.AppendText(row.Keyword, kReportKeyword);
  doc.AppendText(right, kReportPlain);
}

void BuildKwicReport(ReportDocument& doc, const KwicReportInput& in) {
  const std::vector<std::string> headings = KwicGridHeadings(*in.Shape);
  const size_t n = in.Order->size();
  for (size_t r = 0; r < n; ++r) {
    if (in.Progress) in.Progress(r, n);
    const KwicRow& row = (*in.Rows)[(*in.Order)[r]];
    doc.AddText("", 100);
    std::string heading = "[Case #" + std::to_string(row.RecNo);
    // Columns from 4 on are the cross variables and, with several text variables, VARIABLE; each
    // adds "  NAME = value".
    for (size_t c = 4; c < headings.size(); ++c)
      heading += "  " + headings[c] + " = " + KwicCellText(row, static_cast<int>(c), *in.Shape);
    doc.AppendText(heading + "]", kReportHeading);
    doc.AddText("", 300);
    doc.AddText("", 300);
    if (row.Left.size() <= kReportLeftLimit && row.Right.size() < kReportRightLimit) {
      if (!row.Left.empty()) doc.AppendText(row.Left + " ", kReportPlain);
      doc.AppendText(row.Keyword, kReportKeyword);
      // A right context starting with , . : ; or ? follows the keyword without a space, e.g. ",
      // then" is appended directly.
      const bool joined = !row.Right.empty() && std::string_view(",.:;?").find(row.Right.front()) != std::string_view::npos;
      doc.AppendText(joined ? row.Right : " " + row.Right, kReportPlain);
    } else {
      // Without a CaseText callback the text is empty, so only the keyword is written.
      AppendKwicRowToReport(doc, row, in.CaseText ? in.CaseText(row) : std::string(), in.Delimiter, *in.Words);
    }
    doc.AddText("", 300);
  }
}

}  // namespace lexi
