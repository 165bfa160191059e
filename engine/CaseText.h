#pragma once
// The text of a text variable for a case: character and memo fields as they
// are, rich-text (blob) fields as plain text, with the coded-segment
// restriction for documents coded in the coding program, then the
// preprocessing routine.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/XbaseValue.h"

namespace lexi {

class Preprocessor;

// The coded-segment settings (options file, section "ZEP").
struct CodeFilterOptions {
  bool CodeFilterActive = false;   // "SelectedCodes"
  bool CodeFilterInclude = true;   // "Included" = 0: keep only the coded segments; else remove them
  std::string CodeFilterList;      // ",A,B,": the chosen codes with a comma before and after each
};

// A segment of a document: start (0-based plain-text offset) and length.
using SegmentSpan = std::pair<size_t, size_t>;

// Sorts spans by start and merges each run of spans that overlap or touch
// the span before (as extended so far) into one.
std::vector<SegmentSpan> MergeSegmentSpans(std::vector<SegmentSpan> spans);

// The plain text of a rich-text document after the coded-segment step.
// With the filter active, the segments are the bookmarks whose name is a
// chosen code + ":" + further text. "Only these codes" gives, for each
// merged segment in order, CRLF + its text (empty when no segment carries
// a chosen code); "all but these codes" gives the text without those
// segments (the whole text when none carries a chosen code).
std::string RichCaseText(std::string_view rtf, const CodeFilterOptions& filter);

// The text of field `field` of the record's current case: a character
// field right-trimmed, a memo as it is, a blob as rich text (above); then,
// when a preprocessing routine is active, its output.
std::string GetCaseText(const XbaseRecord& record, int field, const CodeFilterOptions& filter,
                        Preprocessor* preprocess);
// The same into out, whose room is used again (the count keeps one buffer
// per text of each case it reads ahead). On an error out holds nothing
// useful.
void GetCaseText(const XbaseRecord& record, int field, const CodeFilterOptions& filter, Preprocessor* preprocess,
                 std::string& out);
// The same by field name (regardless of letter case). A name the record
// does not have is the caller's error: std::out_of_range.
std::string GetCaseText(const XbaseRecord& record, std::string_view fieldName, const CodeFilterOptions& filter,
                        Preprocessor* preprocess);

}  // namespace lexi
