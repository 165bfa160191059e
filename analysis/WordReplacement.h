#pragma once
// The vocabulary finder's replacements in the data file: every whole-word
// occurrence of a find text, letter case ignored, replaced by its
// replacement in the case of the occurrence. Memo fields are rewritten as
// text; rich-text fields are edited in place (RtfEdit.h), so their
// formatting and the coding program's bookmarks stay.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RtfEdit.h"

namespace lexi {

class TDM;
class UiServices;

// A find text and its replacement.
struct ReplacementPair {
  std::string Find;
  std::string Replacement;
};

// The replacement as written over occurrence: a replacement typed all in
// lower case is upper-cased over an all-upper-case occurrence, and its
// first character takes the case of the occurrence's first character; a
// replacement that holds a capital is written as typed.
std::string AdaptCase(std::string_view occurrence, std::string_view replacement);

// Replaces every whole-word occurrence of pair.Find in text (letter case
// ignored by the code page's case map; the characters just before and
// after are not letters, or it is at the text's edge), searching from the
// start and going on after each inserted replacement. edits, when given,
// receives the replacements as edits of the text as it was. Returns the
// number of occurrences.
size_t ReplaceWholeWords(std::string& text, const ReplacementPair& pair, std::vector<RtfTextEdit>* edits = nullptr);

// Whether text may hold an occurrence of a pair: false only when every find
// text is letters and no run of letters of text equals one of them.
bool MayHoldOccurrence(std::string_view text, const std::vector<ReplacementPair>& pairs);

// Every pair in order over a memo's text; true when the text changed.
bool ReplaceInText(std::string& text, const std::vector<ReplacementPair>& pairs);
// Every pair in order over a rich-text document, edited in place; true when
// it changed. Throws RtfPatchError when an edit cannot be made in place.
// Bytes that are not RTF are left unchanged (false).
bool ReplaceInRichText(std::string& rtf, const std::vector<ReplacementPair>& pairs);

struct ReplacementRequest {
  std::vector<std::string> TextVariables;
  std::filesystem::path DataFile;
  std::filesystem::path IndexFile;  // the host's open index ("" for none)
};

struct ReplacementOutcome {
  bool Stopped = false;
  // A failure the pass reported: the data file could not be written, no
  // text variable is a memo or rich-text field, or a record was left
  // unchanged (unreadable, refused, rich text not editable or not RTF).
  bool Failed = false;
  int64_t RecordsWritten = 0;
  // Carried out completely: the queued replacements may go.
  bool Done() const { return !Stopped && !Failed; }
};

// `ApplyReplacements`: the pairs over every record of the data file in its
// active order, through the guarded write access. The records are written
// into a new data file and memo file that replace the old ones as one set
// when the pass ends: after Stop with the records done so far, after a
// failure not at all (nothing is changed, RecordsWritten is 0). Shows one
// message at the end naming what was not changed and why.
ReplacementOutcome ApplyReplacements(TDM& dm, const ReplacementRequest& request,
                                     const std::vector<ReplacementPair>& pairs, UiServices& ui);

}  // namespace lexi
