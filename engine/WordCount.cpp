#include "engine/WordCount.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "engine/CaseText.h"
#include "engine/DictionaryFiles.h"
#include "engine/EventPump.h"
#include "engine/Lemmatizer.h"
#include "engine/NumberFormat.h"
#include "engine/Preprocess.h"
#include "engine/Sampling.h"
#include "engine/Tokenizer.h"
#include "engine/UiHelpers.h"
#include "platform/TextFile.h"

namespace lexi {

namespace wordcount_impl {

namespace fs = std::filesystem;

// Keeps the items of list for which keep(index) holds, in order, in one
// sweep; the list keeps its settings.
template <class Keep>
void KeepItems(FastStringList& list, Keep&& keep) {
  FastStringList out;
  out.SetDuplicates(list.DuplicatesMode());
  bool removed = false;
  for (int i = 0; i < list.Count(); ++i) {
    if (keep(i))
      out.AddItem(list.Item(i));
    else
      removed = true;
  }
  if (!removed) return;
  const bool sorted = list.Sorted();
  const int sortKey = list.SortKey;
  if (sorted) out.SetSorted(true);  // already in order: one pass of the sort
  out.SortKey = sortKey;
  list = std::move(out);
}

// The value a frequency filter reads: slot 1 (frequency) or slot 2 (case
// occurrence).
double FilterValue(const StringList& list, int i, bool byFrequency) {
  return list.GetValue(i, byFrequency ? 1 : 2);
}

std::optional<double> NumberOf(const XValue& v) {
  switch (v.type) {
    case XValue::Type::Numeric:
      return v.number;
    case XValue::Type::Character:
      return ParseHostNumber(v.text);
    default:
      return std::nullopt;
  }
}

// The state of one run of the record loop.
class WordCounter {
 public:
  WordCounter(RunState& state, WordCountData& data, const AnalysisOptions& run, Tokenizer& tok,
              CaseRecordStore* store, int textVarCount, OccurrenceUnit unit)
      : state_(state), data_(data), dict_(data.Dictionary), run_(run), tok_(tok), store_(store),
        textVarCount_(textVarCount), unit_(unit) {}

  // The per-token counting step: word is a plain word or a category key;
  // found tells that the token was found in the inclusion list.
  void CountCaseWord(const std::string& word, bool found);

  double CaseWeight = 1;
  double EntryWeight = 1;
  uint32_t RecordNumber = 0;
  int TextVarNo = 1;
  int64_t WordNumber = 0;

