#include "mainwin/SpellCheck.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "analysis/VocabularyFinder.h"
#include "engine/DataModule.h"
#include "mainwin/SpellScan.h"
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

std::vector<SpellWord> SpellWords(std::string_view text) {
  std::vector<SpellWord> out;
  for (SpellScan scan(text); scan.More();) {
    const size_t count = scan.Next();
    for (size_t k = 0; k < count; ++k) out.push_back(SpellWord{scan.Starts()[k], scan.Ends()[k] - scan.Starts()[k]});
  }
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

std::string& SpellText::Refill() {
  rtf_.clear();
  rich_ = false;
  changed_ = false;
  return text_;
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

// The first l bytes (l < 8) of a word loaded into a 64-bit value.
inline uint64_t FirstBytes(uint64_t k, size_t l) {
  const uint64_t keep = (uint64_t{1} << (8 * l)) - 1;
  if constexpr (std::endian::native == std::endian::little) return k & keep;
  else return k & ~(~uint64_t{0} >> (8 * l));
}

// Whether p[at] is a digit, at below end (at wraps past 0 to a huge value).
inline bool TouchesDigit(const unsigned char* p, size_t at, size_t end) {
  return at < end && p[at] >= '0' && p[at] <= '9';
}

// The key of the word of length len at p: its first 16 bytes, zero-padded.
// room is how many bytes may be read from p; words near the end of a text
// are copied first.
struct SpellKey {
  uint64_t Head = 0;
  uint64_t Tail = 0;
};

inline SpellKey KeyOf(const char* p, size_t len, size_t room) {
  SpellKey k;
  if (room >= 16) {
    std::memcpy(&k.Head, p, 8);
    std::memcpy(&k.Tail, p + 8, 8);
  } else {
    char buf[16] = {};
    std::memcpy(buf, p, std::min<size_t>(len, 16));
    std::memcpy(&k.Head, buf, 8);
    std::memcpy(&k.Tail, buf + 8, 8);
    return k;
  }
  if (len < 16) {
    if (len <= 8) {
      k.Head = len == 8 ? k.Head : FirstBytes(k.Head, len);
      k.Tail = 0;
    } else {
      k.Tail = FirstBytes(k.Tail, len - 8);
    }
  }
  return k;
}

inline size_t SlotOf(const SpellKey& k, size_t len, size_t mask) {
  uint64_t h = (k.Head * 0x9E3779B97F4A7C15ULL) ^ (k.Tail * 0xC2B2AE3D27D4EB4FULL) ^ len;
  h ^= h >> 29;
  h *= 0xD6E8FEB86659FD93ULL;
  return static_cast<size_t>(h >> 32) & mask;
}

// The slot of the word in table: its answer, or the empty slot where it goes.
template <class Table>
inline auto& FindSlot(Table& table, const std::string& chars, const char* word, size_t len, const SpellKey& k) {
  const size_t mask = table.size() - 1;
  for (size_t s = SlotOf(k, len, mask);; s = (s + 1) & mask) {
    auto& a = table[s];
    if (a.Length == 0) return a;
    if (a.Head == k.Head && a.Tail == k.Tail && a.Length == len &&
        (len <= 16 || std::memcmp(chars.data() + a.Offset + 16, word + 16, len - 16) == 0))
      return a;
  }
}

}  // namespace

SpellCheckRun::Answer& SpellCheckRun::Slot(std::string_view word) {
  return FindSlot(answers_, answerChars_, word.data(), word.size(), KeyOf(word.data(), word.size(), word.size()));
}

bool SpellCheckRun::Known(std::string_view word) {
  Answer* a = &Slot(word);
  if (a->Length != 0) return a->Known;
  const bool known = speller_.IsKnown(word);
  ++tests_;
  if ((answerCount_ + 1) * 2 > answers_.size()) {
    std::vector<Answer> old(answers_.size() * 2);
    old.swap(answers_);
    const size_t mask = answers_.size() - 1;
    for (const Answer& o : old) {
      if (o.Length == 0) continue;
      size_t s = SlotOf(SpellKey{o.Head, o.Tail}, o.Length, mask);
      while (answers_[s].Length != 0) s = (s + 1) & mask;
      answers_[s] = o;
    }
    a = &Slot(word);
  }
  const SpellKey k = KeyOf(word.data(), word.size(), word.size());
  *a = Answer{k.Head, k.Tail, static_cast<uint32_t>(answerChars_.size()), static_cast<uint32_t>(word.size()), known};
  if (word.size() > 16) answerChars_.append(word);
  ++answerCount_;
  if (known && word.size() <= SpellKnownTable::kMaxLength) known_.Insert(SpellKnownTable::KeyOfWord(word));
  return known;
}

void SpellCheckRun::SetKnown(std::string_view word) {
  Known(word);
  Slot(word).Known = true;
  if (word.size() <= SpellKnownTable::kMaxLength) known_.Insert(SpellKnownTable::KeyOfWord(word));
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

bool SpellCheckRun::Asks(std::string_view t, size_t start, size_t length, bool ignoreNumbers) {
  // Digits end words, so a word with a number in it ("2nd", "mp3") shows
  // as letters touching a digit: the option skips those.
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  if (ignoreNumbers && (TouchesDigit(p, start - 1, start) || TouchesDigit(p, start + length, t.size()))) return false;
  const char* at = t.data() + start;
  const Answer& a = FindSlot(answers_, answerChars_, at, length, KeyOf(at, length, t.size() - start));
  if (a.Length != 0 ? a.Known : Known(std::string_view(at, length))) return false;
  return !ignoreAll_.count(std::string(at, length));
}

bool SpellCheckRun::FindUnknown(std::string_view t, size_t from, SpellWord& w) {
  const bool ignoreNumbers = speller_.IgnoresNumbers();
  // Most words are known spellings of at most 16 bytes: one probe of the
  // known table, where the word lies in the text. The rest (long words,
  // first sight, unknown, ignored) take the full answer table.
  SpellKnownTable::Batch batch;
  for (SpellScan scan(t.substr(from), wide_); scan.More();) {
    const size_t count = scan.Next();
    known_.Prepare(scan, count, batch);
    for (size_t k = known_.FirstMiss(batch, 0, count); k < count; k = known_.FirstMiss(batch, k + 1, count)) {
      const size_t start = from + scan.Starts()[k];
      const size_t length = scan.Ends()[k] - scan.Starts()[k];
      if (!Asks(t, start, length, ignoreNumbers)) continue;
      w = SpellWord{start, length};
      return true;
    }
  }
  return false;
}

SpellEnd SpellCheckRun::Check(SpellText& text, const SpellHooks& hooks, size_t from) {
  error_.clear();
  SpellEnd end = SpellEnd::Finished;
  for (size_t i = from; i <= text.Text().size();) {
    SpellWord w;
    if (!FindUnknown(text.Text(), i, w)) break;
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
  const PassRun pass(ui, kSpellPass, true);  // the caller shows the error
  if (!pass) {
    result.End = SpellEnd::Failed;
    result.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return result;
  }
  SpellText text;
  for (bool more = cases.First(); more; more = cases.Next()) {
    ui.ProcessEvents();
    if (ui.StopRequested()) {
      result.End = SpellEnd::Cancelled;
      break;
    }
    cases.Load(text);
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
  memo_ = fieldIndex_ >= 0 && dm_.Table1().Field(fieldIndex_).IsMemoPointer();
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

void DataFileSpellCases::Load(SpellText& text) {
  const DbfTable& table = dm_.Table1();
  if (rich_) text = SpellText::Rich(table.GetString(fieldIndex_));
  // A memo goes straight from the memo file into the room of the text
  // before: no string of its own, allocated and freed, per case.
  else if (memo_) table.FieldText(fieldIndex_, text.Refill());
  else text.Refill() = table.GetString(fieldIndex_);
}

std::optional<std::string> DataFileSpellCases::Post(const SpellText& text) {
  std::optional<std::string> error = writer_->Write(dm_.Table1Cursor().RecNo(), field_, text.Stored());
  if (!error) posted_ = true;
  return error;
}

std::optional<std::string> DataFileSpellCases::Finish() { return writer_->Finish(); }

}  // namespace lexi
