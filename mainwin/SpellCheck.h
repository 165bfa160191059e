#pragma once
// The text editor's interactive spell check without a window: the cut of a
// text into words, the walk that finds the next word the speller rejects
// and asks what to do (the dialog answers through a callback), and the walk
// over every case of a text variable.
//
// Words are maximal runs of the code page's letters; an apostrophe ("'" or
// the typographic one) between two letters stays inside, so "don't" is one
// word, while digits, "_" and every other character end a word.
//
// A rich-text case is walked over its plain text (ReadRtf); a change deletes
// exactly the bytes that produced the word and inserts the replacement
// there (EditRtfText), so bookmarks and formats stay.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Speller.h"
#include "engine/UiServices.h"
#include "engine/WordMap.h"
#include "mainwin/SpellScan.h"

namespace lexi {

class TDM;
class TextCaseWriter;

// ---------------------------------------------------------------------------
// The word cut

struct SpellWord {
  size_t Start = 0;
  size_t Length = 0;
  bool operator==(const SpellWord&) const = default;
};

// An apostrophe that stays inside a word between two letters.
inline bool IsSpellApostrophe(unsigned char c) { return c == '\'' || c == 0x92; }

// Every word of text, in order.
std::vector<SpellWord> SpellWords(std::string_view text);

// The sentence around the word [start, start + length) of text, for the
// dialog: from after the last ".", "!", "?" or line break before the word
// to the next one after it (included), blanks at both ends dropped, at most
// about 200 characters on each side. wordAt is the word's offset in it.
std::string SpellSentence(std::string_view text, size_t start, size_t length, size_t& wordAt);

// ---------------------------------------------------------------------------
// A text being checked

// The plain text the walk reads and, for a rich-text case, the RTF bytes
// that a change patches.
class SpellText {
 public:
  static SpellText Plain(std::string text);
  // The plain text is read from rtf (bytes that are not RTF read as plain
  // text, one to one, and are changed as plain text).
  static SpellText Rich(std::string rtf);

  const std::string& Text() const { return text_; }
  bool IsRich() const { return rich_; }
  // What goes back into the field: the RTF bytes of a rich text, else the text.
  const std::string& Stored() const { return rich_ ? rtf_ : text_; }
  bool Changed() const { return changed_; }
  // Makes this an unchanged plain text and hands its text to be filled:
  // its room is used again (a walk over many cases keeps one SpellText).
  std::string& Refill();
  // Replaces [start, start + length) of the plain text by replacement.
  // Throws RtfPatchError when a rich text refuses the change (the text is
  // then as it was).
  void Replace(size_t start, size_t length, std::string_view replacement);

 private:
  std::string text_;
  std::string rtf_;
  bool rich_ = false;
  bool changed_ = false;
};

// ---------------------------------------------------------------------------
// The walk

enum class SpellChoice { Ignore, IgnoreAll, Change, ChangeAll, Add, Cancel };

struct SpellAnswer {
  SpellChoice Action = SpellChoice::Cancel;
  std::string ChangeTo;  // Change and Change all
};

// What the dialog shows.
struct SpellQuestion {
  std::string Word;
  std::string Sentence;
  size_t WordInSentence = 0;
  std::vector<std::string> Suggestions;
};

enum class SpellEnd {
  Finished,   // the end of the text or of the cases
  Cancelled,  // "Cancel" (or the stop flag)
  Failed,     // a change or a post was refused; the message is in the result
};

struct SpellHooks {
  // The dialog; required.
  std::function<SpellAnswer(const SpellQuestion&)> Ask;
  // Before asking: the word [start, start + length) of text is to be shown.
  std::function<void(const SpellText& text, size_t start, size_t length)> Show;
  // After a change was made in text (start, length of the old word, the
  // replacement): for an editor that mirrors it.
  std::function<void(const SpellText& text, size_t start, size_t length, const std::string& replacement)> Changed;
};

// One check (a document, or all cases): the speller's answers kept per
// distinct spelling, the words of "Ignore all" and "Change all" for the
// rest of the check.
class SpellCheckRun {
 public:
  // wide: the word scan and the known table may use the 64-byte vector
  // instructions where the processor has them; false keeps them on the
  // plain path (which tests walk as well).
  SpellCheckRun(Speller& speller, UiServices& ui, bool wide = SpellWideVectors())
      : speller_(speller), ui_(ui), known_(wide), wide_(wide) {}

