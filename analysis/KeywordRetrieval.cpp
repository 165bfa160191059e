/*
 * Runs a keyword retrieval over the text variables of a table. Each passing record's texts are cut
 * into documents, paragraphs or sentences; each unit's words are resolved through the dictionary
 * matcher into upper-cased category and keyword names, and a unit whose names meet the request's
 * criteria becomes a row of the hit grid. RetrieveKeywords compiles the optional filter, builds
 * the search setup and calls the run's Headers, PreFilter, PlainKeywords, Loop and Finish in that
 * order. PreFilter marks, from stored per-case keywords, the records Loop may skip. Token lookups
 * are cached per distinct word, except for possible phrase heads.
 */
#include "analysis/KeywordRetrieval.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/EventPump.h"
#include "engine/UiHelpers.h"
#include "engine/WordMap.h"
#include "platform/Cp1252.h"
#include "platform/DbfMemo.h"
#include "platform/XbaseExpr.h"

namespace lexi {
namespace keyword_retrieval {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return cp1252::IsLetter(static_cast<unsigned char>(c)); }

std::string Upper(std::string_view s) { return cp1252::ToUpper(s); }

// Case variants of a keyword collapse into one entry.
std::set<std::string> UpperSet(const std::vector<std::string>& names) {
  std::set<std::string> out;
  for (const std::string& n : names) out.insert(Upper(n));
  return out;
}

// The report variables' value labels, by variable.
using LabelMap = std::unordered_map<std::string, std::string>;

// Removes the filter from the cursor at the end of the search, whatever
// ends it.
class FilterGuard {
 public:
  // Copying is deleted so that only one guard clears the filter.
  explicit FilterGuard(RecordCursor& cursor) : cursor_(cursor) {}
  FilterGuard(const FilterGuard&) = delete;
  FilterGuard& operator=(const FilterGuard&) = delete;
  ~FilterGuard() { cursor_.SetFilter(std::optional<XbaseExpr>()); }

 private:
  RecordCursor& cursor_;
};

// One search: its lists and state between the steps.
class RetrievalRun {
 public:
  RetrievalRun(RunState& state, const TextSearchInput& input, const RetrievalRequest& request, TextSearchSetup& setup,
               RetrievalResult& result)
      : state_(state), input_(input), request_(request), setup_(setup), result_(result), ui_(*state.Ui), pump_(ui_) {
    // The first list upper-cased; a matched word is kept only when its name is in this set.
    list1_ = UpperSet(request.KeywordList);
    unit_ = request.RetrieveWhat;
    noKeyword_ = request.RetrieveIf == RetrieveIfItem::NoKeyword;
  }

  // The columns follow AddHitRow's order; HitSpan and HitVariable read the tail columns from the
  // right, so the tail's order must stay as it is.
  void Headers() {
    std::vector<std::string> header = {"Case #", "Text"};
    for (const std::string& v : request_.VarList) header.push_back(v);
    header.push_back("Variable");
    if (unit_ == RetrievalUnit::Paragraphs) header.push_back("Paragraph");
    if (unit_ == RetrievalUnit::Sentences) {
      header.push_back("Paragraphs");
      header.push_back("Sentence");
    }
    result_.Grid.push_back(std::move(header));
    const XbaseRecord& fields = input_.Table->FieldRecord();
    for (const std::string& v : request_.VarList) {
      // -1 for a report variable the table lacks; AddHitRow then writes an empty cell.
      reportFields_.push_back(fields.FieldIndex(v).value_or(-1));
      LabelMap labels;
      if (input_.Variables) {
        std::vector<std::string> lines;
        input_.Variables->GetValueLabels(v, lines, false);
        for (const std::string& line : lines) {
          // Label lines are "value\tlabel"; a line without a tab is ignored, and a later line for
          // the same value overwrites the earlier.
          const size_t tab = line.find('\t');
          if (tab != std::string::npos) labels[line.substr(0, tab)] = line.substr(tab + 1);
        }
      }
      labels_.push_back(std::move(labels));
    }
  }

