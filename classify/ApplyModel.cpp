/*
 * Applies a learned classifier to texts. The ModelApplier constructor prepares the tokenizer,
 * lemmatizer, keyword counter, weighting context and class list once. ClassifyTheText then
 * normalizes case, optionally preprocesses, counts keywords, weights them and asks the learner for
 * a prediction. ClassifyDatabase walks the data file's cursor, joins each record's text variables
 * and classifies them, building grid rows with ApplyResultRow. CursorPosition returns the cursor
 * to where it started.
 */
#include "classify/ApplyModel.h"

#include <optional>

#include "classify/ClassificationDialogRules.h"
#include "engine/AnalysisOptions.h"
#include "engine/CaseRecords.h"
#include "engine/CompiledDictionary.h"
#include "engine/EventPump.h"
#include "engine/HostVariables.h"
#include "engine/NumberFormat.h"
#include "engine/Preprocess.h"
#include "engine/UiServices.h"
#include "platform/DbfTable.h"
#include "platform/RecordOrder.h"
#include "platform/TextFile.h"

namespace lexi {

ApplySource ApplySourceOf(const ClassificationSource& src, Preprocessor* preprocess) {
  ApplySource a;
  a.Dictionary = src.Dictionary;
  a.Options = src.Options;
  a.ProgramFolder = src.Folders.programFolder;
  a.KeywordFreqList = src.KeywordFreqList;
  a.AllWordsAreKeywords = src.AllWordsAreKeywords;
  a.ValidCases = src.ValidCases;
  a.Preprocess = preprocess;
  return a;
}

ModelApplier::ModelApplier(ClassificationLearner& learner, const ApplySource& source, UiServices& ui)
    : learner_(learner), source_(source), ui_(ui), options_(*source.Options) {
  // PrepareTokenizer configures tok_, which is declared before lemmas_ and counter_, so it is
  // ready when they are built.
  lemmas_ = PrepareTokenizer(tok_, options_, source_.ProgramFolder, source_.Dictionary->ExclusionList, nullptr, ui_);
  counter_ = std::make_unique<TextKeywordCounter>(*source_.Dictionary, tok_, *source_.KeywordFreqList, options_,
                                                  source_.AllWordsAreKeywords);
  // The weighting context comes from the learner with the count's number of valid cases.
  context_ = learner_.LearnedContext(source_.ValidCases);
  classes_ = learner_.ClassifierClasses();
}

ModelApplier::~ModelApplier() = default;

SparseFeatures ModelApplier::TextVector(const std::string& text) {
  return TextDocumentVector(counter_->CountTextKeywords(text, &ui_), *source_.KeywordFreqList, context_);
}

AppliedText ModelApplier::ClassifyTheText(std::string text, bool withPreprocessing) {
  // Case is normalized before preprocessing, and both happen before counting.
  if (tok_.Options.UpperCaseWords) text = tok_.NormalizeCase(text);
  if (withPreprocessing && source_.Preprocess && source_.Preprocess->PreprocessInfo.Active)
    source_.Preprocess->PreprocessText(text);
  AppliedText out;
  const SparseFeatures document = TextVector(text);
  // ClassifyDocument fills PerClass and returns the predicted class.
  out.Predicted = learner_.ClassifyDocument(document, out.PerClass);
  return out;
}

std::vector<std::string> ApplyHeaderRow(const std::string& firstTitle, const std::vector<std::string>& classes,
                                        const LabelOf& label, const std::string& lastTitle) {
  std::vector<std::string> row{firstTitle, "Classification"};
  for (const std::string& c : classes) row.push_back(label(c));
  if (!lastTitle.empty()) row.push_back(lastTitle);
  return row;
}

std::vector<std::string> ApplyResultRow(const std::string& first, const AppliedText& result, const LabelOf& label) {
  // An empty prediction gives an empty cell rather than the label of an empty value.
  std::vector<std::string> row{first, result.Predicted.empty() ? std::string() : label(result.Predicted)};
  for (const double v : result.PerClass) row.push_back(FormatFixed(v, 2));
  return row;
}

std::string StoppedStatus(size_t done, size_t total) {
  return "Stopped after " + std::to_string(done) + " of " + std::to_string(total) + " documents.";
}

std::string JoinedCaseText(const std::vector<std::string>& texts) {
  std::string joined;
  // The separator goes only between texts, so {"a", "b"} gives "a b" and an empty last text leaves
  // a trailing space.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += texts[i];
  }
  return joined;
}

namespace apply_model_impl {

// Puts the cursor back on the record it was on when the walk began.
struct CursorPosition {
  RecordCursor& cursor;
  uint32_t recno;
  // recno 0 marks a cursor that was at end of file when the walk began.
  explicit CursorPosition(RecordCursor& c) : cursor(c), recno(c.Eof() ? 0 : c.RecNo()) {}
  ~CursorPosition() {
    try {
      // Goes to the first record when there was no position or GoTo fails; exceptions are dropped
      // because this runs in a destructor.
      if (recno == 0 || !cursor.GoTo(recno)) cursor.First();
    } catch (...) {
    }
  }
};

}  // namespace apply_model_impl

bool ClassifyDatabase(ModelApplier& applier, const DatabaseApplyInput& in, UiServices& ui,
                      std::vector<std::vector<std::string>>& rows) {
  RecordCursor& cursor = *in.Cursor;
  // keep restores the position on every exit, including stops and thrown FileError.
  const apply_model_impl::CursorPosition keep(cursor);
  const XbaseRecord* first = nullptr;
  std::vector<int> textFields;
  std::optional<int> classField;
  const LabelOf label = [&](const std::string& v) {
    return in.Variables ? in.Variables->ValueLabelText(v, in.ClassVariable) : v;
  };
  // total is at least 1, so the progress division never divides by zero on an empty order.
  const double total = static_cast<double>(std::max<size_t>(1, cursor.OrderCount()));
  EventPump pump(ui);
  double done = 0;
  std::vector<std::string> texts(in.TextVariables.size());
  for (bool at = cursor.First(); at; at = cursor.Next()) {
    const XbaseRecord& record = cursor.Record();
    // Field indices are resolved once from the first record. A missing text variable throws, while
    // a missing class variable only leaves the last cell empty.
    if (!first) {
      first = &record;
      for (const std::string& name : in.TextVariables) {
        const std::optional<int> f = record.FieldIndex(name);
        if (!f) throw FileError("The data file has no text variable " + name + ".");
        textFields.push_back(*f);
      }
      classField = record.FieldIndex(in.ClassVariable);
    }
    for (size_t t = 0; t < textFields.size(); ++t)
      texts[t] = GetCaseText(record, textFields[t], in.CodeFilter, in.Preprocess);
    const AppliedText result = applier.ClassifyTheText(JoinedCaseText(texts), false);
    // Stop pressed while this case was read (a preprocessing program lets
    // events run) may have cut its text short: its prediction is not kept.
    if (ui.StopRequested()) return false;
    std::vector<std::string> row = ApplyResultRow(std::to_string(record.RecNo()), result, label);
    row.push_back(classField ? label(CrossValue::FromXValue(record.FieldValue(*classField)).Text()) : std::string());
    rows.push_back(std::move(row));
    done += 1;
    // A stop seen by the pump returns false without clearing progress; only a full walk resets it.
    if (pump.Point([&] { ui.ShowProgress(100.0 * done / total); })) return false;
  }
  ui.ShowProgress(0);
  return true;
}

}  // namespace lexi
