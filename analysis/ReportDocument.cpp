/*
 * Builds the report as paragraphs of formatted runs, with CurrentParagraph as the caret. ClearText
 * resets it to one empty paragraph and is run by the constructor, so every other method always
 * finds a paragraph at CurrentParagraph. AddText opens the paragraph, while AppendText and
 * InsertRichText add runs or paragraphs at the caret.
 */
#include "analysis/ReportDocument.h"

namespace lexi {

void ReportDocument::ClearText() {
  Document = RtfDocument{};
  RtfParagraph first;
  first.format.firstIndent = kReportFirstIndent;
  Document.paragraphs.push_back(std::move(first));
  Document.margins = {kReportMargin, kReportMargin, kReportMargin, kReportMargin};
  Current = RtfCharFormat{};
  Current.font = kReportFont;
  Current.halfPoints = kReportHalfPoints;
  CurrentParagraph = 0;
}

void ReportDocument::AppendText(std::string_view text, int kind) {
  // Empty text adds no run, so no paragraph holds an empty run.
  if (text.empty()) return;
  RtfCharFormat format = Current;
  if (kind == kReportHeading) {
    format.color = kReportHeadingColor;
  } else if (kind == kReportKeyword) {
    format.bold = true;
    format.italic = false;
    format.underline = false;
  }
  std::vector<RtfRun>& runs = Document.paragraphs[CurrentParagraph].runs;
  // A run in the same format extends the last one: plain "a" then plain "b" give one run "ab".
  if (!runs.empty() && runs.back().format == format)
    runs.back().text.append(text);
  else
    runs.push_back(RtfRun{std::string(text), std::move(format)});
}

void ReportDocument::AddText(std::string_view text, int indent) {
  // An empty current paragraph is reused. After ClearText, the first AddText takes paragraph 0 and
  // replaces its first-line indent.
  if (!Document.paragraphs[CurrentParagraph].Text().empty()) {
    Document.paragraphs.insert(Document.paragraphs.begin() + static_cast<std::ptrdiff_t>(CurrentParagraph) + 1,
                               RtfParagraph{});
    ++CurrentParagraph;
  }
  RtfParagraph& p = Document.paragraphs[CurrentParagraph];
  p.runs.clear();
  p.format = RtfParagraphFormat{};
  p.format.leftIndent = indent;
  p.format.alignment = RtfAlignment::Justify;
  AppendText(text, kReportPlain);
}

void ReportDocument::InsertRichText(const RtfDocument& fragment) {
  for (size_t i = 0; i < fragment.paragraphs.size(); ++i) {
    const RtfParagraph& from = fragment.paragraphs[i];
    // The first fragment paragraph's runs join the current paragraph under its format. Each later
    // one gets a new paragraph in its own format.
    if (i > 0) {
      RtfParagraph next;
      next.format = from.format;
      Document.paragraphs.insert(Document.paragraphs.begin() + static_cast<std::ptrdiff_t>(CurrentParagraph) + 1,
                                 std::move(next));
      ++CurrentParagraph;
    }
    std::vector<RtfRun>& runs = Document.paragraphs[CurrentParagraph].runs;
    runs.insert(runs.end(), from.runs.begin(), from.runs.end());
  }
}

}  // namespace lexi