  // The plain-keyword set: the keywords of the last count that a word not
  // found in the dictionary counts as. With "Exclude words equal to category
  // names" the count keeps such a word apart from the keyword of its name
  // unless every word is a keyword; the keywords of a count are its category
  // names and its dictionary's entries, and an entry is found before the set
  // is asked, so the set is then empty.
  void PlainKeywords() {
    // Returns with plain_ left empty.
    if (setup_.Run.ExcludeCName && !state_.AllWordsAreKeywords) return;
    const FastStringList& keywords = state_.KeywordFreqList;
    for (int i = 0; i < keywords.Count(); ++i) plain_.insert(keywords.Strings(i));
  }

  // ListCasesWithKeywords: per record number, 1 = passes, 2 = cannot hold a
  // hit; records the count did not store stay 0 (read as without it).
  void PreFilter() {
    // Runs only for an index search whose stored case records are current.
    if (!request_.isIndexSearch || !CaseRecordsCurrent(state_)) return;
    // A case with keywords can still have a paragraph or sentence without any, so the stored case
    // keywords cannot rule such a unit out.
    if (noKeyword_ && unit_ != RetrievalUnit::Documents) return;
    // The stored keywords belong to the whole case, not to one variable.
    if (noKeyword_ && input_.TextVariables.size() > 1) return;
    const CaseRecordStore& store = *state_.CaseRecords;
    const bool partUnits = unit_ != RetrievalUnit::Documents;
    const bool second = request_.IsSecond;
    // Only the keywords of the two lists count, and whether a case has any
    // keyword at all: the others stand for one mark.
    std::set<std::string> listed = list1_;
    for (const std::string& k : request_.CodeList2) listed.insert(Upper(k));
    std::vector<std::string> upper(store.KeywordCount());
    for (uint32_t k = 0; k < store.KeywordCount(); ++k) {
      upper[k] = Upper(store.KeywordText(k));
      // A keyword on neither list is blanked here and later stands for the one shared mark.
      if (!listed.count(upper[k])) upper[k].clear();
    }
    // A single NUL character as a name keeps a case with only unlisted keywords non-empty, which
    // the no-keyword test needs.
    const std::string otherKeyword(1, '\0');
    // Indexed directly by record number, so it holds TableCount() + 1 slots.
    caseFilter_.assign(static_cast<size_t>(input_.Cursor->TableCount()) + 1, 0);
    std::set<std::string> names;
    RetrievalRequest first = request_;
    first.IsSecond = false;
    store.ForEachCase(
        [&](uint32_t ci, std::span<const KeywordRow> rows) {
          names.clear();
          for (const KeywordRow& r : rows) names.insert(upper[r.keyword].empty() ? otherKeyword : upper[r.keyword]);
          bool pass;
          if (second && request_.TheBoolean == RetrievalBoolean::Or) {
            // Either criterion on the case's keywords (a superset of the
            // units that can meet one).
            pass = UnitMeetsKeywordCriteria(names, first, false) || UnitMeetsKeywordCriteria(names, request_, true);
          } else {
            pass = UnitMeetsKeywordCriteria(names, request_,
                                            partUnits && second && request_.TheBoolean == RetrievalBoolean::Not);
          }
          const uint32_t recNo = store.RecordNumber(ci);
          // A record number outside the table is left unmarked and is searched.
          if (recNo < caseFilter_.size()) caseFilter_[recNo] = pass ? 1 : 2;
          return true;
        });
    // Tells the caller that the case filter was applied.
    result_.PreFiltered = true;
  }

