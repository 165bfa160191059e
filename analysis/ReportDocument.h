#pragma once
// The report window's document without the window: the paragraphs and runs
// its callers build with `ClearText`, `AddText` and `AppendText`, and the
// rich text they insert at the caret. Indents are twips, kept on each
// paragraph as given, so a saved report holds exactly what its caller gave.
#include <cstdint>
#include <string_view>

#include "platform/RtfDocument.h"

namespace lexi {

// The kinds of AppendText.
enum ReportTextKind : int { kReportHeading = 1, kReportPlain = 2, kReportKeyword = 3 };
// A heading's text colour (blue, 0x00BBGGRR).
inline constexpr uint32_t kReportHeadingColor = 0x00FF0000;
// What ClearText sets: the font, its size, the first paragraph's
// first-line indent and the page margins.
inline constexpr const char* kReportFont = "arial";
inline constexpr int kReportHalfPoints = 18;
inline constexpr int kReportFirstIndent = 100;
inline constexpr int kReportMargin = 720;

class ReportDocument {
 public:
  ReportDocument() { ClearText(); }

  // One empty paragraph with a first-line indent of 100 twips; the current
  // attributes "arial" 9; page margins of 720 twips.
  void ClearText();
  // One run at the end of the current paragraph in the current attributes
  // changed for this run only by kind: 1 blue, 2 unchanged, 3 bold alone.
  void AppendText(std::string_view text, int kind);
  // Starts a paragraph after the current one, or takes the current one
  // when it holds no text; left indent `indent` twips, the other indents,
  // the spacing and the line spacing 0, justified; text in the current
  // attributes. It becomes the current paragraph.
  void AddText(std::string_view text, int indent);
  // Rich text inserted at the caret (the end of the current paragraph):
  // the fragment's first paragraph continues the current one, its further
  // paragraphs follow it, the last becoming the current one.
  void InsertRichText(const RtfDocument& fragment);

  RtfDocument Document;
  RtfCharFormat Current;        // the current character attributes
  size_t CurrentParagraph = 0;  // the paragraph that holds the caret
};

}  // namespace lexi
