#pragma once
// Editing the text of an RTF document in place, at plain-text positions
// (those of ReadRtf, RtfReader.h): a deletion removes exactly the bytes
// that produced the deleted characters; an insertion writes its text,
// escaped as RTF, at the point where the first deleted byte stood (for a
// pure insertion, the point RtfText::RtfRange gives). Everything else stays
// byte for byte: groups that produce no text (bookmarks among them) and the
// formatting inside a deleted stretch stay where they were, so they end up
// at the deletion point, after the inserted text.
//
// Like the bookmark insertion (RtfPatch.h), every edit is checked by reading
// the result back: the text must be the edited text and every bookmark must
// sit where the edit moved it, else RtfPatchError and the caller keeps the
// original bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RtfPatch.h"
#include "platform/RtfReader.h"

namespace lexi {

// Replaces the plain text [start, start + length) by text (cp1252). A zero
// length inserts, an empty text deletes. Line breaks in text (CR LF, or a
// lone CR or LF) become paragraph ends and read back as CR LF; a TAB
// becomes a tab. The characters cp1252 cannot hold stand in text as '?'
// with their UTF-16 units in `wide` (positions in text, in order): they
// are written as \uN escapes with "?" as their one fallback byte, and read
// back as the reader's wide units.
struct RtfTextEdit {
  size_t start = 0;
  size_t length = 0;
  std::string text;
  std::vector<RtfWideUnit> wide;

  RtfTextEdit() = default;
  RtfTextEdit(size_t start, size_t length, std::string text, std::vector<RtfWideUnit> wide = {})
      : start(start), length(length), text(std::move(text)), wide(std::move(wide)) {}
};

// The edit that puts text given as UTF-16 units (one plain-text character
// each, a paragraph break as CR LF) in place of [start, start + length).
RtfTextEdit RtfTextEditOf(size_t start, size_t length, std::u16string_view units);

// The document rtf (read as `read`, which must be ReadRtf(rtf) with its
// spans) with the edits made; the edits are in increasing order of start
// and do not overlap (two insertions at one point are not allowed either).
// Throws RtfPatchError when the bytes are not RTF, an edit lies outside the
// text or would cut one control word's text in two (half of a line break),
// the edits are out of order, the text holds a zero byte, or the result does
// not read back as expected.
std::string EditRtfText(std::string_view rtf, const RtfText& read, const std::vector<RtfTextEdit>& edits);
std::string EditRtfText(std::string_view rtf, const std::vector<RtfTextEdit>& edits);

// The two single edits.
std::string DeleteRtfText(std::string_view rtf, size_t start, size_t length);
std::string InsertRtfText(std::string_view rtf, size_t at, std::string_view text);

// Where a plain-text position goes when edit is made: positions before the
// edit stay, those inside the replaced stretch or at its end go to the end
// of the inserted text, those after it shift by the change of length. An
// insertion at the end of a non-empty text of textSize characters lands
// before the bookmark ends there, so those bookmarks cover it.
size_t EditedPosition(size_t position, const RtfTextEdit& edit, size_t insertedLength, size_t textSize);

// The plain text an inserted text reads back as (its line breaks as CR LF).
std::string RtfInsertedPlainText(std::string_view text);
// The same, with the wide units of edit.wide moved to their positions in it.
std::string RtfInsertedPlainText(const RtfTextEdit& edit, std::vector<RtfWideUnit>& wide);

}  // namespace lexi
