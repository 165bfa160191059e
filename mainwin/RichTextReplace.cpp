/*
 * Finds each occurrence, always searching forward, in the plain text the RTF reader gives, and
 * patches all of them in one EditRtfText call. An empty pattern, input that is not RTF, or no
 * match returns the input unchanged with a count of 0.
 */
#include "mainwin/RichTextReplace.h"

#include "platform/RtfEdit.h"

namespace lexi {

RtfReplaceResult ReplaceAllInRtf(std::string_view rtf, std::string_view pattern, std::string_view replacement,
                                 size_t from, TextFindOptions options, const WordRule& words) {
  RtfReplaceResult out;
  if (pattern.empty()) {
    out.rtf.assign(rtf);
    return out;
  }
  const RtfText read = ReadRtf(rtf, RtfReadParts{.spans = true, .document = false, .spansAt = {}});
  std::vector<RtfTextEdit> edits;
  if (read.isRtf) {
    options.Forward = true;
    size_t at = from;
    while (at <= read.text.size()) {
      const std::optional<size_t> found = FindInText(read.text, pattern, at, options, words);
      if (!found) break;
      edits.push_back({*found, pattern.size(), std::string(replacement)});
      // The search resumes after the match, so matches never overlap: "aa" in "aaaa" is replaced
      // twice.
      at = *found + pattern.size();
    }
  }
  out.count = static_cast<int>(edits.size());
  out.rtf = edits.empty() ? std::string(rtf) : EditRtfText(rtf, read, edits);
  return out;
}

}  // namespace lexi
