#pragma once
// The phrase finder: the word sequences of MinWords to MaxWords words that
// recur in the text variables of the data file, with their frequency, the
// number of cases that hold them and their length.
//
// The texts are read straight from the data file (not from the per-case
// records of the last count) and cut into segments: runs of letters,
// blanks, line breaks, the valid characters and, when numbers are
// accepted, digits. Every other character ends a segment, so no phrase
// spans a comma or a period. The words of each segment are interned, and
// the n-grams are counted over word numbers level by level: a phrase of c
// words is only counted where its first c - 1 words reached the minimum
// frequency, since it can never be more frequent than they are. Memory
// thus follows the phrases that can be listed, not every occurrence.
//
// A listed phrase goes when another listed phrase holds it as a run of
// whole words and is at least as frequent ("he said" stays beside "she
// said"). Containment by words is transitive, so the result does not
// depend on the order of removal; the sub-phrases of each phrase are
// looked up, so no pair of phrases is ever compared.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"
#include "engine/TextSearch.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"

namespace lexi {

// One phrase of the list.
struct PhraseItem {
  std::string Phrase;  // the words joined by single blanks
  int64_t Frequency = 0;
  int64_t Cases = 0;
  int Length = 0;  // number of words
  bool operator==(const PhraseItem&) const = default;
};

// The options the counting reads.
struct PhraseCountOptions {
  int MinFreqPhrase = 2;
  int MinWords = 2;
  int MaxWords = 6;
  bool ExclusionActive = false;
  bool RemoveEndWithStop = true;
};
PhraseCountOptions PhraseCountOptionsFrom(const AnalysisOptions& options);

// ---- Segments ----

// The segment characters: the code page's letters, CR, LF, the blank, the
// valid characters and, with processNumeric, the digits.
CharSet PhraseSegmentChars(std::string_view validChars, bool processNumeric);

// Cuts text into the segments that go on to the phrase search, in order:
// every character outside chars ends a segment; inside a segment a CR LF,
// a lone CR and a lone LF each become one blank. The blank-separated pieces
// of a segment are cut as words are (TrimWordRun with wordCore): a piece
// that holds no word ends the segment there. The words of a segment, one
// blank between them, are kept when longer than 2 characters and more than
// one word.
void CutPhraseSegments(std::string_view text, const CharSet& chars, const CharSet& wordCore,
                       std::vector<std::string>& segments);

// The words of a segment, split at blanks (empty words dropped).
void SplitSegmentWords(std::string_view segment, std::vector<std::string_view>& words);

// ---- Counting ----

// The words of every segment read, as word numbers, with the case each
// segment came from.
class PhraseCorpus {
 public:
  PhraseCorpus();
  ~PhraseCorpus();
  PhraseCorpus(PhraseCorpus&&) noexcept;
  PhraseCorpus& operator=(PhraseCorpus&&) noexcept;

  // The number of word (interned on first sight).
  uint32_t WordNumber(std::string_view word);
  const std::string& Word(uint32_t number) const;
  size_t WordCount() const;

  // Appends one segment's words read from case caseNo. Cases come in
  // increasing order; two segments of one case share its number.
  void AddSegment(std::span<const uint32_t> words, uint32_t caseNo);

  size_t SegmentCount() const { return segmentCase_.size(); }
  size_t TokenCount() const { return tokens_.size(); }
  std::span<const uint32_t> Segment(size_t s) const {
    const size_t from = s == 0 ? 0 : segmentEnd_[s - 1];
    return {tokens_.data() + from, segmentEnd_[s] - from};
  }
  uint32_t SegmentCase(size_t s) const { return segmentCase_[s]; }
  // Every segment's words, one after another.
  std::span<const uint32_t> Tokens() const { return tokens_; }

 private:
  struct Words;
  std::unique_ptr<Words> words_;
  std::vector<uint32_t> tokens_;
  std::vector<size_t> segmentEnd_;
  std::vector<uint32_t> segmentCase_;
};

// The number of phrase occurrences of lengths minWords..maxWords in a
// segment of w words (before the exclusion tests).
int64_t SegmentPhraseOccurrences(int64_t w, int minWords, int maxWords);

// What the counting shows and polls while it runs.
struct PhraseCountProgress {
  std::function<void(const std::string& status)> Status;
  std::function<void(double percent)> Progress;
  // Polled during the removal of shorter phrases: true ends it.
  std::function<bool()> StopRequested;
};

struct PhraseCountResult {
  std::vector<PhraseItem> Phrases;  // in the list's order (the fixed collation)
  bool RemovalStopped = false;
};

// Counts the phrases of the corpus. excluded(word number) tells whether a
// word alone is an entry of the exclusion list (asked only when the
// exclusion list is active, once per word). A phrase is skipped when its
// first word is excluded or is "-", or, with RemoveEndWithStop, when its
// last word is excluded; then the minimum frequency, the shorter phrases
// held in a listed phrase at least as frequent.
PhraseCountResult CountPhrases(const PhraseCorpus& corpus, const PhraseCountOptions& options,
                               const std::function<bool(uint32_t)>& excluded, const PhraseCountProgress& progress);

// The phrases before the removal of shorter ones (for the bench's peer
// check): every phrase of the corpus of frequency >= MinFreqPhrase and
// MinWords..MaxWords words, unordered, without exclusion tests.
std::vector<PhraseItem> CountAllPhrases(const PhraseCorpus& corpus, const PhraseCountOptions& options);

// The list's order: the fixed collation, then the bytes.
void SortPhrasesByText(std::vector<PhraseItem>& phrases, bool ascending = true);

// ---- The run ----

struct PhraseRunResult : TextSearchChanges {
  std::vector<PhraseItem> Phrases;  // in the list's order
  int64_t CasesRead = 0;
  bool Stopped = false;  // Stop ended the reading or the removal
  std::string Error;     // the set-up failed (shown)
  std::vector<uint32_t> SkippedRecords;
};

// `TForm1.FindPhrasesBtnClick` without the window: the set-up (the
// lemmatizer, the match lists of the run's compiled dictionary; the caller
// compiles first when needed), Stop shown, every record of the cursor read
// (sampled as the last count sampled, from state.SampleSeed), the phrases
// counted, with RemoveInCat the phrases of the categorization dictionary
// removed; Stop hidden, the status N + " phrases". A record whose text
// cannot be read is skipped; one message after the run names them.
// keepCorpus, when given, receives the words read (for the bench's peer).
PhraseRunResult FindPhrasesBtnClick(RunState& state, const AnalysisOptions& options, const TextSearchInput& input,
                                    PhraseCorpus* keepCorpus = nullptr);

}  // namespace lexi
