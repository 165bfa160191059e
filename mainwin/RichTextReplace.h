#pragma once
// Replace all in a rich-text (RTF) case: the occurrences are found in the
// plain text that the RTF reader gives and replaced through the in-place
// text patches, so formatting, pictures and bookmarks stay.
#include <cstddef>
#include <string>
#include <string_view>

#include "mainwin/TextEditorRules.h"

namespace lexi {

struct RtfReplaceResult {
  std::string rtf;  // the patched document (the input when count is 0)
  int count = 0;
};

// Every occurrence of pattern in the plain text of rtf from plain position
// from on (searching forward whatever the options' direction) replaced.
// Bytes that are not RTF are never changed (count 0). Throws RtfPatchError
// when the document cannot be patched.
RtfReplaceResult ReplaceAllInRtf(std::string_view rtf, std::string_view pattern, std::string_view replacement,
                                 size_t from, TextFindOptions options, const WordRule& words);

}  // namespace lexi