  void Loop() {
    RecordCursor& cursor = *input_.Cursor;
    // A filter that fails on some record ends the search when the loop
    // reaches it, after the hits before.
    const size_t passing = RecordsPassing(cursor);
    uint32_t keyNo = 0;
    auto showProgress = [&] {
      ShowProgress(ui_, passing > 0 ? static_cast<double>(keyNo) * 100.0 / static_cast<double>(passing) : 0.0);
    };
    const bool braces = setup_.Run.InBraces;
    for (bool at = cursor.First(); at && !ui_.StopRequested(); at = cursor.Next()) {
      const XbaseRecord& record = cursor.Record();
      keyNo = cursor.KeyNo();
      pump_.Point(showProgress);
      const uint32_t recNo = record.RecNo();
      // Only a mark of 2 skips; 0 (not stored) and 1 are searched.
      if (!caseFilter_.empty() && recNo < caseFilter_.size() && caseFilter_[recNo] == 2) continue;
      if (!setup_.CaseHasValidCrossValues(record)) continue;
      for (size_t t = 0; t < setup_.Fields.Text.size() && !ui_.StopRequested(); ++t) {
        std::string text;
        try {
          text = setup_.CaseText(record, t);
        } catch (const DbfError& e) {
          // A record's texts are read one after another, so comparing with the last entry lists
          // each record once; only the first error's reason is kept.
          if (skipped_.empty() || skipped_.back() != recNo) skipped_.push_back(recNo);
          if (skipReason_.empty()) skipReason_ = e.what();
          continue;
        }
        result_.TextsRead += 1;
        // Braced parts are removed before the text is cut into units, so units and their numbers
        // refer to the text without them.
        if (braces) text = RemoveBracedText(text);
        SearchText(record, t, text);
      }
    }
  }

  void Finish() {
    // matched_ is a sorted set, so the words come out in sorted order.
    std::vector<std::string> matched(matched_.begin(), matched_.end());
    result_.MatchedWords = std::move(matched);
    result_.SkippedRecords = skipped_;
    // One error box lists every skipped record after the search.
    if (!skipped_.empty()) ShowErrorBox(ui_, SkippedRecordsText(skipped_, skipReason_));
  }

 private:
  void SearchText(const XbaseRecord& record, size_t t, const std::string& text) {
    UnitCutter cutter(text, unit_);
    TextUnit unit;
    while (!ui_.StopRequested() && cutter.Next(unit)) {
      const int64_t words = CountUnitKeywords(unit.Text, static_cast<int>(t) + 1);
      const bool hasLetter = std::any_of(unit.Text.begin(), unit.Text.end(), IsLetter);
      // CountUnitKeywords must run first: it refills names_, which the criteria test reads. A unit
      // needs at least one counted word and one letter.
      if (words > 0 && hasLetter && UnitMeetsKeywordCriteria(names_, request_, true)) AddHitRow(record, t, unit);
    }
  }

  // The word count, the keyword names and the matched words of one unit.
  int64_t CountUnitKeywords(const std::string& raw, int textVarNo) {
    Tokenizer& words = setup_.Words;
    CompiledDictionary& m = setup_.Matcher;
    const std::string text = setup_.WordText(raw);
    const bool catOn = setup_.CategorizationOn();
    const bool exclOn = setup_.ExclusionOn();
    const bool rulesExist = catOn && !m.RuleList.empty();
    names_.clear();
    termRows_.clear();
    words.StartCase();
    TextCursor cur(text);
    int64_t count = 0;
    // The words of a matched phrase after its first are read but neither counted nor matched
    // again.
    int skip = 0;
    // With rules, each rule term of the entry is stored with the text variable, paragraph,
    // sentence and the word count so far, for ApplyRulesToCase.
    auto addCategory = [&](int entry, const std::string& matchedText) {
      const std::string& name = CategoryName(entry);
      names_.insert(name);
      if (!matchedText.empty() && list1_.count(name)) matched_.insert(matchedText);
      if (rulesExist) {
        m.RuleTermsOf(m.InclusionList.Strings(entry), terms_);
        for (std::string& term : terms_)
          termRows_.push_back(TermRow{std::move(term), textVarNo, words.ParagraphNumber, words.SentenceNumber, count});
      }
    };
    while (!cur.Empty() && !ui_.StopRequested()) {
      words.GetNextWord(cur, word_);
      // Empty tokens are skipped without being counted.
      if (word_.empty()) continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      // The count rises before exclusion, so excluded words still count toward the unit's word
      // total.
      ++count;
      const TokenInfo& info = Token(word_);
      // Only a token that cannot start a phrase uses the cached result.
      if (!info.phraseHead) {
        // Everything known from the token's first reading.
        if (info.excluded) continue;
        if (info.inclusion >= 0) {
          addCategory(info.inclusion, word_);
          for (const int o : info.overlaps) addCategory(o, word_);
        } else if (info.plain) {
          names_.insert(info.upper);
          if (list1_.count(info.upper)) matched_.insert(word_);
        }
        continue;
      }
      // The matcher reads the phrase's further words from a cursor placed after the current word.
      m.PhraseText = TextCursor(text);
      m.PhraseText.SetPosition(cur.Position());
      if (exclOn && m.FindExclusion(word_) >= 0) {
        m.OverlapList.clear();
        // An excluded phrase also skips its remaining words.
        skip = m.PhraseWordCount - 1;
        continue;
      }
      const int found = catOn ? m.FindInclusion(word_) : -1;
      if (found < 0) {
        m.OverlapList.clear();
        if (plain_.count(word_)) {
          const std::string name = Upper(word_);
          names_.insert(name);
          if (list1_.count(name)) matched_.insert(word_);
        }
        continue;
      }
      std::string matchedText = word_;
      if (m.PhraseWordCount > 1) {
        // The phrase's further words as the matcher read them.
        const bool insideBrackets = words.InsideBrackets, insideBraces = words.InsideBraces;
        TextCursor ahead = m.PhraseText;
        for (int k = 1; k < m.PhraseWordCount; ++k) {
          words.GetNextPlainWord(ahead, scratch_);
          matchedText += ' ';
          matchedText += scratch_;
        }
        // Reading ahead moved the tokenizer's bracket and brace state; it is restored for the real
        // reading of those words.
        words.InsideBrackets = insideBrackets;
        words.InsideBraces = insideBraces;
        skip = m.PhraseWordCount - 1;
      }
      // Copied before the matcher's list is cleared; overlaps count only with the Overlap setting.
      const std::vector<int> overlaps = setup_.Run.Overlap ? m.OverlapList : std::vector<int>();
      m.OverlapList.clear();
      addCategory(found, matchedText);
      for (const int o : overlaps) addCategory(o, matchedText);
    }
    // Rules run once per unit after every word, and may add category names.
    if (!termRows_.empty()) m.ApplyRulesToCase(termRows_, [&](int entry) { names_.insert(CategoryName(entry)); });
    return count;
  }

