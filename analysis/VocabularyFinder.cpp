/*
 * Scans the text fields of the records a cursor visits and lists the words the speller does not
 * know, with their counts. ScanUnknownWords checks its preconditions first: the pass, a
 * dictionary, the fields and preprocessing. It then feeds each record's case texts to an
 * UnknownWordCounter and asks it for rows with a minimum frequency. The counter caches one speller
 * verdict per exact spelling and counts the unknown ones. With irregular capitalization on, it
 * also tracks capitalized spellings that a sentence start does not explain. Rows merges case
 * variants, drops words known in other forms and appends those capitals.
 */
#include "analysis/VocabularyFinder.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "analysis/KeywordRetrieval.h"
#include "engine/CaseText.h"
#include "engine/EventPump.h"
#include "engine/Preprocess.h"
#include "engine/UiHelpers.h"
#include "engine/WordCount.h"
#include "platform/Cp1252.h"
#include "platform/DbfMemo.h"

namespace lexi {

namespace vocabulary_finder {


// True when lower-casing changes no byte, so non-letters and an empty word count as lower.
bool AllLower(std::string_view w) {
  return std::all_of(w.begin(), w.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return cp1252::ToLower(u) == u;
  });
}

// By count descending, ties by text in byte order.
void SortByCount(std::vector<UnknownWordRow>& rows) {
  // Ties are broken by text, so equal counts come out in byte order.
  std::sort(rows.begin(), rows.end(), [](const UnknownWordRow& a, const UnknownWordRow& b) {
    if (a.Frequency != b.Frequency) return a.Frequency > b.Frequency;
    return a.Word < b.Word;
  });
}

}  // namespace vocabulary_finder

bool IsSentenceBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsSentenceInitialCapital(std::string_view text, size_t pos, size_t length) {
  // Only the letters after the first are checked: "Hello" can qualify and "HELLO" cannot.
  if (length == 0 || !vocabulary_finder::AllLower(text.substr(pos + 1, length - 1))) return false;
  size_t i = pos;
  while (i > 0 && IsSentenceBlank(static_cast<unsigned char>(text[i - 1]))) --i;
  if (i == 0) return true;
  const char before = text[i - 1];
  return before == '.' || before == '!' || before == '?';
}

UnknownWordCounter::UnknownWordCounter(WordTest known, bool irregular)
    : known_(std::move(known)), irregular_(irregular) {}

// The table is built once, on first use.
const std::array<bool, 256>& CodePageLetters() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = cp1252::IsLetter(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

UnknownWordCounter::Spelling& UnknownWordCounter::Entry(std::string_view word) {
  const uint64_t h = HashWord(word);
  // Find returns a negative index when the spelling is absent.
  int i = spellings_.Find(word, h);
  if (i < 0) {
    // The speller is asked once per spelling.
    const bool known = known_(word);
    // calls_ counts speller queries and is reported through SpellerCalls.
    ++calls_;
    i = spellings_.Add(word, h);
    spellings_[i].known = known;
  }
  return spellings_[i];
}

void UnknownWordCounter::CountWord(std::string_view text, size_t pos, size_t length) {
  const std::string_view word = text.substr(pos, length);
  Spelling& e = Entry(word);
  // Known spellings are never counted.
  if (e.known) return;
  ++e.count;
  // Capitals are keyed by their lower-case form. The first spelling seen is kept for display, and
  // occurrences of every capitalized variant add to its count.
  if (irregular_ && !vocabulary_finder::AllLower(word) && !IsSentenceInitialCapital(text, pos, length)) {
    Capital& c = capitals_[cp1252::ToLower(word)];
    if (c.count == 0) c.spelling.assign(word);
    ++c.count;
  }
}

void UnknownWordCounter::AddText(std::string_view caseText) {
  // The text with a blank after it, as the scan reads it, without its
  // braced spans.
  const std::string text = RemoveBracedText(std::string(caseText) + " ");
  ForEachLetterRun(text, [&](size_t start, size_t length) {
    // One-letter runs are ignored.
    if (length >= 2) CountWord(text, start, length);
  });
}

std::vector<UnknownWordRow> UnknownWordCounter::Rows(int minFreq) {
  using vocabulary_finder::SortByCount;
  std::vector<UnknownWordRow> u;
  for (size_t i = 0; i < spellings_.size(); ++i) {
    const Spelling& e = spellings_[static_cast<int>(i)];
    if (e.count > 0) u.push_back({e.word, e.count});
  }
  SortByCount(u);
  // Spellings that differ only in case are summed under the first (most
  // frequent) one.
  std::vector<UnknownWordRow> merged;
  std::unordered_map<std::string, size_t> index;
  for (const UnknownWordRow& r : u) {
    // The lower-case form is the key. Because u is sorted by count, the first variant added is the
    // most frequent.
    auto [it, added] = index.try_emplace(cp1252::ToLower(r.Word), merged.size());
    if (added) merged.push_back(r);
    else merged[it->second].Frequency += r.Frequency;
  }
  // Sorted again because merging changed the counts.
  SortByCount(merged);

  std::vector<UnknownWordRow> rows;
  std::unordered_set<std::string> listed;
  for (const UnknownWordRow& r : merged) {
    const std::string lower = cp1252::ToLower(r.Word);
    // A row is dropped when Known holds for the word, for its lower case, or for the lower case
    // plus "'t". The fragment "ve" is dropped too.
    if (Known(r.Word) || Known(lower) || Known(lower + "'t") || r.Word == "ve") continue;
    // The threshold applies after merging, so case variants add up before the test.
    if (r.Frequency < minFreq) continue;
    rows.push_back(r);
    // Listed lower-case forms stop a capital entry from repeating a word already shown.
    listed.insert(lower);
  }
  if (irregular_) {
    std::vector<std::pair<std::string, const Capital*>> capitals;
    capitals.reserve(capitals_.size());
    for (const auto& [lower, c] : capitals_) capitals.emplace_back(lower, &c);
    // The hash map's order is replaced by key order, so capital rows come out in a fixed order.
    std::sort(capitals.begin(), capitals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lower, c] : capitals) {
      if (listed.count(lower) || Known(c->spelling) || c->count < minFreq) continue;
      rows.push_back({c->spelling, c->count});
    }
    // A stable sort by frequency keeps the ordinary rows ahead of capital rows with equal counts
    // and keeps each group's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UnknownWordRow& a, const UnknownWordRow& b) { return a.Frequency > b.Frequency; });
  }
  return rows;
}