  // Walks text from its start (or from `from`). The message of a refused
  // change is in Error() after Failed.
  SpellEnd Check(SpellText& text, const SpellHooks& hooks, size_t from = 0);

  // The speller's word tests asked so far (one per distinct spelling).
  size_t WordTests() const { return tests_; }
  const std::string& Error() const { return error_; }
  UiServices& Ui() { return ui_; }

 private:
  // The answers: an open-addressing table of the spellings met, keyed by
  // the first 16 bytes of the word (zero-padded) and its length, so that
  // a case's words are looked up where they lie, without a copy. Longer
  // words keep their bytes in one buffer for the full comparison.
  struct Answer {
    uint64_t Head = 0;  // bytes 0-7
    uint64_t Tail = 0;  // bytes 8-15
    uint32_t Offset = 0;  // in answerChars_, words over 16 bytes
    uint32_t Length = 0;  // 0: an empty slot
    bool Known = false;
  };
  Answer& Slot(std::string_view word);
  bool Known(std::string_view word);
  void SetKnown(std::string_view word);
  // The next word of t from `from` on to ask about; false at the end.
  bool FindUnknown(std::string_view t, size_t from, SpellWord& w);
  // Whether the word [start, start + length) of t is to be asked about:
  // the speller rejects it (asked once per spelling) and it is not ignored.
  bool Asks(std::string_view t, size_t start, size_t length, bool ignoreNumbers);
  // The answer for the unknown word at w; false after Cancel or a failure.
  bool Resolve(SpellText& text, const SpellHooks& hooks, SpellWord& w, SpellEnd& end);
  bool Replace(SpellText& text, const SpellHooks& hooks, SpellWord& w, const std::string& replacement);

  Speller& speller_;
  UiServices& ui_;
  std::vector<Answer> answers_ = std::vector<Answer>(1024);
  size_t answerCount_ = 0;
  std::string answerChars_;
  // The known spellings of at most 16 bytes again, for the fast probe.
  SpellKnownTable known_;
  bool wide_;
  std::unordered_set<std::string> ignoreAll_;
  std::unordered_map<std::string, std::string> changeAll_;
  size_t tests_ = 0;
  std::string error_;
};

// ---------------------------------------------------------------------------
// Every case

// The cases of a text variable in the active order.
class SpellCases {
 public:
  virtual ~SpellCases() = default;
  virtual bool First() = 0;
  virtual bool Next() = 0;
  // Replaces text entirely by the current case's text: afterwards it holds
  // only this case's text, rich or plain as the field is, and is unchanged,
  // whatever the case before left in it (fill it through text.Refill(), or
  // assign a new SpellText). The walk keeps one text, and so its room, from
  // case to case.
  virtual void Load(SpellText& text) = 0;
  // Writes a changed case; the message of a refusal, or nothing.
  virtual std::optional<std::string> Post(const SpellText& text) = 0;
};

struct SpellCasesResult {
  SpellEnd End = SpellEnd::Finished;
  std::string Error;
  // Failed on a post: the case's changed text, kept for the user.
  std::optional<SpellText> Unposted;
};

// "Spell check this variable for all cases": the first case, then case
// after case to the last, each checked and a changed case posted before
// the next is read. Events are pumped and the stop flag polled at each case
// (the stop flag ends the walk as Cancel does).
SpellCasesResult SpellCheckAllCases(SpellCheckRun& run, SpellCases& cases, const SpellHooks& hooks);

// The cases of field of the data file (dm's Table1 in its active order),
// written through the data file's guarded write (TextCaseWriter).
class DataFileSpellCases : public SpellCases {
 public:
  DataFileSpellCases(TDM& dm, std::string field, std::filesystem::path indexFile);
  ~DataFileSpellCases() override;
  bool First() override;
  bool Next() override;  // false at the end, staying on the last case
  void Load(SpellText& text) override;
  std::optional<std::string> Post(const SpellText& text) override;
  // Back to read mode; the message of a failure to reopen, or nothing.
  std::optional<std::string> Finish();
  bool Posted() const { return posted_; }

 private:
  TDM& dm_;
  std::string field_;
  int fieldIndex_ = -1;
  bool rich_ = false;
  bool memo_ = false;  // stored in the memo file (read without a copy)
  std::unique_ptr<TextCaseWriter> writer_;
  bool posted_ = false;
};

}  // namespace lexi
