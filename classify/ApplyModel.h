#pragma once
// Applying a learned model to new texts: a typed or loaded document, a list
// of document files, or every case of the data file. Each text is read as
// the count reads a case (its tokenizer set-up, lemmatizer, dictionaries,
// rules), weighted by the learning pass's own routine and classified with
// the learned method, nothing left out.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classify/Learning.h"
#include "classify/TextKeywords.h"
#include "engine/CaseText.h"
#include "engine/Tokenizer.h"
#include "engine/TokenizerSetup.h"

namespace lexi {

class CompiledDictionary;
class FastStringList;
class Preprocessor;
class RecordCursor;
class UiServices;
class VariableInfoList;
struct AnalysisOptions;

// What the texts are read and weighted with: the last count's.
struct ApplySource {
  const CompiledDictionary* Dictionary = nullptr;
  const AnalysisOptions* Options = nullptr;
  std::filesystem::path ProgramFolder;  // its "Proof" folder has the lemmatizers
  const FastStringList* KeywordFreqList = nullptr;
  bool AllWordsAreKeywords = false;
  double ValidCases = 0;                // N
  Preprocessor* Preprocess = nullptr;   // the active preprocessing routine, if any
};

struct ClassificationSource;
// What the classification dialog's source gives for reading texts.
ApplySource ApplySourceOf(const ClassificationSource& source, Preprocessor* preprocess = nullptr);

// One classified text: the predicted class (empty: no prediction) and
// each class's Score or votes, in classifier order.
struct AppliedText {
  std::string Predicted;
  std::vector<double> PerClass;
};

// Made once per Classify command: the reader, the lemmatizer, the
// plain-word list and the feature index are prepared here, not per text.
class ModelApplier {
 public:
  ModelApplier(ClassificationLearner& learner, const ApplySource& source, UiServices& ui);
  ~ModelApplier();

  // Lemmatization was on but its language could not be loaded: it is off
  // for this command, and the main window unticks it.
  bool UncheckStemmingActive() const { return lemmas_.UncheckStemmingActive; }
  const std::vector<std::string>& Classes() const { return classes_; }

  // Letter case normalized as the count does, then the preprocessing
  // routine when asked for and active; counted, weighted, classified.
  AppliedText ClassifyTheText(std::string text, bool withPreprocessing);
  // The weighted vector of a text (already normalized and preprocessed).
  SparseFeatures TextVector(const std::string& text);

 private:
  ClassificationLearner& learner_;
  ApplySource source_;
  UiServices& ui_;
  AnalysisOptions options_;
  Tokenizer tok_;
  TokenizerLemmatization lemmas_;
  std::unique_ptr<TextKeywordCounter> counter_;
  WeightingContext context_;
  std::vector<std::string> classes_;
};

// The result grid's texts. Labels are the class variable's value labels.
using LabelOf = std::function<std::string(const std::string& classValue)>;
// Row 0: the first column's title, "Classification", the class labels and,
// for the data file, the class variable's name (lastTitle not empty).
std::vector<std::string> ApplyHeaderRow(const std::string& firstTitle, const std::vector<std::string>& classes,
                                        const LabelOf& label, const std::string& lastTitle = {});
// A result row: first, the predicted class's label, the Scores or votes
// with 2 decimals.
std::vector<std::string> ApplyResultRow(const std::string& first, const AppliedText& result, const LabelOf& label);

// "Current database": the cases of the data file in the cursor's order
// (its index and filter), each case's text variables joined by one space
// (the count numbers words, sentences and paragraphs on across them, and
// a space keeps the last word of one from running into the next),
// classified without the preprocessing routine, which GetCaseText applies.
struct DatabaseApplyInput {
  RecordCursor* Cursor = nullptr;               // the data file's, moved back where it was
  std::vector<std::string> TextVariables;
  std::string ClassVariable;
  CodeFilterOptions CodeFilter;
  Preprocessor* Preprocess = nullptr;           // the active routine, if any
  const VariableInfoList* Variables = nullptr;  // value labels
};
// The rows (record number, class label, scores, the actual class's label);
// progress per record, Stop seen between records. False when stopped: the
// rows are those of the records classified whole before the Stop.
bool ClassifyDatabase(ModelApplier& applier, const DatabaseApplyInput& input, UiServices& ui,
                      std::vector<std::vector<std::string>>& rows);

// The status of a run that Stop ended: "Stopped after N of M documents."
std::string StoppedStatus(size_t done, size_t total);

// The text of a case for classification: its text variables joined.
std::string JoinedCaseText(const std::vector<std::string>& texts);

}  // namespace lexi
