/*
 * Records a field's edits as a piece table over the original plain text plus a list of format
 * operations. Edit splits the pieces at both ends of the range, drops the pieces inside it,
 * inserts the new text (joined to inserted text next to it) and moves each recorded format range.
 * TextEdits turns the pieces back into ordered replacements of the original. Apply patches the
 * stored RTF with those replacements and then replays the formats in the order they were made.
 * Reset sets the original size, and every position passed in is clamped to the current size.
 */
#include "mainwin/RichEditRecord.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace lexi {

void RichEditRecord::Reset(size_t textSize) {
  pieces_.clear();
  formats_.clear();
  original_ = size_ = textSize;
  // An empty text starts with no pieces; any other text starts as one original piece that covers
  // all of it.
  if (textSize > 0) pieces_.push_back({true, 0, textSize, {}});
}

// Cuts the piece that holds position `at` of the current text in two, so a
// piece begins there.
void RichEditRecord::Split(size_t at) {
  size_t pos = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece& p = pieces_[i];
    const size_t len = p.original ? p.length : p.text.size();
    // The bounds are strict: a cut at a piece's start or end, or past the text, does nothing
    // because a piece boundary already lies there.
    if (at > pos && at < pos + len) {
      Piece second = p;
      const size_t cut = at - pos;
      if (p.original) {
        p.length = cut;
        second.from += cut;
        second.length -= cut;
      } else {
        second.text = p.text.substr(cut);
        p.text.resize(cut);
      }
      pieces_.insert(pieces_.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(second));
      return;
    }
    pos += len;
  }
}

void RichEditRecord::Edit(size_t start, size_t length, std::string_view text) {
  Edit(start, length, cp1252::ToUtf16(text));
}

void RichEditRecord::Edit(size_t start, size_t length, std::u16string_view text) {
  // A start past the end becomes an append, and the length is cut to what remains: with size 10,
  // start 8 and length 5, the length becomes 2.
  start = std::min(start, size_);
  length = std::min(length, size_ - start);
  if (length == 0 && text.empty()) return;
  // Splitting at both ends means the loop below only ever drops whole pieces.
  Split(start);
  Split(start + length);
  // Drop the pieces inside the range, then put the text where they stood.
  size_t pos = 0, insertAt = pieces_.size();
  std::vector<Piece> kept;
  kept.reserve(pieces_.size() + 1);
  for (Piece& p : pieces_) {
    const size_t len = p.original ? p.length : p.text.size();
    // Only pieces that lie wholly inside the range and have some length are dropped.
    if (pos >= start && pos + len <= start + length && len > 0) {
      if (insertAt == pieces_.size()) insertAt = kept.size();
    } else {
      // A pure insertion drops nothing, so the text goes before the first piece that begins at or
      // after the range's end. With pieces [0,5) and [5,10), an insertion at 5 gives insertAt 1.
      if (pos >= start + length && insertAt == pieces_.size()) insertAt = kept.size();
      kept.push_back(std::move(p));
    }
    pos += len;
  }
  // When no piece begins after the range, as with an append at the end, insertAt still holds its
  // start value and is clamped to the end of kept.
  if (insertAt > kept.size()) insertAt = kept.size();
  if (!text.empty()) {
    // Text next to inserted text joins it.
    if (insertAt > 0 && !kept[insertAt - 1].original)
      kept[insertAt - 1].text += text;
    else if (insertAt < kept.size() && !kept[insertAt].original)
      kept[insertAt].text.insert(0, text);
    else
      kept.insert(kept.begin() + static_cast<ptrdiff_t>(insertAt), Piece{false, 0, 0, std::u16string(text)});
  }
  pieces_ = std::move(kept);
  // The formats' ranges move with the text.
  const RtfTextEdit edit{start, length, {}};
  for (FormatOp& op : formats_) {
    std::visit(
        [&](auto& o) {
          o.start = EditedPosition(o.start, edit, text.size(), size_);
          // End is kept no smaller than start, so a range whose text was deleted becomes empty
          // rather than reversed.
          o.end = std::max(o.start, EditedPosition(o.end, edit, text.size(), size_));
        },
        op);
  }
  size_ = size_ - length + text.size();
}

