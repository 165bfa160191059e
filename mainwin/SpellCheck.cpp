#include "mainwin/SpellCheck.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "analysis/VocabularyFinder.h"
#include "engine/DataModule.h"
#include "mainwin/TextCaseWriter.h"
#include "platform/Cp1252.h"
#include "platform/RtfEdit.h"
#include "platform/RtfReader.h"

namespace lexi {

// ---------------------------------------------------------------------------
// The word cut

namespace {

bool IsSpellSentenceEnd(char c) { return c == '.' || c == '!' || c == '?'; }
bool IsSpellLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsSpellBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr size_t kSpellSentenceSide = 200;

}  // namespace

namespace {

// The word at or after i of the n bytes p, its end in i; false when none.
// Inline, so the walk's loop costs a scan per word.
inline bool ScanSpellWord(const std::array<bool, 256>& letter, const unsigned char* p, size_t n, size_t& i,
                          size_t& start) {
  while (i < n && !letter[p[i]]) ++i;
  if (i >= n) return false;
  start = i;
  for (;;) {
    while (i < n && letter[p[i]]) ++i;
    // An apostrophe with a letter on both sides stays inside.
    if (i + 1 < n && IsSpellApostrophe(p[i]) && letter[p[i + 1]]) {
      i += 2;
      continue;
    }
    return true;
  }
}

}  // namespace

std::optional<SpellWord> NextSpellWord(std::string_view text, size_t from) {
  size_t i = from, start = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (!ScanSpellWord(CodePageLetters(), p, text.size(), i, start)) return std::nullopt;
  return SpellWord{start, i - start};
}

std::vector<SpellWord> SpellWords(std::string_view text) {
  std::vector<SpellWord> out;
  for (std::optional<SpellWord> w = NextSpellWord(text, 0); w; w = NextSpellWord(text, w->Start + w->Length))
    out.push_back(*w);
  return out;
}

std::string SpellSentence(std::string_view text, size_t start, size_t length, size_t& wordAt) {
  size_t first = start;
  const size_t lowest = start > kSpellSentenceSide ? start - kSpellSentenceSide : 0;
  while (first > lowest && !IsSpellSentenceEnd(text[first - 1]) && !IsSpellLineBreak(text[first - 1])) --first;
  size_t last = std::min(start + length, text.size());
  const size_t highest = std::min(text.size(), last + kSpellSentenceSide);
  while (last < highest && !IsSpellLineBreak(text[last])) {
    ++last;
    if (IsSpellSentenceEnd(text[last - 1])) break;
  }
  while (first < start && IsSpellBlank(text[first])) ++first;
  while (last > start + length && IsSpellBlank(text[last - 1])) --last;
  wordAt = start - first;
  return std::string(text.substr(first, last - first));
}

// ---------------------------------------------------------------------------
// SpellText

SpellText SpellText::Plain(std::string text) {
  SpellText t;
  t.text_ = std::move(text);
  return t;
}

SpellText SpellText::Rich(std::string rtf) {
  SpellText t;
  RtfText read = ReadRtf(rtf, RtfReadParts{.spans = false, .document = false, .spansAt = {}});
  t.text_ = std::move(read.text);
  t.rich_ = read.isRtf;
  if (t.rich_) t.rtf_ = std::move(rtf);
  return t;
}

void SpellText::Replace(size_t start, size_t length, std::string_view replacement) {
  if (rich_) {
    // The patch reads the result back and throws when it would not give
    // exactly the edited text: nothing changes then.
    std::string patched = EditRtfText(rtf_, {RtfTextEdit{start, length, std::string(replacement)}});
    rtf_ = std::move(patched);
  }
  text_.replace(start, length, replacement);
  changed_ = true;
}

// ---------------------------------------------------------------------------
// The walk

namespace {

bool SameSpelling(const char* a, const char* b, size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; n > 0; --n)
    if (*a++ != *b++) return false;
  return true;
}

// Whether p[at] is a digit, at below end (at wraps past 0 to a huge value).
inline bool TouchesDigit(const unsigned char* p, size_t at, size_t end) {
  return at < end && p[at] >= '0' && p[at] <= '9';
}

}  // namespace

