#pragma once
// What a search over the case texts (the keyword-in-context search, the
// keyword retrieval) shares with the word count, so that it finds a word
// exactly where the count found it: the tokenizer set up from the same
// options, the same preprocessing and case text, the lemmatizer with its
// cache, the fields of the variables and the count's test of a valid case,
// and a matcher of its own over the lists of the last compile.
//
// The matcher is a copy of the run's compiled dictionary with its match
// lists rebuilt: its look-ups change its own look-up cache, overlap list
// and matched words, never those of the run (which the text editor and the
// later views read).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CaseText.h"
#include "engine/CompiledDictionary.h"
#include "engine/HostVariables.h"
#include "engine/Lemmatizer.h"
#include "engine/Preprocess.h"
#include "engine/RunState.h"
#include "engine/Tokenizer.h"
#include "engine/TokenizerSetup.h"
#include "engine/WordCount.h"
#include "platform/Folders.h"
#include "platform/RecordOrder.h"

namespace lexi {

// The data file and the variables a search reads.
struct TextSearchInput {
  XbaseTable* Table = nullptr;
  // The data file's cursor (DM->Table1Cursor()), in the active order.
  RecordCursor* Cursor = nullptr;
  std::vector<std::string> TextVariables;
  std::vector<std::string> CrossVariables;
  const VariableInfoList* Variables = nullptr;
  RunFolders Folders;
};

// Whether the per-case records of the last count can stand for the texts:
// the count kept them (crosstabs were not disabled), the dictionary has not
// been compiled since, and no recount is pending.
bool CaseRecordsCurrent(const RunState& state);

class TextSearchSetup {
 public:
  // Sets everything up; Error tells what failed (a variable that is not a
  // field, a preprocessing routine that cannot run). A lemmatizer that
  // cannot be loaded turns lemmatization off for the search
  // (UncheckStemmingActive, for the window to apply).
  TextSearchSetup(RunState& state, const AnalysisOptions& options, const TextSearchInput& input);

  // The options as the search uses them (lemmatization may be off).
  AnalysisOptions Run;
  Tokenizer Words;
  CompiledDictionary Matcher;
  CountFields Fields;
  bool UncheckStemmingActive = false;
  std::string UrlToOpen;
  std::string Error;

  bool CategorizationOn() const { return Run.SubstitutionActive; }
  bool ExclusionOn() const { return Run.ExclusionActive; }

  // The count's test of the current record: valid cross values and, with a
  // weighting variable, a weight (a case without one is excluded).
  bool CaseIsCounted(const XbaseRecord& record);
  // The cross-value part of that test alone.
  bool CaseHasValidCrossValues(const XbaseRecord& record);
  // The text of the t-th text variable (0-based) of the record, as the
  // count reads it.
  std::string CaseText(const XbaseRecord& record, size_t t);
  // The text as the tokenizer reads it (case-normalised unless the analysis
  // is case sensitive): same length, same positions.
  std::string WordText(const std::string& text) const;
  // Frees the lemmatizer (the end of the search).
  void FreeLemmatizer();

 private:
  const VariableInfoList& variables() const { return input_.Variables ? *input_.Variables : noVariables_; }
  const TextSearchInput& input_;
  VariableInfoList noVariables_;
  Preprocessor preprocess_;
  Preprocessor* pre_ = nullptr;
  CodeFilterOptions codeFilter_;
  TokenizerLemmatization lemmatization_;
  std::optional<CrossValueCheck> check_;
};

// The option changes a search returns for the window to apply.
struct TextSearchChanges {
  bool UncheckStemmingActive = false;  // the lemmatizer could not be loaded
  std::string UrlToOpen;               // the lemmatizer asked for a download page
};

// Makes the set-up of a search and copies its option changes to changes.
// When that throws or reports an error, the message is shown and returned
// in error.
std::unique_ptr<TextSearchSetup> MakeTextSearchSetup(RunState& state, const AnalysisOptions& options,
                                                     const TextSearchInput& input, std::string& error,
                                                     TextSearchChanges& changes);

}  // namespace lexi