bool RichEditRecord::Format(size_t start, size_t length, const RtfCharChange& change, bool join) {
  start = std::min(start, size_);
  length = std::min(length, size_ - start);
  if (length == 0 || change.Empty()) return false;
  // Only the last operation can grow. If it is a CharOp with the same change that overlaps or
  // touches the new range, it widens: the last range [4,6) plus typing at 6 with length 1 becomes
  // [4,7).
  if (join && !formats_.empty())
    if (auto* last = std::get_if<CharOp>(&formats_.back());
        last && last->change == change && start <= last->end && start + length >= last->start) {
      last->start = std::min(last->start, start);
      last->end = std::max(last->end, start + length);
      return false;
    }
  formats_.push_back(CharOp{start, start + length, change});
  return true;
}

bool RichEditRecord::Paragraph(size_t start, size_t length, const RtfParagraphChange& change) {
  start = std::min(start, size_);
  length = std::min(length, size_ - start);
  // Unlike Format, a zero length is recorded here, so a caret inside a paragraph still changes
  // that paragraph.
  if (change.Empty()) return false;
  formats_.push_back(ParaOp{start, start + length, change});
  return true;
}

void RichEditRecord::DropFormatsFrom(size_t count) {
  if (count < formats_.size()) formats_.resize(count);
}

// Text inserted and then deleted leaves split original pieces that still join end to end, so
// TextEdits gives nothing and the record counts as empty.
bool RichEditRecord::Empty() const { return formats_.empty() && TextEdits().empty(); }

std::vector<RtfTextEdit> RichEditRecord::TextEdits() const {
  std::vector<RtfTextEdit> out;
  size_t next = 0;  // the original position the next kept piece should begin at
  std::u16string inserted;
  // Emits one replacement for a gap in the original (text deleted) and any inserted text met
  // before originalAt. For example, pieces "ab", [0,2) and [4,10) give (0,0,"ab") and then
  // (2,2,"").
  auto flush = [&](size_t originalAt) {
    if (originalAt > next || !inserted.empty()) out.push_back(RtfTextEditOf(next, originalAt - next, inserted));
    inserted.clear();
  };
  for (const Piece& p : pieces_) {
    if (!p.original) {
      inserted += p.text;
      continue;
    }
    // Zero-length original pieces are skipped so they cannot split one replacement in two.
    if (p.length == 0) continue;
    flush(p.from);
    next = p.from + p.length;
  }
  // The last flush covers a deleted tail or text inserted after the last original piece.
  flush(original_);
  return out;
}

std::string RichEditRecord::Apply(std::string_view rtf) const {
  std::string out;
  const std::vector<RtfTextEdit> edits = TextEdits();
  if (!edits.empty()) {
    // Only the spans at the edits are needed: a large document reads faster so.
    std::vector<size_t> positions;
    for (const RtfTextEdit& e : edits) {
      RtfRangePositions(e.start, e.start + e.length, original_, positions);
      for (size_t p = e.start; p < e.start + e.length; ++p) positions.push_back(p);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    const RtfText read = ReadRtf(rtf, RtfReadParts{.spans = true, .document = false, .spansAt = positions});
    // A different plain-text size means the rtf is not the text that Reset was given, so nothing
    // is patched.
    if (read.text.size() != original_) throw RtfPatchError("the document is not the one that was edited");
    out = EditRtfText(rtf, read, edits);
  } else {
    out = std::string(rtf);
  }
  // Formats are applied after the text because their ranges are positions in the current text.
  for (const FormatOp& op : formats_) {
    if (const auto* c = std::get_if<CharOp>(&op)) {
      // A character format whose text was deleted (an empty range) is skipped; a paragraph format
      // is applied even when empty.
      if (c->end > c->start) out = FormatRtfText(out, c->start, c->end - c->start, c->change);
    } else {
      const ParaOp& p = std::get<ParaOp>(op);
      out = FormatRtfParagraphs(out, p.start, p.end - p.start, p.change);
    }
  }
  return out;
}

}  // namespace lexi