  // What a token resolves to, found once per distinct token. A token that
  // may start a phrase is looked up in full every time (the words after it
  // decide).
  struct TokenInfo {
    std::string word;  // the token (the map's key)
    uint64_t hash = 0;
    bool resolved = false;
    bool phraseHead = false;
    bool excluded = false;
    int inclusion = -1;
    std::vector<int> overlaps;
    bool plain = false;  // a keyword of the last count that is not an entry
    std::string upper;   // the word upper-cased, for a plain keyword
  };
  const TokenInfo& Token(const std::string& word) {
    const uint64_t h = HashWord(word);
    // Looked up by word and hash; a new word gets an unresolved entry.
    int i = tokens_.Find(word, h);
    if (i < 0) i = tokens_.Add(word, h);
    TokenInfo& info = tokens_[i];
    if (info.resolved) return info;
    info.resolved = true;
    CompiledDictionary& m = setup_.Matcher;
    const bool catOn = setup_.CategorizationOn(), exclOn = setup_.ExclusionOn();
    // A token is a phrase head when any exclusion or inclusion phrase may start with it; such a
    // token gets no cached result.
    if (exclOn && m.ExclusionHasPhrases()) {
      m.Exclusion.PhraseCandidates(word, candidates_);
      info.phraseHead = !candidates_.empty();
    }
    if (!info.phraseHead && catOn && m.InclusionHasPhrases()) {
      m.Inclusion.PhraseCandidates(word, candidates_);
      info.phraseHead = !candidates_.empty();
    }
    if (!info.phraseHead) {
      // Kept here: the matcher need not keep it too.
      m.Inclusion.CacheEnabled = m.Exclusion.CacheEnabled = false;
      info.excluded = exclOn && m.FindExclusion(word) >= 0;
      m.OverlapList.clear();
      if (!info.excluded && catOn) {
        info.inclusion = m.FindInclusion(word);
        if (info.inclusion >= 0 && setup_.Run.Overlap) info.overlaps = m.OverlapList;
        m.OverlapList.clear();
      }
      // The matcher's caches are switched back on before returning, so phrase lookups still use
      // them.
      m.Inclusion.CacheEnabled = m.Exclusion.CacheEnabled = true;
      // Plain only when neither excluded nor an inclusion entry.
      info.plain = !info.excluded && info.inclusion < 0 && plain_.count(word) != 0;
      if (info.plain) info.upper = Upper(word);
    }
    return info;
  }

