#include "analysis/WordReplacement.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "analysis/KeywordRetrieval.h"
#include "analysis/VocabularyFinder.h"
#include "engine/DataFileWrite.h"
#include "engine/DataModule.h"
#include "engine/EventPump.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"
#include "platform/DbfRewrite.h"

namespace lexi {

namespace word_replacement {

bool IsLetter(char c) { return cp1252::IsLetter(static_cast<unsigned char>(c)); }
unsigned char Upper(char c) { return cp1252::ToUpper(static_cast<unsigned char>(c)); }

bool AllLetters(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsLetter); }

// The find texts as lower-case words, for the quick test of a text.
class FindWords {
 public:
  explicit FindWords(const std::vector<ReplacementPair>& pairs) : pairs_(pairs) {
    for (const ReplacementPair& p : pairs) {
      folded_.push_back(cp1252::ToLower(p.Find));
      if (p.Find.empty()) continue;
      if (!AllLetters(p.Find)) anyText_ = true;
      if (!AllLetters(p.Replacement)) wordsOnly_ = false;
      words_.insert(folded_.back());
      lengths_.insert(p.Find.size());
    }
    wordsOnly_ = wordsOnly_ && !anyText_;
  }

  // When every find text and every replacement is a word of letters, the
  // pairs in order change each run of letters on its own (a replaced run
  // stays one run), so one walk over the text gives what one search per
  // pair gives. False when that does not hold; else the edits (in order)
  // that turn text into the replaced text.
  bool WordEdits(std::string_view text, std::vector<RtfTextEdit>& edits) {
    if (!wordsOnly_) return false;
    ForEachLetterRun(text, [&](size_t start, size_t length) {
      if (!Listed(text.substr(start, length))) return;
      std::string word(text.substr(start, length));
      for (size_t p = 0; p < pairs_.size(); ++p)
        if (!folded_[p].empty() && cp1252::ToLower(word) == folded_[p]) word = AdaptCase(word, pairs_[p].Replacement);
      if (word != text.substr(start, length)) edits.push_back({start, length, std::move(word)});
    });
    return true;
  }
  bool MayHold(std::string_view text) {
    if (anyText_) return true;
    if (words_.empty()) return false;
    bool found = false;
    ForEachLetterRun(text, [&](size_t start, size_t length) {
      if (!found) found = Listed(text.substr(start, length));
    });
    return found;
  }

 private:
  // Whether a run of letters is one of the find texts (letter case ignored).
  bool Listed(std::string_view run) {
    if (!lengths_.count(run.size())) return false;
    key_.resize(run.size());
    for (size_t k = 0; k < run.size(); ++k) key_[k] = static_cast<char>(cp1252::ToLower(static_cast<unsigned char>(run[k])));
    return words_.count(key_) > 0;
  }

  const std::vector<ReplacementPair>& pairs_;
  std::vector<std::string> folded_;
  bool wordsOnly_ = true;
  bool anyText_ = false;
  std::unordered_set<std::string> words_;
  std::unordered_set<size_t> lengths_;
  std::string key_;
};

// The text with the edits made.
std::string Edited(std::string_view text, const std::vector<RtfTextEdit>& edits) {
  std::string out;
  out.reserve(text.size() + 16 * edits.size());
  size_t from = 0;
  for (const RtfTextEdit& e : edits) {
    out.append(text.substr(from, e.start - from));
    out += e.text;
    from = e.start + e.length;
  }
  out.append(text.substr(from));
  return out;
}

bool ReplaceAll(std::string& text, const std::vector<ReplacementPair>& pairs, FindWords& finds) {
  std::vector<RtfTextEdit> edits;
  if (finds.WordEdits(text, edits)) {
    if (edits.empty()) return false;
    text = Edited(text, edits);
    return true;
  }
  if (!finds.MayHold(text)) return false;
  const std::string before = text;
  for (const ReplacementPair& p : pairs) ReplaceWholeWords(text, p);
  return text != before;
}

// notRtf, when given, is set when the bytes are not RTF (left unchanged).
bool ReplaceAllRich(std::string& rtf, const std::vector<ReplacementPair>& pairs, FindWords& finds,
                    bool* notRtf = nullptr) {
  const RtfText read = ReadRtf(rtf, RtfReadParts{.spans = false, .document = false, .spansAt = {}});
  if (notRtf) *notRtf = !read.isRtf;
  if (!read.isRtf) return false;
  std::vector<RtfTextEdit> edits;
  if (finds.WordEdits(read.text, edits)) {
    if (edits.empty()) return false;
    rtf = EditRtfText(rtf, edits);
    return true;
  }
  if (!finds.MayHold(read.text)) return false;
  std::string text = read.text;
  bool changed = false;
  for (const ReplacementPair& p : pairs) {
    std::vector<RtfTextEdit> edits;
    std::string next = text;
    if (ReplaceWholeWords(next, p, &edits) == 0) continue;
    rtf = EditRtfText(rtf, edits);
    text = std::move(next);
    changed = true;
  }
  return changed;
}

}  // namespace word_replacement

