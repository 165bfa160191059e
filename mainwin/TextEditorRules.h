#pragma once
// The text editor's rules without a window: which words get which colours
// (the highlight plan) and where they are in a line of text, the braces and
// brackets marks, the word at the caret, the popup's edits, the opening
// position, the side grid's texts and the search over case texts.
//
// Texts are cp1252 bytes; positions are byte offsets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/RetrievalCriteria.h"
#include "engine/OptionsFiles.h"
#include "engine/Tokenizer.h"
#include "engine/WordLists.h"
#include "platform/PlatformColor.h"

namespace lexi {

// ---------------------------------------------------------------------------
// Highlighting

// Pure blue, the colour of the words of the chosen category.
inline constexpr PlatformColor kHighlightBlue = 0x00FF0000;
// Text within braces, and the background of text within brackets.
inline constexpr PlatformColor kBraceNavy = 0x00800000;
inline constexpr PlatformColor kBracketYellow = 0x0000FFFF;

// The caption of CategoryBox's first item.
inline constexpr std::string_view kAllCategories = "<all categories>";

struct HighlightColors {
  PlatformColor Font = kBlack;
  PlatformColor Background = kSystemWindowColor;
  bool operator==(const HighlightColors&) const = default;
};

// A whole word or phrase (words separated by single spaces) in its colours.
struct HighlightWord {
  std::string Text;
  HighlightColors Colors;
  bool operator==(const HighlightWord&) const = default;
};

struct HighlightPlanInput {
  const StringList* InclusionList = nullptr;    // entries; TypeS = category key
  const StringList* MatchedWords = nullptr;     // raw forms matched by patterns and phrases
  const StringList* KeywordFreqList = nullptr;  // the categories
  // The category chosen in CategoryBox; kAllCategories for every one.
  std::string Category{kAllCategories};
  // The keyword colours (read only with "<all categories>").
  const KeywordColors* Colors = nullptr;
  // The lemma of a word when lemmatizing; empty: no lemmatization.
  std::function<std::string(const std::string&)> Lemma;
  // Entries are upper case unless the analysis is case sensitive: matched
  // words are compared in the same case.
  bool CaseSensitive = false;
  // With "<all categories>": called every 48 entries with the percentage
  // of entries done.
  std::function<void(double)> Progress;
};

// The words to highlight, in the order they were planned. A word planned
// twice keeps its first colours.
std::vector<HighlightWord> MakeHighlightPlan(const HighlightPlanInput& in);

// The colours that a keyword shows with "<all categories>": its own colours
// when it has some, else black on the window colour.
HighlightColors ColorsOfKeyword(const KeywordColors* colors, const std::string& keyword);

// A run of highlighted text in a line.
struct KeywordSpan {
  size_t Start = 0;
  size_t Length = 0;
  // Which colours the span sets (a brace mark sets only the font, a
  // bracket mark only the background).
  bool SetsFont = true;
  bool SetsBackground = true;
  HighlightColors Colors;
  bool operator==(const KeywordSpan&) const = default;
};

// Finds the plan's words in text as whole words, cut as the count cuts them
// (WordRule), a phrase's words following one another separated by white
// space.
// Letter case is ignored unless caseSensitive. The look-up table is built
// once and serves every line.
class WordHighlighter {
 public:
  WordHighlighter() = default;
  WordHighlighter(const std::vector<HighlightWord>& plan, bool caseSensitive, const WordRule& words);
  // Appends the spans of text's words; the longest phrase at a place wins.
  void Spans(std::string_view text, std::vector<KeywordSpan>& out) const;
  bool Empty() const { return entries_.empty(); }

 private:
  // The table is flat: every word of every entry in one string, the
  // entries grouped by their first word (longest first, then in plan
  // order), and an open-addressing index of the first words. A line's
  // words are looked up without building a string each.
  struct Piece {
    uint32_t Offset = 0;
    uint32_t Length = 0;
  };
  struct Entry {
    uint32_t FirstPiece = 0;
    uint32_t Pieces = 0;
    HighlightColors Colors;
  };
  struct Slot {
    uint32_t Hash = 0;
    uint32_t First = 0;  // entries_[First, First + Count) share the head
    uint32_t Count = 0;  // 0: empty slot
    Piece Head;          // the head's text in chars_
  };
  std::string_view PieceText(uint32_t i) const { return {chars_.data() + pieces_[i].Offset, pieces_[i].Length}; }
  uint32_t HashOf(std::string_view word) const;
  bool SameWord(std::string_view text, std::string_view key) const;
  const Slot* FindHead(std::string_view word) const;
  std::array<unsigned char, 256> upper_{};  // the table's case of each byte
  WordRule words_;
  std::string chars_;
  std::vector<Piece> pieces_;
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // size a power of two
};

// The braces and brackets marks of one line: "{" .. "}" navy, "[" .. "]" on
// yellow, both including their marks. state carries an open mark from the
// line before into the next one: 0 none, 1 within braces, 2 within
// brackets, 3 both.
void MarkSpans(std::string_view text, int& state, std::vector<KeywordSpan>& out);

// ---------------------------------------------------------------------------
// Words and selections

// The word at the caret (SelectWordAtCaret): a selection of at most one
// character is extended backwards and forwards over letters (and, with
// wordChars, over those too, at most 100 characters forward); a longer
// selection stays.
TextRange WordAtCaret(std::string_view text, TextRange selection, const CharSet* wordChars);

// A word as it goes into a dictionary: spaces at both ends removed, inner
// spaces as "_".
std::string DictionaryEntryText(std::string_view word);

// "Join words with hyphens": every character that is neither a letter nor
// one of wordChars becomes "-"; nothing (a beep) beyond 255 characters.
std::optional<std::string> JoinWithHyphens(std::string_view selection, const CharSet& wordChars);

// The opening position: the offset just after the first occurrence of
// startWord whose following text matches startContext as FindKeywordInText
// matches a context, or nothing.
std::optional<size_t> OpeningPosition(std::string_view text, std::string_view startWord,
                                      std::string_view startContext, const WordRule& words);

// ---------------------------------------------------------------------------
// The case display

// A value of the side grid: longer than 20 characters unchanged; the
// missing value or the missing integer empty; else through valueLabel.
std::string SideGridValueText(const std::string& value, const std::function<std::string(const std::string&)>& valueLabel);
// A field name of the side grid.
std::string SideGridNameText(std::string_view name);
// The window caption: two spaces, then name ": " label and two spaces for
// each cross-tabulation variable.
std::string CaseCaption(const std::vector<std::pair<std::string, std::string>>& crossLabels);
// Panel10: position " / " count.
std::string CasePositionText(uint64_t position, uint64_t count);

// ---------------------------------------------------------------------------
// Searching

struct TextFindOptions {
  bool Forward = true;
  bool WholeWord = false;
  bool MatchCase = false;
};

// The next occurrence of pattern in text from `from` (forward: at or after
// from; backward: ending at or before from), or nothing. A whole word begins
// and ends where the words cut by words do (WordRule::IsWholeWord).
std::optional<size_t> FindInText(std::string_view text, std::string_view pattern, size_t from,
                                 const TextFindOptions& options, const WordRule& words);

// Replaces every occurrence at or after from; returns the number replaced.
int ReplaceAllInText(std::string& text, std::string_view pattern, std::string_view replacement, size_t from,
                     const TextFindOptions& options, const WordRule& words);

// The message after a search ends without a find.
inline constexpr std::string_view kSearchNotFound = "Search string not found";
std::string ReplacementsMessage(int count);

}  // namespace lexi