  // The upper-cased category of an inclusion entry.
  const std::string& CategoryName(int entry) {
    const FastStringList& inclusion = setup_.Matcher.InclusionList;
    // Sized on the first call to the inclusion list's count and filled per entry on demand; entry
    // must lie within that list.
    if (categories_.empty()) categories_.resize(static_cast<size_t>(inclusion.Count()));
    std::string& name = categories_[static_cast<size_t>(entry)];
    if (name.empty()) name = Upper(inclusion.GetItemText(entry));
    return name;
  }

  void AddHitRow(const XbaseRecord& record, size_t t, const TextUnit& unit) {
    result_.Hits += 1;
    // Reports the running count of hits as each one is found.
    if (request_.ShowHitCount) request_.ShowHitCount(result_.Hits);
    pump_.Point();
    std::vector<std::string> row;
    row.push_back(std::to_string(record.RecNo()));
    // A document row holds a fixed prompt rather than the whole text.
    row.push_back(unit_ == RetrievalUnit::Documents ? std::string(kClickToSeeRecord) : unit.Text);
    for (size_t v = 0; v < reportFields_.size(); ++v) {
      const int f = reportFields_[v];
      const std::string value = f >= 0 ? CrossValue::FromXValue(record.FieldValue(f)).Text() : std::string();
      const auto label = labels_[v].find(value);
      // A value with a label shows the label; any other value shows as it is.
      row.push_back(label != labels_[v].end() ? label->second : value);
    }
    row.push_back(input_.TextVariables[t]);
    if (unit_ == RetrievalUnit::Paragraphs) row.push_back(std::to_string(unit.Paragraph));
    if (unit_ == RetrievalUnit::Sentences) {
      // A sentence row gets the paragraph number and then the sentence number, as Headers names
      // them.
      row.push_back(std::to_string(unit.Paragraph));
      row.push_back(std::to_string(unit.Sentence));
    }
    result_.Grid.push_back(std::move(row));
  }

  RunState& state_;
  const TextSearchInput& input_;
  const RetrievalRequest& request_;
  TextSearchSetup& setup_;
  RetrievalResult& result_;
  UiServices& ui_;
  EventPump pump_;
  std::set<std::string> list1_;
  RetrievalUnit unit_;
  bool noKeyword_ = false;
  std::unordered_set<std::string> plain_;
  std::vector<uint8_t> caseFilter_;
  std::vector<int> reportFields_;
  std::vector<LabelMap> labels_;
  std::set<std::string> names_;
  std::set<std::string> matched_;
  std::vector<TermRow> termRows_;
  std::vector<std::string> terms_;
  std::string word_, scratch_;
  WordMap<TokenInfo> tokens_;
  std::vector<int> candidates_;
  std::vector<std::string> categories_;
  std::vector<uint32_t> skipped_;
  std::string skipReason_;
};

}  // namespace keyword_retrieval

size_t RecordsPassing(RecordCursor& cursor) {
  // Without a filter every record of the order passes.
  if (!cursor.HasFilter()) return cursor.OrderCount();
  try {
    return cursor.Count();
  } catch (const XbaseExprError&) {
    // A filter that fails while counting falls back to the order's count; the failure surfaces
    // again when Loop reaches that record.
    return cursor.OrderCount();
  }
}

std::string RecordListText(const std::vector<uint32_t>& records) {
  std::string list;
  // At most 20 numbers; e.g. 23 records give the first 20 and " and 3 more".
  for (size_t i = 0; i < records.size() && i < 20; ++i) list += (i ? ", " : "") + std::to_string(records[i]);
  if (records.size() > 20) list += " and " + std::to_string(records.size() - 20) + " more";
  return list;
}

std::string SkippedRecordsText(const std::vector<uint32_t>& records, const std::string& reason) {
  return "The text of these records could not be read and was skipped: " + RecordListText(records) + " (" + reason +
         ")";
}

std::string_view RetrievalUnitCaption(RetrievalUnit unit) {
  switch (unit) {
    case RetrievalUnit::Paragraphs: return "Paragraphs";
    case RetrievalUnit::Sentences: return "Sentences";
    default: return "Documents";
  }
}