std::string AdaptCase(std::string_view occurrence, std::string_view replacement) {
  std::string out(replacement);
  if (cp1252::ToLower(replacement) != out || occurrence.empty() || out.empty()) return out;
  const bool allUpper = std::all_of(occurrence.begin(), occurrence.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return cp1252::ToUpper(u) == u;
  });
  if (allUpper) out = cp1252::ToUpper(out);
  const auto first = static_cast<unsigned char>(occurrence.front());
  const auto o = static_cast<unsigned char>(out.front());
  const bool upper = cp1252::ToLower(first) != first;
  out.front() = static_cast<char>(upper ? cp1252::ToUpper(o) : cp1252::ToLower(o));
  return out;
}

size_t ReplaceWholeWords(std::string& text, const ReplacementPair& pair, std::vector<RtfTextEdit>* edits) {
  using word_replacement::IsLetter;
  using word_replacement::Upper;
  const size_t m = pair.Find.size();
  if (m == 0) return 0;
  const std::string find = cp1252::ToUpper(pair.Find);
  size_t count = 0;
  ptrdiff_t delta = 0;  // inserted minus removed so far
  size_t pos = 0;
  while (pos + m <= text.size()) {
    size_t i = pos;
    for (; i + m <= text.size(); ++i) {
      if (Upper(text[i]) != static_cast<unsigned char>(find[0])) continue;
      size_t k = 1;
      while (k < m && Upper(text[i + k]) == static_cast<unsigned char>(find[k])) ++k;
      if (k == m) break;
    }
    if (i + m > text.size()) break;
    const bool whole = (i == 0 || !IsLetter(text[i - 1])) && (i + m == text.size() || !IsLetter(text[i + m]));
    if (!whole) {
      pos = i + 1;
      continue;
    }
    std::string replacement = AdaptCase(std::string_view(text).substr(i, m), pair.Replacement);
    if (edits) edits->push_back({static_cast<size_t>(static_cast<ptrdiff_t>(i) - delta), m, replacement});
    text.replace(i, m, replacement);
    delta += static_cast<ptrdiff_t>(replacement.size()) - static_cast<ptrdiff_t>(m);
    pos = i + replacement.size();
    ++count;
  }
  return count;
}

bool MayHoldOccurrence(std::string_view text, const std::vector<ReplacementPair>& pairs) {
  word_replacement::FindWords finds(pairs);
  return finds.MayHold(text);
}

bool ReplaceInText(std::string& text, const std::vector<ReplacementPair>& pairs) {
  word_replacement::FindWords finds(pairs);
  return word_replacement::ReplaceAll(text, pairs, finds);
}

bool ReplaceInRichText(std::string& rtf, const std::vector<ReplacementPair>& pairs) {
  word_replacement::FindWords finds(pairs);
  return word_replacement::ReplaceAllRich(rtf, pairs, finds);
}

namespace word_replacement {

// The records a kind of failure left unchanged, with the first reason.
struct RecordNotes {
  std::vector<uint32_t> records;
  std::string reason;
  void Add(uint32_t recNo, std::string_view why) {
    if (!records.empty() && records.back() == recNo) return;
    records.push_back(recNo);
    if (reason.empty()) reason = why;
  }
};

// The data file open for writing in this scope, and for reading again on
// every way out.
class Writing {
 public:
  explicit Writing(TDM& dm) : dm_(dm) { ReopenTable1(dm_, DbfTable::Mode::Write); }
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
  ~Writing() {
    if (!open_) return;
    try {
      ReopenTable1(dm_, DbfTable::Mode::Read);
    } catch (const std::exception&) {
      // The error that unwinds is the one reported.
    }
  }
  // Back to reading; the reason when the file could not be opened so.
  std::optional<std::string> Close() {
    open_ = false;
    try {
      ReopenTable1(dm_, DbfTable::Mode::Read);
    } catch (const DbfError& e) {
      return e.what();
    }
    return std::nullopt;
  }

