// The test of a learned model on external data: every record of another
// dBASE table is one document, read and weighted as a case of the count.
#include <algorithm>
#include <cstdio>

#include "classify/Learning.h"
#include "classify/TextKeywords.h"
#include "engine/AnalysisOptions.h"
#include "engine/CaseRecords.h"
#include "engine/CaseText.h"
#include "engine/CompiledDictionary.h"
#include "engine/EventPump.h"
#include "engine/NumberFormat.h"
#include "engine/Preprocess.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"
#include "platform/DbfTable.h"
#include "platform/RecordOrder.h"
#include "platform/TextFile.h"

namespace lexi {

// Each class's score is preceded by a tab. With Method 0 a score shows scoreDecimals decimals, and
// otherwise it is cut to an int. For example, two classes with 8 decimals give
// "\t0.25000000\t0.75000000".
std::string ClassificationLearner::ClassifyPlain(const SparseFeatures& document, int scoreDecimals,
                                                 std::string& scores) {
  std::vector<double> perClass;
  const std::string predicted = ClassifyDocument(document, perClass);
  scores.clear();
  for (const double v : perClass)
    scores += "\t" + (learned_.Method == 0 ? FormatFixed(v, scoreDecimals) : std::to_string(static_cast<int>(v)));
  return predicted;
}

// Classifies every record of the external table in the cursor's order and tallies each prediction
// against the record's own class. Returns false when StopFlag ended the pass early.
bool ClassificationLearner::TestExternalFile(const LearnInput& input, TestResult& result) {
  const ExternalTestSource& source = *input.External;
  const std::string name = source.Table.filename().string();
  std::unique_ptr<DbfTable> table;
  try {
    table = DbfTable::Open(source.Table);
  } catch (const std::exception& e) {
    throw FileError("The test data file " + source.Table.string() + " cannot be opened: " + e.what());
  }
  const std::optional<int> textField = table->FieldIndex(source.TextField);
  const std::optional<int> classField = table->FieldIndex(source.ClassField);
  // Both fields are checked before any record is read, so a missing field fails at once and is
  // named.
  for (const auto& [field, index] : {std::pair{&source.TextField, textField}, std::pair{&source.ClassField, classField}})
    if (!index) throw FileError("The test data file " + name + " has no field " + *field + ".");

  // The reader of the count, lemmatizer included, once for the whole pass.
  AnalysisOptions options = *source.Options;
  Tokenizer tok;
  UiServices* ui = input.Ui;
  SilentUiServices quiet;
  // PrepareTokenizer needs a UiServices, so without a UI its messages go to quiet.
  const TokenizerLemmatization lemmas = PrepareTokenizer(tok, options, source.ProgramFolder,
                                                         source.Dictionary->ExclusionList, nullptr, ui ? *ui : quiet);
  // The lemmatizer's setting is copied into the shared UncheckStemmingActive, which other code
  // reads during the count.
  UncheckStemmingActive = lemmas.UncheckStemmingActive;
  TextKeywordCounter counter(*source.Dictionary, tok, *input.KeywordFreqList, options, source.AllWordsAreKeywords);
  const WeightingContext context = ContextFor(input);
  const StringList& features = *input.KeywordFreqList;
  Preprocessor* pre = source.Preprocess && source.Preprocess->PreprocessInfo.Active ? source.Preprocess : nullptr;

  RecordCursor cursor(*table);
  // The count is at least 1, so the progress division never divides by zero for an empty table.
  const double records = static_cast<double>(std::max<size_t>(1, cursor.OrderCount()));
  std::optional<EventPump> pump;
  if (ui) pump.emplace(*ui);
  double done = 0;
  // StopFlag is checked before each record, so a stop leaves result holding the records tallied so
  // far.
  for (bool at = cursor.First(); at && !StopFlag; at = cursor.Next()) {
    const XbaseRecord& record = cursor.Record();
    std::string text, actual;
    try {
      text = GetCaseText(record, *textField, CodeFilterOptions{}, nullptr);
      actual = ClassTextOf(CrossValue::FromXValue(record.FieldValue(*classField)).Text());
    } catch (const std::exception& e) {
      throw FileError("Record " + std::to_string(record.RecNo()) + " of the test data file " + name +
                      " cannot be read: " + e.what());
    }
    // The text is prepared in the same order as for the learned count: its case is normalised when
    // the options ask for it, then it is preprocessed, and only then are its keywords counted.
    if (tok.Options.UpperCaseWords) text = tok.NormalizeCase(text);
    if (pre) pre->PreprocessText(text);
    const SparseFeatures document = TextDocumentVector(counter.CountTextKeywords(text, ui), features, context);
    std::string scores;
    const std::string predicted = ClassifyPlain(document, 8, scores);
    // The record number becomes the document's name in the error list, and ErrorRecordText later
    // parses it back.
    TallyPrediction(result, actual, predicted, std::to_string(record.RecNo()), scores, true);
    done += 1;
    if (pump) pump->Point([&] { ui->ShowProgress(100.0 * done / records); });
  }
  return !StopFlag;
}

}  // namespace lexi
