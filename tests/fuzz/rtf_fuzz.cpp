// Fuzz target: the RTF reader on arbitrary bytes. Every input must give a
// plain text whose source spans, bookmarks and paragraphs are consistent
// with it; nothing may crash, overread or hang.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh rtf 180 platform/RtfReader.cpp platform/RtfDocument.cpp platform/Cp1252.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rtf(reinterpret_cast<const char*>(data), size);
  lexi::RtfText r = lexi::ReadRtf(rtf);
  // The spans cover the text in order, inside the input.
  size_t text = 0, rtfPos = 0;
  for (const auto& s : r.spans) {
    if (s.text != text || s.textLength == 0 || s.rtf < rtfPos || s.rtf + s.rtfLength > size) std::abort();
    if (s.literal && rtf.substr(s.rtf, s.rtfLength) != std::string_view(r.text).substr(s.text, s.textLength))
      std::abort();
    text += s.textLength;
    rtfPos = s.rtf + s.rtfLength;
  }
  if (text != r.text.size()) std::abort();
  for (const auto& b : r.bookmarks) {
    if (b.start + b.length > r.text.size() || b.rtfEnd < b.rtfStart || b.rtfEnd > size) std::abort();
    auto range = r.RtfRange(b.start, b.start + b.length);
    if (range.first > range.second || range.second > size) std::abort();
  }
  // The paragraphs hold the plain text: joined by CR LF they give it back.
  if (r.document.paragraphs.empty() || r.document.PlainText() != r.text) std::abort();
  auto all = r.RtfRange(0, r.text.size());
  if (all.first > all.second || all.second > size) std::abort();
  return 0;
}