 private:
  TDM& dm_;
  bool open_ = true;
};

struct TextField {
  std::string name;
  int index = -1;
  bool rich = false;
  std::optional<std::string> refusal;
};

// The pass over the records; its notes become the one message at the end.
class Pass {
 public:
  Pass(TDM& dm, const ReplacementRequest& req, const std::vector<ReplacementPair>& pairs, UiServices& ui)
      : dm_(dm), req_(req), pairs_(pairs), ui_(ui), finds_(pairs) {}

  ReplacementOutcome Run() {
    // The data file is opened for writing before anything changes, so a
    // file that cannot be written changes nothing.
    std::optional<Writing> writing;
    try {
      writing.emplace(dm_);
    } catch (const DbfError& e) {
      ShowErrorBox(ui_, CannotWriteDataFileMessage(req_.DataFile, e.what()));
      out_.Failed = true;
      return out_;
    }
    Fields();
    if (fields_.empty()) {
      Note("None of the text variables is a memo or rich-text field: nothing was replaced.");
    } else {
      const StopButtonShown stop(ui_);
      Rewrite();
    }
    if (const std::optional<std::string> failed = writing->Close())
      Note("The data file " + req_.DataFile.string() + " could not be opened again: " + *failed);
    if (!notes_.empty() || !unreadable_.records.empty() || !refused_.records.empty() ||
        !patchFailed_.records.empty() || !notRtf_.records.empty()) {
      out_.Failed = true;
      ShowErrorBox(ui_, Message());
    } else if (out_.Stopped && out_.RecordsWritten > 0) {
      ui_.ShowInformation("The replacements were stopped. " + WrittenText());
    }
    return out_;
  }

 private:
  void Fields() {
    DbfTable& t = dm_.Table1();
    const DataFileWriteGuard guard = MakeDataFileWriteGuard(t, req_.IndexFile, &dm_.Table1Cursor().Order());
    for (const std::string& name : req_.TextVariables) {
      const std::optional<int> f = t.FieldIndex(name);
      if (!f) continue;
      const DbfFieldClass k = t.FieldClass(*f);
      if (k != DbfFieldClass::Memo && k != DbfFieldClass::Blob) continue;  // other types are left alone
      fields_.push_back({t.Field(*f).name, *f, k == DbfFieldClass::Blob, guard.Refusal(t, name)});
    }
  }

  // The records are written into a new data file and memo file, put in
  // place as one set when the pass ends (also when it was stopped: the
  // records done so far are replaced). A failure anywhere changes nothing.
  void Rewrite() {
    try {
      set_ = std::make_unique<DbfRewrite>(req_.DataFile, std::vector<DbfFieldSpec>{});
    } catch (const DbfError& e) {
      Note("The data file " + req_.DataFile.string() + " could not be written: " + e.what());
      discarded_ = true;
      return;
    }
    if (Records()) {
      if (out_.RecordsWritten == 0) {  // nothing to put in place
        set_.reset();
        return;
      }
      try {
        set_->Commit();
        set_.reset();
        return;
      } catch (const DbfError& e) {
        Note("The data file " + req_.DataFile.string() + " could not be written: " + e.what());
      }
    }
    set_.reset();
    discarded_ = true;
    out_.RecordsWritten = 0;
  }

  // False after a write failure.
  bool Records() {
    DbfTable& t = dm_.Table1();
    RecordCursor& cursor = dm_.Table1Cursor();
    const size_t passing = RecordsPassing(cursor);
    EventPump pump(ui_);
    std::vector<std::string> texts(fields_.size());
    for (bool at = cursor.First(); at; at = cursor.Next()) {
      const uint32_t position = cursor.KeyNo();
      if (pump.Point([&] { ShowProgress(ui_, passing ? 100.0 * position / static_cast<double>(passing) : 0.0); })) {
        out_.Stopped = true;
        return true;
      }
      const uint32_t recNo = t.RecNo();
      try {
        for (size_t f = 0; f < fields_.size(); ++f) texts[f] = t.GetString(fields_[f].index);
      } catch (const DbfError& e) {
        unreadable_.Add(recNo, e.what());
        continue;
      }
      if (!Record(set_->Table(), recNo, texts)) return false;
    }
    return true;
  }

