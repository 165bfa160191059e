#pragma once
// The edits a user makes to a rich-text field, kept as operations on its
// plain text (that of ReadRtf: a paragraph break is CR LF) so that posting
// can patch the stored RTF in place instead of rewriting it.
//
// Text edits are kept as a piece list over the original text: at any time
// the current text is pieces of the original (in their order) and inserted
// text, so the edits reduce to one ordered set of replacements of the
// original, applied in one pass. Format changes keep their ranges in the
// current text; a later text edit moves them as it moves the text, and they
// are applied after the text, in the order they were made.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/RtfEdit.h"
#include "platform/RtfFormat.h"

namespace lexi {

class RichEditRecord {
 public:
  // Starts over for a text of textSize characters.
  void Reset(size_t textSize);
  // Plain text [start, start + length) of the current text replaced by text
  // as UTF-16 units, one plain-text character each (line breaks as CR LF),
  // so characters that cp1252 cannot hold are posted as they were typed.
  void Edit(size_t start, size_t length, std::u16string_view text);
  // The same for cp1252 text.
  void Edit(size_t start, size_t length, std::string_view text);
  // True when a format change was added; false when there was nothing to
  // record or, with join (text typed in a format), the last change of the
  // same format touching this range grew over it.
  bool Format(size_t start, size_t length, const RtfCharChange& change, bool join = false);
  bool Paragraph(size_t start, size_t length, const RtfParagraphChange& change);

  bool Empty() const;
  // The format changes recorded so far; the last ones dropped (undone).
  size_t FormatCount() const { return formats_.size(); }
  void DropFormatsFrom(size_t count);
  size_t TextSize() const { return size_; }
  // The text edits as replacements of the original text, in order.
  std::vector<RtfTextEdit> TextEdits() const;
  // The stored document rtf with every recorded edit made. Throws
  // RtfPatchError (the caller keeps rtf) when an edit cannot be patched.
  std::string Apply(std::string_view rtf) const;

 private:
  struct Piece {
    bool original = true;
    size_t from = 0;       // in the original text (original pieces)
    size_t length = 0;
    std::u16string text;   // inserted pieces
  };
  struct CharOp {
    size_t start = 0, end = 0;
    RtfCharChange change;
  };
  struct ParaOp {
    size_t start = 0, end = 0;
    RtfParagraphChange change;
  };
  using FormatOp = std::variant<CharOp, ParaOp>;
  void Split(size_t at);
  std::vector<Piece> pieces_;
  std::vector<FormatOp> formats_;
  size_t original_ = 0;
  size_t size_ = 0;
};

}  // namespace lexi
