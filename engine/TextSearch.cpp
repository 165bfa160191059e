/*
 * Builds everything a search needs in one constructor pass, in this order: the count fields, the
 * preprocessing info, the tokenizer and, last, a matcher copied from the run's dictionary. A
 * failure stores its message in Error and returns at once, so the steps after it are never done.
 * MakeTextSearchSetup wraps the construction, copies the option changes out and shows any error.
 * The per-record helpers then test and read each case through the fields, the code filter and the
 * preprocessor fixed here.
 */
#include "engine/TextSearch.h"

#include <exception>

#include "engine/CaseText.h"
#include "engine/UiHelpers.h"

namespace lexi {

bool CaseRecordsCurrent(const RunState& state) {
  // A stored serial of 0 means no records were kept, even when the dictionary's serial is also 0.
  return state.CaseRecords && state.CaseRecordsCompile != 0 &&
         state.CaseRecordsCompile == state.Dictionary.CompileSerial && !state.RecountNeeded;
}

TextSearchSetup::TextSearchSetup(RunState& state, const AnalysisOptions& options, const TextSearchInput& input)
    : Run(options), input_(input), preprocess_(input.Folders, *state.Ui) {
  UiServices& ui = *state.Ui;
  codeFilter_ = CodeFilterOptions{Run.CodeFilterActive, Run.CodeFilterInclude, Run.CodeFilterList};

  Fields = FindCountFields(input.Table->FieldRecord(), input.TextVariables, input.CrossVariables, Run.WeightVariable,
                           input.Variables);
  if (!Fields.Error.empty()) {
    Error = Fields.Error;
    return;
  }
  // Reached only once the fields are known; an early return here leaves Words and Matcher
  // default-built while Error is non-empty.
  if (!preprocess_.LoadPreprocessInfo(Run)) {
    Error = "The preprocessing routine cannot be run.";
    return;
  }
  // pre_ stays null when preprocessing is inactive, so CaseText reads the texts without it.
  if (preprocess_.PreprocessInfo.Active) pre_ = &preprocess_;

  // Words are read as the count reads them; lemmas leave the words of the
  // search's own exclusion list alone.
  lemmatization_ = PrepareTokenizer(Words, Run, input.Folders.programFolder, Matcher.ExclusionList, nullptr, ui);
  // Lemmatization is switched off in this search's own copy of the options only; the flag and the
  // download page go back through TextSearchChanges for the window to apply.
  if (lemmatization_.UncheckStemmingActive) {
    UrlToOpen = lemmatization_.UrlToOpen;
    Run.StemmingActive = false;
    UncheckStemmingActive = true;
  }

  // The run's dictionary is copied, not shared; clearing the overlap list and the matched-word
  // statistics starts the copy from an empty state without touching the run's.
  Matcher = state.Dictionary;
  Matcher.OverlapList.clear();
  Matcher.MatchedWords.ClearStats();
  // The matcher notes every word it matches; the search reads none of them,
  // so they are only appended (never kept in order).
  Matcher.MatchedWords.BeginCounting();
  Matcher.PrepareInclusionMatchLists();
  Matcher.PrepareExclusionMatchLists();
  // Attached after the match lists are rebuilt, so the matcher reads words through the search's
  // own tokenizer.
  Matcher.Words = &Words;
}

bool TextSearchSetup::CaseHasValidCrossValues(const XbaseRecord& record) {
  // Built once, from the record of the first call; later calls do not pass their record to it.
  if (!check_) check_.emplace(record, variables(), input_.CrossVariables, Run.IncludeMissing);
  return check_->CaseHasValidCrossValues();
}

bool TextSearchSetup::CaseIsCounted(const XbaseRecord& record) {
  // The weight is looked up only for a case with valid cross values; an empty optional excludes
  // the case.
  return CaseHasValidCrossValues(record) && CaseWeightOf(record, Fields, variables()).has_value();
}

std::string TextSearchSetup::CaseText(const XbaseRecord& record, size_t t) {
  return GetCaseText(record, Fields.Text[t], codeFilter_, pre_);
}

// Only the case of letters changes, so offsets found in the result stay valid in text.
std::string TextSearchSetup::WordText(const std::string& text) const {
  return Words.Options.UpperCaseWords ? Words.NormalizeCase(text) : text;
}

std::unique_ptr<TextSearchSetup> MakeTextSearchSetup(RunState& state, const AnalysisOptions& options,
                                                     const TextSearchInput& input, std::string& error,
                                                     TextSearchChanges& changes) {
  std::unique_ptr<TextSearchSetup> setup;
  // A throwing constructor leaves setup null and error set to the exception's message; a reported
  // Error still returns the set-up, with error set.
  try {
    setup = std::make_unique<TextSearchSetup>(state, options, input);
    error = setup->Error;
    changes.UncheckStemmingActive = setup->UncheckStemmingActive;
    changes.UrlToOpen = setup->UrlToOpen;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) ShowErrorBox(*state.Ui, error);
  return setup;
}

void TextSearchSetup::FreeLemmatizer() {
  // Resetting both holders drops the lemmatizer; Lemmas.On goes back to its default, false.
  Words.Lemmas = TokenizerLemmas{};
  lemmatization_ = TokenizerLemmatization{};
}

}  // namespace lexi