VocabularyScanResult ScanUnknownWords(Speller& spell, const SpellerSetup& speller, const AnalysisOptions& options,
                                      const TextSearchInput& input, UiServices& ui) {
  VocabularyScanResult result;
  const PassRun pass(ui, kVocabularyPass);
  if (!pass) {
    // A refused pass reports the pass that is already running.
    result.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return result;
  }
  bool ok = true;
  ConfigureSpeller(spell, speller, ui, ok);
  if (spell.MainDictionaries().empty()) {
    // Every word would be unknown: the notice about the dictionary was shown.
    result.Error = "No spelling dictionary could be opened.";
    return result;
  }
  const CountFields fields = FindCountFields(input.Table->FieldRecord(), input.TextVariables, {}, "", input.Variables);
  if (!fields.Error.empty()) {
    result.Error = fields.Error;
    ShowErrorBox(ui, result.Error);
    return result;
  }
  Preprocessor preprocess(input.Folders, ui);
  if (!preprocess.LoadPreprocessInfo(options)) {
    result.Error = "The preprocessing routine cannot be run.";
    return result;
  }
  // pre is null when preprocessing is inactive.
  Preprocessor* pre = preprocess.PreprocessInfo.Active ? &preprocess : nullptr;
  const CodeFilterOptions filter{options.CodeFilterActive, options.CodeFilterInclude, options.CodeFilterList};

  UnknownWordCounter counter([&spell](std::string_view w) { return spell.IsKnown(w); }, options.isIrregular);
  std::string reason;
  {
    const StopButtonShown guard(ui);
    EventPump pump(ui);
    RecordCursor& cursor = *input.Cursor;
    const size_t passing = RecordsPassing(cursor);
    std::vector<std::string> texts;
    for (bool at = cursor.First(); at; at = cursor.Next()) {
      const uint32_t position = cursor.KeyNo();
      // Progress is KeyNo as a percentage of the passing records, and 0 when none pass. A stop
      // keeps the counts read so far, and rows are still built from them.
      if (pump.Point([&] { ShowProgress(ui, passing ? 100.0 * position / static_cast<double>(passing) : 0.0); })) {
        result.Stopped = true;
        break;
      }
      const XbaseRecord& record = cursor.Record();
      texts.clear();
      try {
        // All of a record's texts are read before any is counted, so a damaged memo skips the
        // whole record.
        for (const int field : fields.Text) texts.push_back(GetCaseText(record, field, filter, pre));
      } catch (const DbfError& e) {
        // A damaged memo: the record is named after the scan.
        result.SkippedRecords.push_back(record.RecNo());
        // Only the first failure's message is kept for the report.
        if (reason.empty()) reason = e.what();
        continue;
      }
      for (const std::string& text : texts) counter.AddText(text);
    }
  }
  // The calls are read before and after Rows, so the difference counts any speller calls Rows
  // makes.
  result.SpellerCallsReading = counter.SpellerCalls();
  result.Rows = counter.Rows(options.MinFreq);
  result.SpellerCalls = counter.SpellerCalls();
  if (!result.SkippedRecords.empty()) ShowErrorBox(ui, SkippedRecordsText(result.SkippedRecords, reason));
  return result;
}

}  // namespace lexi