SpellCheckRun::Answer& SpellCheckRun::Slot(std::string_view word, uint64_t hash) {
  const size_t mask = answers_.size() - 1;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    Answer& a = answers_[s];
    if (a.Length == 0) return a;
    if (a.Hash == hash && a.Length == word.size() &&
        SameSpelling(answerChars_.data() + a.Offset, word.data(), word.size()))
      return a;
  }
}

bool SpellCheckRun::Known(std::string_view word) {
  const uint64_t hash = HashWord(word);
  Answer* a = &Slot(word, hash);
  if (a->Length != 0) return a->Known;
  const bool known = speller_.IsKnown(word);
  ++tests_;
  if ((answerCount_ + 1) * 2 > answers_.size()) {
    std::vector<Answer> old(answers_.size() * 2);
    old.swap(answers_);
    const size_t mask = answers_.size() - 1;
    for (const Answer& o : old) {
      if (o.Length == 0) continue;
      size_t s = o.Hash & mask;
      while (answers_[s].Length != 0) s = (s + 1) & mask;
      answers_[s] = o;
    }
    a = &Slot(word, hash);
  }
  *a = Answer{hash, static_cast<uint32_t>(answerChars_.size()), static_cast<uint32_t>(word.size()), known};
  answerChars_.append(word);
  ++answerCount_;
  return known;
}

void SpellCheckRun::SetKnown(std::string_view word) {
  Known(word);
  Slot(word, HashWord(word)).Known = true;
}

bool SpellCheckRun::Replace(SpellText& text, const SpellHooks& hooks, SpellWord& w, const std::string& replacement) {
  try {
    text.Replace(w.Start, w.Length, replacement);
  } catch (const std::exception& e) {
    error_ = "The word " + text.Text().substr(w.Start, w.Length) + " could not be changed: " + e.what();
    return false;
  }
  if (hooks.Changed) hooks.Changed(text, w.Start, w.Length, replacement);
  w.Length = replacement.size();
  return true;
}

bool SpellCheckRun::Resolve(SpellText& text, const SpellHooks& hooks, SpellWord& w, SpellEnd& end) {
  const std::string word = text.Text().substr(w.Start, w.Length);
  if (const auto it = changeAll_.find(word); it != changeAll_.end()) {
    if (Replace(text, hooks, w, it->second)) return true;
    end = SpellEnd::Failed;
    return false;
  }
  SpellQuestion q;
  q.Word = word;
  q.Sentence = SpellSentence(text.Text(), w.Start, w.Length, q.WordInSentence);
  q.Suggestions = speller_.Suggest(word);
  if (hooks.Show) hooks.Show(text, w.Start, w.Length);
  ui_.ProcessEvents();
  const SpellAnswer a = hooks.Ask(q);
  switch (a.Action) {
    case SpellChoice::Ignore:
      return true;
    case SpellChoice::IgnoreAll:
      ignoreAll_.insert(word);
      return true;
    case SpellChoice::Add:
      // Known at once (the speller reads its custom words back); a file
      // that cannot be written was reported and the word stays unknown.
      if (speller_.AddWord(word, ui_)) SetKnown(word);
      return true;
    case SpellChoice::ChangeAll:
      // The word unchanged ("Change to:" holds it when there is no
      // suggestion) leaves its later occurrences alone, as "Ignore all".
      if (a.ChangeTo == word) {
        ignoreAll_.insert(word);
        return true;
      }
      changeAll_[word] = a.ChangeTo;
      [[fallthrough]];
    case SpellChoice::Change:
      if (a.ChangeTo == word) return true;
      if (Replace(text, hooks, w, a.ChangeTo)) return true;
      end = SpellEnd::Failed;
      return false;
    case SpellChoice::Cancel:
      break;
  }
  end = SpellEnd::Cancelled;
  return false;
}