bool NextLetterIsUpper(std::string_view text, size_t pos) {
  for (size_t k = pos; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    // The first letter after pos decides; a letter that upper-casing leaves unchanged counts as
    // upper, and no letter at all counts as upper too.
    if (cp1252::IsLetter(c)) return cp1252::ToUpper(c) == c;
  }
  return true;
}

bool PeriodEndsSentence(std::string_view text, size_t pos) {
  using keyword_retrieval::IsDigit;
  using keyword_retrieval::IsLetter;
  if (pos < 2 || pos >= text.size() || text[pos] != '.') return false;
  // E.g. "Dr. Smith" ends a sentence at the full stop, "e.g. Smith" does not (a full stop precedes
  // the "g"), "in 2020. The" does, and "3.5" does not.
  const bool letters = IsLetter(text[pos - 2]) && IsLetter(text[pos - 1]);
  const bool number = IsDigit(text[pos - 1]) &&
                      (pos + 1 >= text.size() || !(IsLetter(text[pos + 1]) || IsDigit(text[pos + 1])));
  return (letters || number) && NextLetterIsUpper(text, pos + 1);
}

UnitCutter::UnitCutter(std::string_view text, RetrievalUnit unit) : rest_(text), unit_(unit) {
  // Sentence units raise sentence_ before each unit, so the first is 1; for paragraph units it
  // starts at 1 and rises with each line feed.
  sentence_ = unit == RetrievalUnit::Sentences ? 0 : 1;
}

bool UnitCutter::Next(TextUnit& unit) {
  while (!rest_.empty()) {
    if (unit_ == RetrievalUnit::Documents) {
      // The whole remaining text is one unit, paragraph 1 and sentence 1.
      unit = TextUnit{std::string(rest_), 1, 1};
      rest_ = {};
      return true;
    }
    // A line feed not preceded by a carriage return ends a paragraph (and a
    // sentence) like one; it stays with the rest, as the LF of a CR LF does.
    const std::string_view t = rest_;
    size_t end = t.size(), next = t.size();
    bool leading = true;  // still in the line ends and blanks the unit starts with
    for (size_t i = 0; i < t.size(); ++i) {
      const char c = t[i];
      // A lone LF ends a unit only after some content; before that it is a leading line end. A
      // false `leading` implies i > 0, so t[i - 1] exists.
      if (c == '\n' && !leading && t[i - 1] != '\r') {
        end = next = i;
        break;
      }
      if (c != '\n' && c != '\r' && c != ' ') leading = false;
      if (c == '\r') {
        // A paragraph leaves its CR out; a sentence keeps it. The following LF stays in the rest
        // either way.
        end = unit_ == RetrievalUnit::Paragraphs ? i : i + 1;
        next = i + 1;
        break;
      }
      if (unit_ == RetrievalUnit::Sentences && (c == '!' || c == '?' || (c == '.' && PeriodEndsSentence(t, i)))) {
        end = next = i + 1;
        break;
      }
    }
    std::string_view piece = t.substr(0, end);
    rest_ = t.substr(next);
    // Leading line ends and blanks; each line feed is a new paragraph.
    while (!piece.empty() && (piece[0] == '\n' || piece[0] == '\r' || piece[0] == ' ')) {
      if (piece[0] == '\n') {
        ++paragraph_;
        if (unit_ == RetrievalUnit::Paragraphs)
          ++sentence_;
        else
          sentence_ = 0;
      }
      piece.remove_prefix(1);
    }
    // A piece of only line ends and blanks yields no unit; cutting goes on.
    if (piece.empty()) continue;
    if (unit_ == RetrievalUnit::Sentences) ++sentence_;
    unit = TextUnit{std::string(piece), paragraph_, sentence_};
    return true;
  }
  return false;
}

