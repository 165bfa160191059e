/*
 * Produces the text a text variable sees for one field of a case. GetCaseText picks the handling
 * by field kind. Blob fields go through RichCaseText, which parses the RTF and, when the code
 * filter is active, gathers the bookmarks that name a chosen code. It merges those spans with
 * MergeSegmentSpans and then either keeps only those segments or cuts them out. The preprocessor,
 * when given and active, runs last on the text of every kind.
 */
#include "engine/CaseText.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Preprocess.h"
#include "platform/IniFile.h"
#include "platform/RtfReader.h"

namespace lexi {

// Example: (10,5),(0,4),(4,3) sorts to (0,4),(4,3),(10,5). (4,3) starts at the end 4, so it joins
// to give (0,7). (10,5) starts past 7 and stays separate, so the result is (0,7),(10,5).
std::vector<SegmentSpan> MergeSegmentSpans(std::vector<SegmentSpan> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<SegmentSpan> merged;
  for (const auto& s : spans) {
    if (!merged.empty()) {
      SegmentSpan& cur = merged.back();
      size_t end = cur.first + cur.second;
      if (s.first <= end) {
        // The max keeps a span that lies wholly inside cur from shrinking it.
        cur.second = std::max(end, s.first + s.second) - cur.first;
        continue;
      }
    }
    merged.push_back(s);
  }
  return merged;
}

std::string RichCaseText(std::string_view rtf, const CodeFilterOptions& filter) {
  RtfText doc = ReadRtf(rtf);
  if (!filter.CodeFilterActive) return std::move(doc.text);

  std::vector<SegmentSpan> spans;
  for (const auto& b : doc.bookmarks) {
    size_t colon = b.name.find(':');
    if (colon == std::string::npos) continue;  // not a coded segment
    // The commas make code "A" match only a whole entry: the bookmark "A:x" gives ",A,", which is
    // not found in ",AB,".
    std::string key = "," + b.name.substr(0, colon) + ",";
    if (filter.CodeFilterList.find(key) != std::string::npos) spans.emplace_back(b.start, b.length);
  }
  if (spans.empty()) {
    // Only the chosen codes: nothing. All but them: the document keeps its
    // whole text (an uncoded document must not vanish from the count).
    return filter.CodeFilterInclude ? std::string() : std::move(doc.text);
  }
  spans = MergeSegmentSpans(std::move(spans));
  std::string result;
  if (filter.CodeFilterInclude) {
    for (const auto& [start, length] : spans) {
      // Each segment is preceded by CRLF, the first one included.
      result += "\r\n";
      result.append(doc.text, start, length);
    }
  } else {
    result.reserve(doc.text.size());
    size_t at = 0;
    for (const auto& [start, length] : spans) {
      // The spans are sorted and merged, so each start is past the previous end and start - at
      // cannot underflow.
      result.append(doc.text, at, start - at);
      at = start + length;
    }
    result.append(doc.text, at, std::string::npos);
  }
  return result;
}

std::string GetCaseText(const XbaseRecord& record, int field, const CodeFilterOptions& filter,
                        Preprocessor* preprocess) {
  std::string result;
  GetCaseText(record, field, filter, preprocess, result);
  return result;
}

void GetCaseText(const XbaseRecord& record, int field, const CodeFilterOptions& filter, Preprocessor* preprocess,
                 std::string& out) {
  switch (record.FieldKind(field)) {
    case XFieldKind::Blob: {
      record.FieldText(field, out);
      // out first holds the raw RTF bytes and is then replaced by their plain text.
      out = RichCaseText(out, filter);
      break;
    }
    case XFieldKind::Memo:
      record.FieldText(field, out);
      break;
    case XFieldKind::Character:
      record.FieldText(field, out);
      // For an all-blank value find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
      // string is erased.
      out.erase(out.find_last_not_of(' ') + 1);
      break;
    case XFieldKind::Numeric: {
      const XValue v = record.FieldValue(field);
      // A missing numeric value gives empty text.
      out = v.IsNull() ? std::string() : FormatDecimal(v.number);
      break;
    }
    case XFieldKind::Logical: {
      const XValue v = record.FieldValue(field);
      out = v.IsNull() ? "" : v.logical ? "True" : "False";
      break;
    }
    case XFieldKind::Date:
      // Not a text variable, but the record must be there all the same (an
      // unpositioned record is an error for every kind of field).
      record.FieldValue(field);
      out.clear();
      break;
  }
  // preprocess may be null; the step runs only when a routine is given and active.
  if (preprocess && preprocess->PreprocessInfo.Active) preprocess->PreprocessText(out);
}

std::string GetCaseText(const XbaseRecord& record, std::string_view fieldName, const CodeFilterOptions& filter,
                        Preprocessor* preprocess) {
  auto field = record.FieldIndex(fieldName);
  if (!field) throw std::out_of_range("No field " + std::string(fieldName));
  return GetCaseText(record, *field, filter, preprocess);
}

}  // namespace lexi
