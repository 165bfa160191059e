#pragma once
// The vocabulary finder: the words of the text variables that the spell
// checker does not know, with their frequencies.
//
// Words are maximal runs of at least two letters of the code page, read
// from each case text with its braced spans removed. Unknown words are
// counted as written (U) and, with "Include irregular capitalization", the
// unknown words written with capitals where a sentence does not begin are
// counted with letter case ignored (C). The spell checker is asked once per
// distinct spelling: its answers are kept for the scan, and the counts are
// hash maps sorted once at the end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/WordMap.h"
#include "engine/Speller.h"
#include "engine/TextSearch.h"
#include "engine/UiServices.h"

namespace lexi {

// One row of the word grid.
struct UnknownWordRow {
  std::string Word;
  int64_t Frequency = 0;
  bool operator==(const UnknownWordRow&) const = default;
};

// Whether the spell checker accepts a word.
using WordTest = std::function<bool(std::string_view word)>;

// The code page's letters, as a table.
const std::array<bool, 256>& CodePageLetters();
// Calls f(start, length) for every maximal run of code-page letters of text.
template <class F>
void ForEachLetterRun(std::string_view text, F&& f) {
  const std::array<bool, 256>& letter = CodePageLetters();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && !letter[static_cast<unsigned char>(text[i])]) ++i;
    const size_t start = i;
    while (i < n && letter[static_cast<unsigned char>(text[i])]) ++i;
    if (i > start) f(start, i - start);
  }
}

// True for the blanks of the capital test: blank, TAB, CR and LF.
bool IsSentenceBlank(unsigned char c);
// Whether the word at [pos, pos + length) of text is a sentence-initial
// capital: its letters after the first are all lower case, and it begins
// the text or the nearest non-blank character before it is ".", "!" or
// "?".
bool IsSentenceInitialCapital(std::string_view text, size_t pos, size_t length);

class UnknownWordCounter {
 public:
  UnknownWordCounter(WordTest known, bool irregular);

  // Counts the words of one case text (the braced spans are removed here).
  void AddText(std::string_view caseText);

  // The grid's rows: the merged unknown words that the spell checker does
  // not accept in any of their forms, at least minFreq times, then (with
  // irregular capitals) the capitalised words not listed yet, the whole
  // grid by frequency descending. Empty when nothing is listed.
  std::vector<UnknownWordRow> Rows(int minFreq);

  // The spell checker's answers asked so far (one per distinct spelling).
  size_t SpellerCalls() const { return calls_; }

 private:
  // Every spelling met or asked: the speller's answer and, for an unknown
  // one, how often it was read (U, letter case significant).
  struct Spelling {
    std::string word;
    uint64_t hash = 0;
    int64_t count = 0;
    bool known = false;
  };
  Spelling& Entry(std::string_view word);
  bool Known(std::string_view word) { return Entry(word).known; }
  void CountWord(std::string_view text, size_t pos, size_t length);

  WordTest known_;
  bool irregular_;
  WordMap<Spelling> spellings_;
  size_t calls_ = 0;
  struct Capital {
    std::string spelling;  // as first met
    int64_t count = 0;
  };
  std::unordered_map<std::string, Capital> capitals_;  // C: by the lower-case form
};

// The scan over the data file.
struct VocabularyScanResult {
  std::vector<UnknownWordRow> Rows;
  bool Stopped = false;
  std::string Error;  // the set-up failed (shown)
  std::vector<uint32_t> SkippedRecords;
  size_t SpellerCallsReading = 0;  // asked while reading the texts
  size_t SpellerCalls = 0;         // in all
};

// `ScanUnknownWords`: the spell checker configured, every record of the
// cursor in its order read (progress by position, Stop ends the reading),
// every text variable's case text counted, then the rows. A record whose
// text cannot be read is skipped; one message after the scan names them.
VocabularyScanResult ScanUnknownWords(Speller& spell, const SpellerSetup& speller, const AnalysisOptions& options,
                                      const TextSearchInput& input, UiServices& ui);

}  // namespace lexi
