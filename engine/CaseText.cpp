#include "engine/CaseText.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Preprocess.h"
#include "platform/IniFile.h"
#include "platform/RtfReader.h"

namespace lexi {

std::vector<SegmentSpan> MergeSegmentSpans(std::vector<SegmentSpan> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<SegmentSpan> merged;
  for (const auto& s : spans) {
    if (!merged.empty()) {
      SegmentSpan& cur = merged.back();
      size_t end = cur.first + cur.second;
      if (s.first <= end) {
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
      result += "\r\n";
      result.append(doc.text, start, length);
    }
  } else {
    result.reserve(doc.text.size());
    size_t at = 0;
    for (const auto& [start, length] : spans) {
      result.append(doc.text, at, start - at);
      at = start + length;
    }
    result.append(doc.text, at, std::string::npos);
  }
  return result;
}

std::string GetCaseText(const XbaseRecord& record, int field, const CodeFilterOptions& filter,
                        Preprocessor* preprocess) {
  XValue v = record.FieldValue(field);
  std::string result;
  switch (record.FieldKind(field)) {
    case XFieldKind::Blob:
      result = RichCaseText(v.text, filter);
      break;
    case XFieldKind::Memo:
      result = std::move(v.text);
      break;
    case XFieldKind::Character:
      result = std::move(v.text);
      result.erase(result.find_last_not_of(' ') + 1);
      break;
    case XFieldKind::Numeric:
      if (!v.IsNull()) result = FormatDecimal(v.number);
      break;
    case XFieldKind::Logical:
      if (!v.IsNull()) result = v.logical ? "True" : "False";
      break;
    case XFieldKind::Date:
      break;  // not a text variable
  }
  if (preprocess && preprocess->PreprocessInfo.Active) preprocess->PreprocessText(result);
  return result;
}

std::string GetCaseText(const XbaseRecord& record, std::string_view fieldName, const CodeFilterOptions& filter,
                        Preprocessor* preprocess) {
  auto field = record.FieldIndex(fieldName);
  if (!field) throw std::out_of_range("No field " + std::string(fieldName));
  return GetCaseText(record, *field, filter, preprocess);
}

}  // namespace lexi
