// Fuzz target: the RTF reader on arbitrary bytes. Every input must give a
// plain text whose source spans, bookmarks and paragraphs are consistent
// with it; nothing may crash, overread or hang. A bookmark is then
// inserted over a span chosen from the input: when the patch is accepted,
// the document must read back with the same text and the bookmark over the
// span, and be the input with the two groups added. Then a text edit and a
// character format chosen from the input are made: when accepted, the
// document reads back with the edited text, and a format leaves the text,
// the bookmarks and every original byte (in order) as they were.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh rtf 180 platform/RtfReader.cpp platform/RtfPatch.cpp platform/RtfDocument.cpp platform/Cp1252.cpp platform/RtfEdit.cpp platform/RtfFormat.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/RtfEdit.h"
#include "platform/RtfFormat.h"
#include "platform/RtfPatch.h"
#include "platform/RtfReader.h"

namespace {

void CheckBookmarkInsertion(std::string_view rtf, const lexi::RtfText& r) {
  const size_t n = r.text.size();
  const size_t start = (rtf.size() * 7919u) % (n + 1);
  const size_t length = (rtf.size() * 31u + 7u) % (n - start + 1);
  const std::string name = "Fz}{\\:1&U%7\xA6";
  // A reading that keeps only the spans at the span's ends maps it alike.
  if (lexi::ReadRtfForBookmarks(rtf, {{name, start, length}}, n).RtfRange(start, start + length) !=
      r.RtfRange(start, start + length))
    std::abort();
  std::string patched;
  try {
    patched = lexi::InsertRtfBookmarks(rtf, r, {{name, start, length}});
  } catch (const lexi::RtfPatchError&) {
    return;  // refused: the caller keeps the document as it was
  }
  if (!r.isRtf) std::abort();  // plain bytes are never patched
  const lexi::RtfText after = lexi::ReadRtf(patched);
  if (after.text != r.text || after.bookmarks.size() != r.bookmarks.size() + 1) std::abort();
  // The input may hold bookmarks of the same name: one must be the new one.
  bool found = false;
  for (const auto& b : after.bookmarks)
    found = found || (b.name == name && b.closed && b.start == start && b.length == length);
  if (!found) std::abort();
  const std::string escaped = lexi::EscapeRtfText(name);
  for (const std::string& group : {"{\\*\\bkmkstart " + escaped + "}", "{\\*\\bkmkend " + escaped + "}"}) {
    if (rtf.find(group) != std::string_view::npos) return;  // the input has it already
    const size_t at = patched.find(group);
    if (at == std::string::npos) std::abort();
    patched.erase(at, group.size());
  }
  if (patched != rtf) std::abort();
}

void CheckEdit(std::string_view rtf, const lexi::RtfText& r) {
  const size_t n = r.text.size();
  const size_t start = (rtf.size() * 104729u) % (n + 1);
  const size_t length = (rtf.size() * 13u + 3u) % (n - start + 1) % 9;
  const std::string text = std::string("x{\\\xE9\r\n").substr(0, rtf.size() % 8);
  try {
    const std::string edited = lexi::EditRtfText(rtf, r, {{start, length, text}});
    std::string want = r.text;
    want.replace(start, length, lexi::RtfInsertedPlainText(text));
    if (lexi::ReadRtf(edited).text != want) std::abort();
  } catch (const lexi::RtfPatchError&) {
    // refused: the caller keeps the document as it was
  }
  lexi::RtfCharChange change;
  change.bold = rtf.size() % 2 == 0;
  if (rtf.size() % 3 == 0) change.color = 0x123456;
  if (rtf.size() % 5 == 0) change.font = "Fz";
  std::string formatted;
  try {
    formatted = lexi::FormatRtfText(rtf, start, length, change);
  } catch (const lexi::RtfPatchError&) {
    return;
  }
  const lexi::RtfText after = lexi::ReadRtf(formatted);
  if (after.text != r.text || after.bookmarks.size() != r.bookmarks.size()) std::abort();
  size_t j = 0;
  for (char c : rtf) {
    while (j < formatted.size() && formatted[j] != c) ++j;
    if (j++ >= formatted.size()) std::abort();
  }
}

}  // namespace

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
  CheckBookmarkInsertion(rtf, r);
  CheckEdit(rtf, r);
  return 0;
}