  // The record's changed fields written into the new data file t in one
  // post; false after a write failure, which ends the pass.
  bool Record(DbfTable& t, uint32_t recNo, std::vector<std::string>& texts) {
    bool any = false;
    for (size_t f = 0; f < fields_.size(); ++f) {
      const TextField& field = fields_[f];
      bool changed = false;
      bool notRtf = false;
      try {
        changed = field.rich ? ReplaceAllRich(texts[f], pairs_, finds_, &notRtf) : ReplaceAll(texts[f], pairs_, finds_);
      } catch (const RtfPatchError& e) {
        patchFailed_.Add(recNo, field.name + ": " + e.what());
        continue;
      }
      // An empty binary field holds no text to replace.
      if (notRtf && !texts[f].empty()) notRtf_.Add(recNo, field.name);
      if (!changed) continue;
      if (field.refusal) {
        refused_.Add(recNo, *field.refusal);
        continue;
      }
      try {
        if (!any) t.Go(recNo);
        t.SetMemo(field.index, texts[f]);
        any = true;
      } catch (const DbfError& e) {
        t.Cancel();
        Note("The data file " + req_.DataFile.string() + " could not be written at record " + std::to_string(recNo) +
             ": " + e.what());
        return false;
      }
    }
    if (!any) return true;
    try {
      t.Post();
      ++out_.RecordsWritten;
    } catch (const DbfError& e) {
      t.Cancel();  // the record keeps its old texts
      Note("The data file " + req_.DataFile.string() + " could not be written at record " + std::to_string(recNo) +
           ": " + e.what());
      return false;
    }
    return true;
  }

  void Note(std::string text) { notes_.push_back(std::move(text)); }

  std::string Message() const {
    std::string text;
    auto add = [&](const std::string& line) { text += (text.empty() ? "" : "\r\n\r\n") + line; };
    auto list = [&](const RecordNotes& n, const std::string& what) {
      if (!n.records.empty()) add(what + RecordListText(n.records) + " (" + n.reason + ")");
    };
    if (!unreadable_.records.empty()) add(SkippedRecordsText(unreadable_.records, unreadable_.reason));
    list(refused_, "The replacements in these records were not written: ");
    list(patchFailed_, "The rich text of these records could not be edited in place and was left unchanged: ");
    list(notRtf_, "These records hold no rich text in a binary field and were left unchanged: ");
    for (const std::string& n : notes_) add(n);
    add(discarded_ ? std::string("Nothing was changed.") : WrittenText());
    return text;
  }

  // After a Stop or a failure: the records written keep their replacements,
  // and applying the same pairs again would replace within them again.
  std::string WrittenText() const {
    return std::to_string(out_.RecordsWritten) + (out_.RecordsWritten == 1 ? " record was" : " records were") +
           " already written with the replacements; applying them again would change those records again.";
  }

  TDM& dm_;
  const ReplacementRequest& req_;
  const std::vector<ReplacementPair>& pairs_;
  UiServices& ui_;
  FindWords finds_;
  std::vector<TextField> fields_;
  std::unique_ptr<DbfRewrite> set_;
  bool discarded_ = false;  // a failure: nothing was written
  ReplacementOutcome out_;
  RecordNotes unreadable_;
  RecordNotes refused_;
  RecordNotes patchFailed_;
  RecordNotes notRtf_;
  std::vector<std::string> notes_;
};

}  // namespace word_replacement

ReplacementOutcome ApplyReplacements(TDM& dm, const ReplacementRequest& request,
                                     const std::vector<ReplacementPair>& pairs, UiServices& ui) {
  if (pairs.empty()) return {};
  const PassRun pass(ui, kReplacementPass);
  if (!pass) {
    // Nothing was written: the queued replacements stay.
    ReplacementOutcome refused;
    refused.Failed = true;
    return refused;
  }
  return word_replacement::Pass(dm, request, pairs, ui).Run();
}

}  // namespace lexi