 private:
  RunState& state_;
  WordCountData& data_;
  CompiledDictionary& dict_;
  const AnalysisOptions& run_;
  Tokenizer& tok_;
  CaseRecordStore* store_;
  int textVarCount_;
  OccurrenceUnit unit_;
  std::string prefixed_;
};

void WordCounter::CountCaseWord(const std::string& word, bool found) {
  const std::string* w = &word;
  int ki = state_.KeywordFreqList.IndexOf(word);
  if (run_.ExcludeCName && ki >= 0 && !found && !data_.AllWordsAreKeywords) {
    // A plain word equal to a category name is kept apart from the category.
    prefixed_.assign(1, '_');
    prefixed_ += word;
    w = &prefixed_;
    ki = state_.KeywordFreqList.IndexOf(prefixed_);
  }
  const double weight = EntryWeight * CaseWeight;
  const int64_t r = RecordNumber;
  FastStringList& words = state_.WordFreqList;
  const int wi = words.IndexOf(*w);
  if (wi < 0)
    words.AppendWithValue(*w, r, weight);
  else
    words.AddCountAt(wi, r, weight);
  if (data_.AllWordsAreKeywords || ki >= 0) {
    FastStringList& keywords = state_.KeywordFreqList;
    if (ki < 0)
      keywords.AppendWithValue(*w, r, weight);
    else
      keywords.AddCountAt(ki, r, weight);
    if (store_) {
      UnitCounters counters;
      counters.paragraph = static_cast<uint32_t>(tok_.ParagraphNumber);
      counters.sentence = static_cast<uint32_t>(tok_.SentenceNumber);
      counters.section = static_cast<uint32_t>(tok_.SectionNumber);
      counters.word = static_cast<uint32_t>(WordNumber);
      store_->AddCount(*w, TextVarNo, UnitNumber(unit_, counters), weight);
    }
  }
}

std::string StatusText(double totalWordsRead, uint32_t keyNo) {
  return "Words processed: " + FormatGeneral(std::round(totalWordsRead)) + "  Case #" + std::to_string(keyNo) + " ";
}

}  // namespace wordcount_impl

std::vector<DictionaryItem> DictionaryItemsOf(const CategoryTree& tree) {
  std::vector<DictionaryItem> items;
  for (const CategoryItem* item : tree.Items()) {
    DictionaryItem d;
    d.Text = item->Text();
    d.Level = item->Level();
    d.Checked = item->Checked();
    d.Expanded = item->Expanded();
    items.push_back(std::move(d));
  }
  return items;
}

bool WriteLemmaMonitor(const FastStringList& monitor, const std::filesystem::path& tempFolder) {
  const std::filesystem::path file = tempFolder / kLemmaMonitorFile;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (monitor.Empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(monitor.Count()));
  for (int i = 0; i < monitor.Count(); ++i)
    lines.push_back(monitor.Strings(i) + "\t" + FormatGeneral(monitor.GetValue(i, 1)));
  WriteTextLines(file, lines);
  return true;
}

void ClearLemmaMonitor(FastStringList& monitor, const std::filesystem::path& tempFolder) {
  monitor.ClearStats();
  std::error_code ec;
  std::filesystem::remove(tempFolder / kLemmaMonitorFile, ec);
}

WordCountResult CountWords(RunState& state, WordCountData& data, const AnalysisOptions& options,
                           const WordCountInput& input) {
  using namespace wordcount_impl;
  UiServices& ui = *state.Ui;
  WordCountResult result;
  AnalysisOptions run = options;  // the options as this run uses them

  // 1. Tokenizer options; the preprocessing routine.
  Tokenizer tok;
  tok.Options.SkipBraces = run.InBraces;
  tok.Options.OnlyInBrackets = run.InBracket;
  tok.Options.SkipBrackets = run.IgnoreBracket;
  tok.Options.InBracket = run.InBracket;
  tok.Options.UpperCaseWords = !run.CaseSensitive;
  Preprocessor preprocess(input.Folders, ui);
  if (!preprocess.LoadPreprocessInfo(run)) {
    result.UncheckPreprocessing = true;
    return result;
  }
  result.Ran = true;

  // 2. Categorization and exclusion without their files.
  if (run.SubstitutionActive && !FindDictionaryFile(run.ChangeL)) {
    run.SubstitutionActive = false;
    result.UncheckSubstitutionActive = true;
  }
  if (run.ExclusionActive && !FindDictionaryFile(run.ExclusionL)) {
    run.ExclusionActive = false;
    result.UncheckExclusionActive = true;
  }
  const OccurrenceUnit unit =
      OccurrenceUnitFromItem(run.OccIndicator) == OccurrenceUnit::None ? OccurrenceUnit::SameCase
                                                                       : OccurrenceUnitFromItem(run.OccIndicator);

  // 3. The lemmatizer lives during the run only.
  std::unique_ptr<TLemmatizer> lemmatizer;
  if (run.StemmingActive) {
    lemmatizer = std::make_unique<TLemmatizer>(LanguageRuleFileName(run.StemmingList),
                                               input.Folders.programFolder, ui);
    if (!lemmatizer->Loaded) {
      result.UrlToOpen = lemmatizer->UrlToOpen;
      lemmatizer.reset();
      run.StemmingActive = false;
      result.UncheckStemmingActive = true;
    }
  }

  // 4. Reset.
  ShowStopButton(ui);
  ui.SetStopRequested(false);
  tok.SetAsciiWordSet(false);
  state.TotalWordsRead = 0;
  state.ValidCaseCount = 0;
  state.ExcludedCases = 0;
  data.WordsProcessed = 0;
  data.CategorizedCount = 0;
  data.ExcludedWordsCount = 0;
  result.ResetStatType = true;

  // 5-6. The per-case store and the lists.
  const int tvc = static_cast<int>(input.TextVariables.size());
  const int cvc = static_cast<int>(input.CrossVariables.size());
  CaseRecordStore::Layout layout;
  layout.textVarCount = std::max(1, tvc);
  layout.crossVarCount = cvc;
  layout.unit = unit;
  data.CaseRecords.reset();
  data.CaseRecords = std::make_unique<CaseRecordStore>(layout, run.WorkOnDisk, input.Folders.tempFolder);
  CaseRecordStore* store = run.CrossInfo ? nullptr : data.CaseRecords.get();
  state.WordFreqList.ClearStats();
  state.WordFreqList.SetSorted(true);
  data.MonitorSubstitutions = run.isMonitorCB;
  data.LemmaMonitor.ClearStats();
  data.LemmaMonitor.SetSorted(true);

  // 7. The compile.
  state.CountStartTime = ui.SteadyNow();
  CompiledDictionary& dict = data.Dictionary;
  const CompileResult compiled =
      dict.CompileDictionaries(run, input.Tree, input.Hooks, tok, state.KeywordFreqList, ui);
  if (compiled.UncheckSubstitutionActive) {
    run.SubstitutionActive = false;
    result.UncheckSubstitutionActive = true;
  }
  if (compiled.UncheckExclusionActive) {
    run.ExclusionActive = false;
    result.UncheckExclusionActive = true;
  }
  result.CheckOverlap = compiled.CheckOverlap;
  result.ShowFirstPage = compiled.ShowFirstPage;
  if (compiled.CheckOverlap) run.Overlap = true;
  state.KeywordFreqList.SetSorted(true);
  data.AllWordsAreKeywords = state.KeywordFreqList.Empty() || run.ForceInclude;
  const bool catOn = run.SubstitutionActive;
  const bool exclOn = run.ExclusionActive;

  // The lemmas: one look-up per distinct raw word.
  std::unique_ptr<LemmaCache> lemmas;
  if (lemmatizer) {
    TLemmatizer* lem = lemmatizer.get();
    lemmas = std::make_unique<LemmaCache>([lem](const std::string& raw) { return lem->GetStem(raw); });
    tok.Lemmas.On = true;
    tok.Lemmas.ExclusionList = &dict.ExclusionList;
    tok.Lemmas.Lemma = lemmas->Function();
    tok.Lemmas.LemmaMonitor = data.MonitorSubstitutions ? &data.LemmaMonitor : nullptr;
  }

  EventPump pump(ui);
  bool stopped = ui.StopRequested();
  bool loopRan = false;

  // 8. Every text variable must be a field of the data file.
  std::vector<int> textFields, crossFields;
  std::optional<int> weightField;
  int weightVar = -1;
  if (!stopped) {
    const XbaseRecord& fields = input.Table->FieldRecord();
    std::string missing;
    for (const std::string& name : input.TextVariables) {
      const auto f = fields.FieldIndex(name);
      if (!f) {
        missing += (missing.empty() ? "" : ", ") + name;
        continue;
      }
      textFields.push_back(*f);
    }
    for (const std::string& name : input.CrossVariables) {
      const auto f = fields.FieldIndex(name);
      crossFields.push_back(f ? *f : -1);
    }
    if (!run.WeightVariable.empty()) {
      weightField = fields.FieldIndex(run.WeightVariable);
      if (input.Variables) weightVar = input.Variables->IndexOfVariable(run.WeightVariable);
      if (!weightField) missing += (missing.empty() ? "" : ", ") + run.WeightVariable;
    }
    if (textFields.empty() || !missing.empty()) {
      result.Error = missing.empty() ? "No text variable to analyse." : "Variable not found: " + missing;
      ShowErrorBox(ui, result.Error);
    }
  }

  if (!stopped && result.Error.empty()) {
    loopRan = true;
    // 9. Match lists; the first record.
    dict.PrepareInclusionMatchLists();
    dict.PrepareExclusionMatchLists();
    dict.Words = &tok;
    const bool phrases = (catOn && dict.InclusionHasPhrases()) || (exclOn && dict.ExclusionHasPhrases());
    RecordCursor& cursor = *input.Cursor;

    // 10. Rules, progress, the sample's seed.
    const bool rulesExist = catOn && !dict.RuleList.empty();
    const size_t recordCount = cursor.OrderCount();
    const double step = recordCount > 0 ? 100.0 / static_cast<double>(recordCount) : 100.0;
    data.SampleSeed = ui.RandomSeed();
    CaseSampler sampler(data.SampleSeed);
    state.ZeroKeywords.ClearStats();

    WordCounter counter(state, data, run, tok, store, layout.textVarCount, unit);
    std::vector<TermRow> termRows;
    std::vector<std::string> terms;
    std::vector<double> textVarTotals(static_cast<size_t>(layout.textVarCount), 0.0);
    std::vector<CrossValue> crossValues;
    const CodeFilterOptions codeFilter{run.CodeFilterActive, run.CodeFilterInclude, run.CodeFilterList};
    Preprocessor* pre = preprocess.PreprocessInfo.Active ? &preprocess : nullptr;
    std::optional<CrossValueCheck> check;
    std::string word, text;
    uint32_t keyNo = 0;
    int tokenTick = 0;

    state.WordFreqList.BeginCounting();
    state.KeywordFreqList.BeginCounting();

    auto showStatus = [&] {
      SetInfoText(ui, StatusText(state.TotalWordsRead, keyNo));
      ShowProgress(ui, keyNo * step);
    };
    // Reads n further words of a matched phrase without counting them.
    std::string skipped;
    auto skipWords = [&](TextCursor& cur, int n) {
      for (int i = 0; i < n && !cur.Empty();) {
        tok.GetNextWord(cur, skipped);
        if (!skipped.empty()) ++i;
      }
    };
    auto addTerms = [&](int inclusionIndex) {
      terms.clear();
      dict.RuleTermsOf(dict.InclusionList.Strings(inclusionIndex), terms);
      for (std::string& term : terms)
        termRows.push_back(TermRow{std::move(term), counter.TextVarNo, tok.ParagraphNumber, tok.SentenceNumber,
                                   counter.WordNumber});
    };

    bool atRecord = cursor.First();
    if (atRecord && run.SampleOnly) atRecord = sampler.Skip(cursor, run.SkipSize);
    const VariableInfoList noVariables;
    const VariableInfoList& variables = input.Variables ? *input.Variables : noVariables;
    if (atRecord) check.emplace(cursor.Record(), variables, input.CrossVariables, run.IncludeMissing);

    try {
      // 11. The record loop.
      while (atRecord && !ui.StopRequested()) {
        const XbaseRecord& record = cursor.Record();
        // a. Cross values and weight of the record reached.
        bool valid = check->CaseHasValidCrossValues();
        counter.CaseWeight = 1;
        if (valid && weightField) {
          const auto w = NumberOf(record.FieldValue(*weightField));
          if (!w || std::isnan(*w) || variables.IsMissingValue(weightVar, *w))
            valid = false;  // a case without a weight cannot be counted
          else
            counter.CaseWeight = *w;
        }
        if (!valid) {
          state.ExcludedCases += 1;
        } else {
          // c. The case row.
          keyNo = cursor.KeyNo();
          counter.RecordNumber = record.RecNo();
          if (store) {
            crossValues.clear();
            for (int f : crossFields)
              crossValues.push_back(f >= 0 ? CrossValue::FromXValue(record.FieldValue(f)) : CrossValue::Empty());
            store->BeginCase(counter.RecordNumber, crossValues);
          }
          // d. Start of the case.
          counter.WordNumber = 0;
          tok.StartCase();
          double caseWordTotal = 0;
          std::fill(textVarTotals.begin(), textVarTotals.end(), 0.0);
          termRows.clear();
          if (keyNo % 10 == 0) pump.Point(showStatus);
          state.ValidCaseCount += 1;

          // e. The text variables.
          for (int t = 0; t < static_cast<int>(textFields.size()) && !ui.StopRequested(); ++t) {
            counter.TextVarNo = t + 1;
            text = GetCaseText(record, textFields[static_cast<size_t>(t)], codeFilter, pre);
            if (tok.Options.UpperCaseWords) text = tok.NormalizeCase(text);
            TextCursor cur(text);
            while (!cur.Empty() && !ui.StopRequested()) {
              tok.GetNextWord(cur, word);
              if (word.empty()) continue;
              counter.WordNumber += 1;
              if (phrases) dict.PhraseText = cur;
              caseWordTotal += counter.CaseWeight;
              textVarTotals[static_cast<size_t>(t)] += counter.CaseWeight;
              data.WordsProcessed += 1;
              state.TotalWordsRead += counter.CaseWeight;
              if (++tokenTick == 100) {
                tokenTick = 0;
                pump.Point(showStatus);
              }
              counter.EntryWeight = 1;
              if (exclOn && dict.FindExclusion(word) >= 0) {
                data.ExcludedWordsCount += counter.CaseWeight;
                skipWords(cur, dict.PhraseWordCount - 1);
                continue;
              }
              bool found = false;
              if (catOn) {
                const int idx = dict.FindInclusion(word);
                if (idx >= 0) {
                  found = true;
                  data.CategorizedCount += 1;
                  word = dict.InclusionList.GetItemText(idx);
                  counter.EntryWeight = dict.InclusionList.GetValue(idx, 1);
                  const int extra = dict.PhraseWordCount - 1;
                  if (rulesExist) addTerms(idx);
                  skipWords(cur, extra);
                }
              }
              if (!(catOn && !found && run.UncodedInfo)) counter.CountCaseWord(word, found);
              if (run.Overlap && !dict.OverlapList.empty()) {
                for (const int o : dict.OverlapList) {
                  counter.EntryWeight = dict.InclusionList.GetValue(o, 1);
                  counter.CountCaseWord(dict.InclusionList.GetItemText(o), true);
                  if (rulesExist) addTerms(o);
                }
              }
              dict.OverlapList.clear();
            }
          }
          // f. Rules over the case's terms.
          if (rulesExist && !termRows.empty()) {
            dict.ApplyRulesToCase(termRows, [&](int inclusionIndex) {
              counter.EntryWeight = dict.InclusionList.GetValue(inclusionIndex, 1);
              counter.CountCaseWord(dict.InclusionList.GetItemText(inclusionIndex), true);
            });
          }
          // g. The case's rows.
          if (store) store->EndCase(caseWordTotal, textVarTotals);
        }
        // h. The next record: skip first with sampling, never past the end.
        atRecord = cursor.Next();
        if (atRecord && run.SampleOnly) atRecord = sampler.Skip(cursor, run.SkipSize);
      }
    } catch (const std::exception& e) {
      // The end of the run below still runs; the passes after the loop do not.
      if (store) store->AbandonCase();
      result.Error = e.what();
      ShowErrorBox(ui, result.Error);
      loopRan = false;
    }
    state.WordFreqList.EndCounting();
    state.KeywordFreqList.EndCounting();
  }

  stopped = ui.StopRequested();
  result.Stopped = stopped;
  FastStringList& keywords = state.KeywordFreqList;
  FastStringList& zero = state.ZeroKeywords;

  // 12. The passes after the record loop.
  if (loopRan) {
    // a. "Add words with:" threshold; the categories of the dictionary stay.
    if (!stopped && (!run.SubstitutionActive || run.ForceInclude)) {
      SetInfoText(ui, kAdjustingWordList);
      std::unordered_set<std::string> categoryKeys;
      for (int i = 0; i < dict.InclusionList.Count(); ++i) categoryKeys.insert(dict.InclusionList.GetItemText(i));
      KeepItems(keywords, [&](int i) {
        return FilterValue(keywords, i, run.MinStatF) >= run.MinStat || categoryKeys.count(keywords.Strings(i)) != 0;
      });
    }
    // b. Removing words.
    if (!stopped) {
      SetInfoText(ui, kRemovingWords);
      if (run.ForceExclude2 && state.ValidCaseCount > 0) {
        const double cases = static_cast<double>(state.ValidCaseCount);
        KeepItems(keywords, [&](int i) { return keywords.GetValue(i, 2) / cases * 100.0 <= run.MaxPct; });
      }
      if (run.ForceExclude) {
        KeepItems(keywords, [&](int i) { return FilterValue(keywords, i, run.MinStatF2) >= run.MinStat2; });
      } else {
        zero.BeginCounting();
        KeepItems(keywords, [&](int i) {
          if (keywords.GetValue(i, 1) != 0) return true;
          zero.Add(keywords.Strings(i));
          return false;
        });
        zero.EndCounting();
      }
    }
    // c. Never-counted categories (also after a stop).
    SetInfoText(ui, kLeaveCategoriesZero);
    if (!run.LeaveZero) {
      zero.ClearStats();
    } else if (!zero.Empty()) {
      FastStringList& words = state.WordFreqList;
      words.BeginCounting();
      for (int i = 0; i < zero.Count(); ++i) {
        const int w = words.AddCount(zero.Strings(i), -1, 0);
        words.SetValue(w, 2, 0);
      }
      words.EndCounting();
    }
    // d. The order of the word list.
    result.SortWordList = run.SortWordList;
    if (!stopped) {
      SetInfoText(ui, kSortingWordList);
      FastStringList& words = state.WordFreqList;
      if (run.SortWordList == 3) {
        // By position in the keyword list; other words last.
        words.SetSorted(false);
        for (int i = 0; i < words.Count(); ++i) {
          const int k = keywords.IndexOf(words.Strings(i));
          words.SetValue(i, 5, k >= 0 ? k : keywords.Count());
        }
        words.SortByValue(5, true);
      } else if (run.SortWordList == 4) {
        // Words that end alike stand together, ordered by their endings.
        words.SetSorted(false);
        for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
        words.SetSorted(true);
        words.SetSorted(false);
        for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
      }
      state.RecountNeeded = false;
    }
    // e. The per-case rows of removed keywords.
    if (!stopped && data.AllWordsAreKeywords && store) {
      SetInfoText(ui, kCleaningWordList);
      store->CleanWordList([&](std::string_view k) { return keywords.IndexOf(k) >= 0; });
      pump.Pump();
    }
  }

  // 13. The end of the run.
  if (data.CaseRecords) data.CaseRecords->Finish();
  if (data.MonitorSubstitutions) {
    try {
      result.LemmaReviewEnabled = WriteLemmaMonitor(data.LemmaMonitor, input.Folders.tempFolder);
    } catch (const FileError& e) {
      ShowErrorBox(ui, e.what());
    }
  }
  result.TreeButtonEnabled = !(state.ValidCaseCount >= kTreeButtonLimit && keywords.Count() >= kTreeButtonLimit);
  state.CountEndTime = ui.SteadyNow();
  ShowProgress(ui, 0);
  FillWordGrid(state);
  HideStopButton(ui);
  dict.Words = nullptr;
  tok.Lemmas = TokenizerLemmas{};
  ui.ProcessEvents();
  return result;
}

}  // namespace lexi
