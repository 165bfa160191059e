#pragma once
// The tokenizer: cuts a case's text into words, one at a time from the
// front, while it keeps the paragraph, sentence and section counters,
// honours the bracket and brace options and hands each word to the
// lemmatizer when lemmatization is on; and the small text helpers around
// it (case normalisation, OEM conversion, splitting at spaces, TAB fields,
// the reversed left context).
//
// The text is read through a TextCursor: taking a word off the front moves
// the cursor, nothing is copied or deleted.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/WordLists.h"
#include "engine/WordMap.h"

namespace lexi {

// A set of byte values.
struct CharSet {
  std::array<bool, 256> Has{};

  bool Contains(unsigned char c) const { return Has[c]; }
  void Add(unsigned char c) { Has[c] = true; }
  void AddRange(unsigned char first, unsigned char last);
  void AddChars(std::string_view chars);
  CharSet& operator+=(const CharSet& other);
  bool operator==(const CharSet& other) const = default;
};

// Of a run of word characters, the word it holds: the run without the
// apostrophes and hyphens at its ends (inside a word they stay: DON'T,
// SELF-ESTEEM). A run with no character of core (the letters, and the
// digits when numbers are accepted) holds no word: "--", "''", "_". Every
// reader that cuts words out of a text applies this one rule, so the
// count, the contexts, retrieval, the phrases, the editor and the speller
// cut alike.
//
// [start, end) is the run within text, not empty; on true it is narrowed to
// the word.
bool TrimWordRunSlow(const CharSet& core, const char* text, size_t& start, size_t& end);
inline bool TrimWordRun(const CharSet& core, const char* text, size_t& start, size_t& end) {
  // Most runs begin and end with a letter: nothing to trim, a letter held.
  if (core.Has[static_cast<unsigned char>(text[start])] && core.Has[static_cast<unsigned char>(text[end - 1])])
    return true;
  return TrimWordRunSlow(core, text, start, end);
}

// The word characters and the rule that cuts words with them, for a reader
// that finds words in a text of its own (the contexts, the editor, the
// report): a word is cut from a maximal run of Chars by TrimWordRun.
struct WordRule {
  CharSet Chars;  // the characters of a run
  CharSet Core;   // a run holds a word only with one of these

  // The next word of text from pos on: its bounds [start, end); pos moves
  // past its run. False when no word is left (pos at the end).
  bool NextWord(std::string_view text, size_t& pos, size_t& start, size_t& end) const;
  // The last word of text before pos: its bounds; pos moves before its
  // run. False when no word is left (pos at 0).
  bool PreviousWord(std::string_view text, size_t& pos, size_t& start, size_t& end) const;
  // Whether [start, start + length) of text begins where a word begins and
  // ends where a word ends (one word, or a phrase of several).
  bool IsWholeWord(std::string_view text, size_t start, size_t length) const;
};

// The rule of the highlights that do not read the analysis's valid
// characters: runs of cp1252::IsWholeWordChar (letters, digits, "_", "'"
// and "-"), a letter or digit at the core.
WordRule WholeWordHighlightRule();

// A text being read from the front. The text must outlive the cursor.
class TextCursor {
 public:
  TextCursor() = default;
  explicit TextCursor(std::string_view text) : text_(text) {}
  // What is left of the text.
  std::string_view Rest() const { return text_.substr(pos_); }
  bool Empty() const { return pos_ >= text_.size(); }
  size_t Position() const { return pos_; }
  void SetPosition(size_t pos) { pos_ = pos < text_.size() ? pos : text_.size(); }
  // The whole text, the part already read included.
  std::string_view Whole() const { return text_; }
  // Removes leading and trailing spaces of what is left.
  void TrimSpaces();

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Options copied from the main window when a count (or another reader)
// starts. The engine never reads the window itself.
struct TokenizerOptions {
  bool SkipBraces = false;      // "Don't process text within &braces" (InBraces)
  bool OnlyInBrackets = false;  // "Process &only text within brackets" (InBracket), as copied for the run
  bool SkipBrackets = false;    // "Don't process text within brackets" (IgnoreBracket)
  bool UpperCaseWords = false;  // the analysis is not case sensitive (not CaseSensitive)
  // "Process &only text within brackets" as the window shows it now; the
  // phrase read-ahead (GetNextPlainWord) looks at this one.
  bool InBracket = false;
};

// What lemmatization makes of each distinct raw word, for a reader that
// lemmatizes every token of many texts with one lemmatizer, exclusion list
// and monitor (the count's counters): the exclusion look-up, the lemma,
// its case and the monitor's item are found once per word.
class LemmaWords {
 public:
  struct Entry {
    std::string word;
    uint64_t hash = 0;
    bool kept = false;       // the raw word is in the exclusion list
    bool replaced = false;   // the lemma differs from the raw word
    std::string lemma;       // case normalized
    std::string monitorKey;  // lemma TAB raw word, when replaced
  };
  // At most this many words are remembered; further words are worked out
  // at each reading.
  static constexpr size_t kMaxWords = 4'000'000;
  WordMap<Entry> words;
};

// Lemmatization of the words GetNextWord takes (set by the word count).
struct TokenizerLemmas {
  bool On = false;  // lemmatization is on for the run
  // Raw words that are items of this list (exact) are not lemmatized.
  const FastStringList* ExclusionList = nullptr;
  // The lemma of a raw word (the run's lemmatizer).
  std::function<std::string(const std::string&)> Lemma;
  // When substitutions are monitored: lemma TAB raw word (ASCII upper-case)
  // is counted here each time a word is replaced.
  FastStringList* LemmaMonitor = nullptr;
  // When set, each distinct raw word is worked out once (see LemmaWords);
  // its owner keeps it only while On, ExclusionList, Lemma and
  // LemmaMonitor stay as they are.
  LemmaWords* Known = nullptr;
};

class Tokenizer {
 public:
  // LetterSet from the code page; AsciiWordSet the ASCII letters;
  // ValidCharSet the default valid characters "_'-"; WordCharSet equal to
  // LetterSet until ComposeWordCharSet is called (by the compile).
  Tokenizer();