SpellEnd SpellCheckRun::Check(SpellText& text, const SpellHooks& hooks, size_t from) {
  error_.clear();
  SpellEnd end = SpellEnd::Finished;
  // Most words are known and cost a scan and one probe of the answers.
  const std::array<bool, 256>& letter = CodePageLetters();
  const bool ignoreNumbers = speller_.IgnoresNumbers();
  for (size_t i = from;;) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.Text().data());
    SpellWord w;
    if (!ScanSpellWord(letter, p, text.Text().size(), i, w.Start)) break;
    w.Length = i - w.Start;
    // Digits end words, so a word with a number in it ("2nd", "mp3") shows
    // as letters touching a digit: the option skips those.
    if (ignoreNumbers && (TouchesDigit(p, w.Start - 1, w.Start) || TouchesDigit(p, i, text.Text().size()))) continue;
    const std::string_view word(reinterpret_cast<const char*>(p) + w.Start, w.Length);
    const uint64_t hash = HashWord(word);
    const Answer& a = Slot(word, hash);
    if (a.Length != 0 ? a.Known : Known(word)) continue;
    if (ignoreAll_.count(std::string(word))) continue;
    if (!Resolve(text, hooks, w, end)) return end;
    i = w.Start + w.Length;
  }
  return end;
}

// ---------------------------------------------------------------------------
// Every case

SpellCasesResult SpellCheckAllCases(SpellCheckRun& run, SpellCases& cases, const SpellHooks& hooks) {
  SpellCasesResult result;
  UiServices& ui = run.Ui();
  ui.SetStopRequested(false);
  for (bool more = cases.First(); more; more = cases.Next()) {
    ui.ProcessEvents();
    if (ui.StopRequested()) {
      result.End = SpellEnd::Cancelled;
      break;
    }
    SpellText text = cases.Load();
    const SpellEnd end = run.Check(text, hooks);
    // What was changed before a cancel or a refused change is kept.
    if (text.Changed()) {
      if (std::optional<std::string> error = cases.Post(text)) {
        result.End = SpellEnd::Failed;
        result.Error = std::move(*error);
        result.Unposted = std::move(text);
        return result;
      }
    }
    if (end != SpellEnd::Finished) {
      result.End = end;
      result.Error = run.Error();
      return result;
    }
  }
  return result;
}

DataFileSpellCases::DataFileSpellCases(TDM& dm, std::string field, std::filesystem::path indexFile)
    : dm_(dm), field_(std::move(field)), writer_(std::make_unique<TextCaseWriter>(dm, std::move(indexFile))) {
  fieldIndex_ = dm_.FieldIndex(field_);
  rich_ = fieldIndex_ >= 0 && dm_.Table1().FieldClass(fieldIndex_) == DbfFieldClass::Blob;
}

DataFileSpellCases::~DataFileSpellCases() = default;

bool DataFileSpellCases::First() { return fieldIndex_ >= 0 && dm_.Table1Cursor().First(); }

// A write reopens the data file: the cursor is looked up each time. After
// the last case the cursor stays on it, where the walk ended.
bool DataFileSpellCases::Next() {
  const uint32_t was = dm_.Table1Cursor().RecNo();
  if (dm_.Table1Cursor().Next()) return true;
  if (was) dm_.Table1Cursor().GoTo(was);
  return false;
}

SpellText DataFileSpellCases::Load() {
  std::string stored = dm_.Table1().GetString(fieldIndex_);
  return rich_ ? SpellText::Rich(std::move(stored)) : SpellText::Plain(std::move(stored));
}

std::optional<std::string> DataFileSpellCases::Post(const SpellText& text) {
  std::optional<std::string> error = writer_->Write(dm_.Table1Cursor().RecNo(), field_, text.Stored());
  if (!error) posted_ = true;
  return error;
}

std::optional<std::string> DataFileSpellCases::Finish() { return writer_->Finish(); }

}  // namespace lexi
