#pragma once
// The hit texts of keyword retrieval with their matched words highlighted,
// and the retrieved-segments report built from the hit list: per hit a
// blue heading with the case number and the row's other columns, then the
// hit's highlighted text.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ReportDocument.h"
#include "engine/Tokenizer.h"
#include "platform/RtfDocument.h"

namespace lexi {

// The highlighted words: bold navy (0x00BBGGRR).
inline constexpr uint32_t kHitWordColor = 0x00800000;

struct HighlightSpan {
  size_t Start = 0;
  size_t Length = 0;
};
// Every occurrence of the words in text as a whole word (it begins and ends
// where the words cut by rule do), letter case ignored unless caseSensitive,
// in text order without overlaps (the longer word first where two start at
// one place).
std::vector<HighlightSpan> HighlightSpans(std::string_view text, const std::vector<std::string>& words,
                                          bool caseSensitive, const WordRule& rule);

// The text as rich text: one paragraph per line (CR LF, CR or LF), the
// spans' words bold navy, the rest in base.
RtfDocument HighlightedText(std::string_view text, const std::vector<HighlightSpan>& spans,
                            const RtfCharFormat& base);

// A hit's heading: "[CASE#" + column 0 + for every column c from 2 on
// "   " + header + ":" + cell, closed by "]".
std::string HitHeading(const std::vector<std::string>& header, const std::vector<std::string>& row);

// The report of the hits (grid rows 1.., row 0 the headers) into doc: per
// hit an empty paragraph with the heading as kind 1, then a paragraph
// holding the hit's text (hitText(row)), then a fresh paragraph.
// progress(i, n) runs before each hit.
void BuildRetrievalReport(ReportDocument& doc, const std::vector<std::vector<std::string>>& grid,
                          const std::function<RtfDocument(size_t row)>& hitText,
                          const std::function<void(size_t i, size_t n)>& progress);

}  // namespace lexi