// An unclosed brace is kept with everything after it; nesting is not tracked: "{a{b}c}" gives
// "c}".
std::string RemoveBracedText(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

bool UnitMeetsKeywordCriteria(const std::set<std::string>& names, const RetrievalRequest& request, bool useSecond) {
  // Counts distinct list entries, compared upper-cased, that occur among the names; a repeated
  // entry counts once.
  auto countOf = [&](const std::vector<std::string>& list) {
    int n = 0;
    std::set<std::string> seen;
    for (const std::string& k : list) {
      std::string u = cp1252::ToUpper(k);
      if (names.count(u) && seen.insert(u).second) ++n;
    }
    return n;
  };
  // With NoKeyword the unit must have no names at all, and SpinNbCat is not used.
  bool r = request.RetrieveIf == RetrieveIfItem::NoKeyword ? names.empty()
                                                           : countOf(request.KeywordList) >= request.SpinNbCat;
  if (useSecond && request.IsSecond) {
    const bool m = countOf(request.CodeList2) >= request.SpinNbCat2;
    switch (request.TheBoolean) {
      case RetrievalBoolean::And: r = r && m; break;
      case RetrievalBoolean::Or: r = r || m; break;
      case RetrievalBoolean::Not: r = r && !m; break;
    }
  }
  return r;
}

RetrievalResult RetrieveKeywords(RunState& state, const AnalysisOptions& options, const TextSearchInput& input,
                                 const RetrievalRequest& request) {
  using namespace keyword_retrieval;
  RetrievalResult result;
  result.Unit = request.RetrieveWhat;
  UiServices& ui = *state.Ui;
  // While another pass runs, the search returns at once with the refusal message.
  const PassRun pass(ui, kRetrievalPass);
  if (!pass) {
    result.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return result;
  }
  const auto start = ui.SteadyNow();
  RecordCursor& cursor = *input.Cursor;
  // The filter is checked before anything is read.
  std::optional<XbaseExpr> filter;
  // A filter of only blanks means no filter.
  if (!TrimSpaces(request.VariableFilter).empty()) {
    try {
      filter = XbaseExpr::Compile(request.VariableFilter, input.Table->FieldRecord());
      if (!filter->IsLogical())
        throw XbaseExprError("The filter is not a logical expression", request.VariableFilter, 0,
                             request.VariableFilter);
    } catch (const XbaseExprError& e) {
      result.Error = e.what();
      ShowErrorBox(ui, result.Error);
      return result;
    }
  }
  // Failures are reported through result.Error rather than by exception.
  const std::unique_ptr<TextSearchSetup> made = MakeTextSearchSetup(state, options, input, result.Error, result);
  if (!result.Error.empty()) return result;
  TextSearchSetup& setup = *made;
  RetrievalRun run(state, input, request, setup, result);
  run.Headers();
  if (request.ShowHitCount) request.ShowHitCount(0);
  SetInfoText(ui, "");
  ShowProgress(ui, 0);
  uint32_t recNo = 0;
  try {
    // The guard lives inside the try, so the filter is removed before any handler or Finish runs.
    std::optional<FilterGuard> guard;
    if (filter) {
      cursor.SetFilter(std::move(filter));
      guard.emplace(cursor);
    }
    run.PreFilter();
    run.PlainKeywords();
    try {
      run.Loop();
    } catch (const XbaseExprError&) {
      // The table stands on the record the filter failed on.
      recNo = input.Table->FieldRecord().RecNo();
      throw;
    }
  } catch (const XbaseExprError& e) {
    // The record number is added only when one was captured.
    result.Error = std::string(e.what()) + (recNo ? " (record " + std::to_string(recNo) + ")" : "");
    ShowErrorBox(ui, result.Error);
  } catch (const std::exception& e) {
    result.Error = e.what();
    ShowErrorBox(ui, result.Error);
  }
  // Finish runs after errors too, so the hits and skipped records found before are kept.
  run.Finish();
  result.Stopped = ui.StopRequested();
  setup.FreeLemmatizer();
  ShowProgress(ui, 0);
  const double seconds = std::chrono::duration<double>(ui.SteadyNow() - start).count();
  char secs[32];
  // The elapsed time is shown with one decimal, e.g. "2.4".
  std::snprintf(secs, sizeof secs, "%.1f", seconds);
  SetInfoText(ui, "  " + std::to_string(result.Hits) + " " + std::string(RetrievalUnitCaption(request.RetrieveWhat)) +
                      " (" + secs + "s)");
  return result;
}

}  // namespace lexi