  // ---- Character sets ----
  CharSet LetterSet;     // every letter of the code page
  CharSet AsciiWordSet;  // "A".."Z", "a".."z", and "0".."9" when numbers are accepted
  CharSet ValidCharSet;  // the valid characters typed by the user
  CharSet WordCharSet;   // a word is cut from a maximal run of these
  // LetterSet + AsciiWordSet: a run holds a word only with one of these
  // (see TrimWordRun).
  CharSet WordCoreSet;
  // AsciiWordSet + ValidCharSet + LetterSet: the runs GetNextPlainWord and
  // GetReversedLastWords cut.
  CharSet PlainWordCharSet;

  // AsciiWordSet := ASCII letters, plus digits when processNumeric.
  void SetAsciiWordSet(bool processNumeric);
  // ValidCharSet := the characters of the valid-characters box.
  void SetValidCharSet(std::string_view validChars);
  // WordCharSet := LetterSet + AsciiWordSet + ValidCharSet.
  void ComposeWordCharSet();
  // The rule GetNextWord cuts words by: WordCharSet and WordCoreSet.
  WordRule WordCutRule() const { return {WordCharSet, WordCoreSet}; }

  // ---- Options and state of the case being read ----
  TokenizerOptions Options;
  TokenizerLemmas Lemmas;
  bool InsideBrackets = false;
  bool InsideBraces = false;
  int64_t ParagraphNumber = 1;
  int64_t SentenceNumber = 1;
  int64_t SectionNumber = 1;
  std::string LastRawWord;  // the last word taken, before lemmatization

  // Clears InsideBrackets and InsideBraces.
  void CloseBracketsAndBraces();
  // The start of a case: brackets and braces closed, counters at 1.
  void StartCase();

  // ---- Cutting words ----
  // Takes the next word off the front of text (the cursor moves past it);
  // word is empty when none is left or when the text read holds no word
  // that may be taken (outside brackets with OnlyInBrackets). Counts
  // paragraphs (CR, and LF not preceded by CR), sentences and sections on
  // the way, then lemmatizes (see TokenizerLemmas). Every call that leaves
  // the word empty with text left has moved the cursor or changed the
  // bracket state, so a loop until the text is empty ends.
  void GetNextWord(TextCursor& text, std::string& word);
  // The same cutting, the word left where it stands in text (a view of its
  // bytes), without lemmatization and without setting LastRawWord: for a
  // reader that reads many words ahead and sets LastRawWord itself.
  std::string_view TakeWordInPlace(TextCursor& text);
  // The same cutting rules without counters and without lemmatization (the
  // words after a phrase's first word). Changes InsideBrackets and
  // InsideBraces like GetNextWord.
  void GetNextPlainWord(TextCursor& text, std::string& word);
  // What GetNextWord makes of a raw word it took while Lemmas.On was off:
  // LastRawWord is set to it, and it is lemmatized when Lemmas.On (a
  // reader that keeps each raw word's result looks each word up once).
  void LemmatizeTaken(std::string& word) {
    LastRawWord = word;
    if (Lemmas.On && !word.empty()) Lemmatize(word);
  }

  // From byte position pos (0-based) on, the first letter of the text: true
  // when there is none or when it equals its upper-case form.
  bool IsCapitalAt(std::string_view text, size_t pos) const;

  // ---- Case ----
  // s upper-cased by the code page's case map when UpperCaseWords, else s.
  std::string NormalizeCase(std::string_view s) const;
  // The same where s stands (the count's text buffers are used again).
  void NormalizeCaseInPlace(std::string& s) const;
  unsigned char NormalizeCaseChar(unsigned char c) const;

  // The last words of text, last word first, each preceded by one space
  // (at most 16; a single space for a text without words).
  std::string GetReversedLastWords(std::string_view text) const;

 private:
  // WordCoreSet and PlainWordCharSet from the sets they are made of.
  void ComposeDerivedSets();
  // TakeWordInPlace without the rule of TrimWordRun: the whole run. Kept
  // inside TakeWordInPlace (its only caller): as a call of its own it costs
  // the count a few percent of its time on one worker.
  [[gnu::always_inline]] inline std::string_view TakeRunInPlace(TextCursor& text);
  // GetNextPlainWord's cutting without the rule: moves text past the run
  // and returns where the run starts (an empty run when no word may be
  // taken).
  size_t TakePlainRun(TextCursor& text);
  void Lemmatize(std::string& word);
};

// Converts s from the OEM code page (437) to the ANSI code page in place;
// characters the ANSI code page lacks become "?".
void OemToAnsiText(std::string& s);
// Removes leading and trailing spaces, then adds each space-separated piece
// to list (no empty pieces; an empty text adds one empty item).
void SplitWords(std::string_view text, StringList& list);
// s with every space replaced by "_" (the stored form of a phrase).
std::string SpacesToUnderscores(std::string_view s);
// The n-th TAB-separated field of s, counting from 1; empty beyond the last.
std::string GetTabField(std::string_view s, int n);
// 1 + the number of TAB characters in s.
int CountTabFields(std::string_view s);

}  // namespace lexi
