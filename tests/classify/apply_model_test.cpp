// Applying a learned model to texts: a training case's own text, joined
// from its text variables and read as the page reads it, gives the vector
// the learning pass built for the case, and the same class.
#include "classify/ApplyModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/CaseRecords.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace apply_model_test {

// A rule of paragraph scope (a CAT and a WEATHER word within 3 words of
// one paragraph) and a phrase; entry weights of 1.
const std::string kDictionary =
    std::string(test::kSearchDictionary) +
    "\t@R1 [CAT\xA0NEAR\xA0#WEATHER\xA0/P\xA0" "3] (1)\n";

// The first text of several cases ends without a line break, so the
// rule's paragraph runs on into the second text variable.
const std::vector<test::SearchRecord> kRecords = {
    {"the lion and the cat", "snow fell on the dog", "1"},
    {"A kitten. The dog ran\r\nto the dog and a cat", "frosty snow, more snow", "1"},
    {"lion lion dog", "a cat", "1"},
    {"snow and frost", "ice age in the snow", "2"},
    {"frosty snow snow", "the cat slept", "2"},
    {"ice age", "", "2"},
    {"nothing here at all", "still nothing", "2"},
    {"a cat saw snow", "and a dog", "1"},
};

class ApplyModel : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.BothTextVariables = true;
    fixture.Options.ForceInclude = true;  // plain words are features too
    ASSERT_TRUE(fixture.Count().Error.empty());
    RunState& state = *fixture.State;
    const int features = state.KeywordFreqList.Count();
    for (int f = 0; f < features; ++f) weights.push_back(0.25 + 0.1 * f);
    input.Store = state.CaseRecords.get();
    input.KeywordFreqList = &state.KeywordFreqList;
    input.ClassVariable = 0;
    input.ValidCases = static_cast<double>(state.ValidCaseCount);
    input.FeatureWeights = weights;
    input.Selected.assign(static_cast<size_t>(features), true);
    source.Dictionary = &state.Dictionary;
    source.Options = &fixture.Options;
    source.ProgramFolder = fixture.Folders.folders.programFolder;
    source.KeywordFreqList = &state.KeywordFreqList;
    source.AllWordsAreKeywords = state.AllWordsAreKeywords;
    source.ValidCases = input.ValidCases;
  }

  // Learns with the method and the weighting; the case's texts are the
  // records in order (the count's cases, every record valid).
  void Learn(ClassificationLearner& learner, int method, int kind, int weighting) {
    learner.ChangeSettings({method, 3, kind, weighting, 0});
    ASSERT_TRUE(learner.LearnProcess(input));
    learner.TestModel(input);
  }

  test::SearchFixture fixture{kRecords, kDictionary};
  std::vector<double> weights;
  LearnInput input;
  ApplySource source;
};

TEST_F(ApplyModel, ATrainingCasesTextGivesItsLearnedVectorAndClass) {
  ASSERT_EQ(fixture.State->ValidCaseCount, kRecords.size());
  // The rule fired across the join for the first case (CAT ... SNOW).
  int checked = 0;
  for (int kind = 0; kind < 4; ++kind) {
    for (int weighting = 0; weighting < 4; ++weighting) {
      ClassificationLearner knn, nb;
      Learn(knn, 1, kind, weighting);
      Learn(nb, 0, kind, weighting);
      ModelApplier applyKnn(knn, source, fixture.Ui);
      ModelApplier applyNb(nb, source, fixture.Ui);
      ASSERT_EQ(knn.Knn().DocumentCount(), static_cast<int>(kRecords.size()));
      for (int d = 0; d < knn.Knn().DocumentCount(); ++d) {
        const size_t record = std::stoul(knn.Knn().Document(d).DocNumber) - 1;
        const std::string text = JoinedCaseText({kRecords[record].text, kRecords[record].note});
        SparseFeatures learned = knn.Knn().DocumentFeatures(d);
        SparseFeatures applied;
        for (const auto& [f, v] : applyKnn.TextVector(text))
          if (v > 0) applied.emplace_back(f, v);
        ASSERT_EQ(applied.size(), learned.size()) << "kind " << kind << " weighting " << weighting << " case " << d;
        for (size_t i = 0; i < learned.size(); ++i) {
          EXPECT_EQ(applied[i].first, learned[i].first);
          EXPECT_NEAR(applied[i].second, learned[i].second, 1e-12 * std::max(1.0, std::abs(learned[i].second)))
              << "kind " << kind << " weighting " << weighting << " case " << d << " feature " << learned[i].first;
        }
        std::vector<double> perClass;
        EXPECT_EQ(applyKnn.ClassifyTheText(text, false).Predicted, knn.ClassifyDocument(learned, perClass));
        EXPECT_EQ(applyNb.ClassifyTheText(text, false).Predicted, nb.ClassifyDocument(learned, perClass));
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 16 * static_cast<int>(kRecords.size()));
}

// The rule's paragraph spans the join only because the texts are joined
// by a space: a line break would start a new paragraph.
TEST_F(ApplyModel, TheRuleSpansTheJoinAsInTheCount) {
  ClassificationLearner nb;
  Learn(nb, 0, 1, 0);
  ModelApplier applier(nb, source, fixture.Ui);
  const FastStringList& features = *source.KeywordFreqList;
  const int weather = features.IndexOf("WEATHER");
  ASSERT_GE(weather, 0);
  auto weatherValue = [&](const std::string& text) {
    for (const auto& [f, v] : applier.TextVector(text))
      if (f == weather) return v;
    return 0.0;
  };
  // SNOW alone against SNOW and the rule: FastLn(1 + 1) against FastLn(2 + 1).
  const double joined = weatherValue(JoinedCaseText({"the lion and the cat", "snow fell on the dog"}));
  EXPECT_EQ(joined, weatherValue("the lion and the cat snow fell on the dog"));
  EXPECT_GT(joined, weatherValue("the lion and the cat\r\nsnow fell on the dog"));
  // The count saw the rule in the first case as well: WEATHER's total
  // there is SNOW plus the rule.
  const CaseRecordStore& store = *input.Store;
  double counted = 0;
  store.ForEachCase(
      [&](uint32_t ci, std::span<const KeywordRow> rows) {
        if (store.RecordNumber(ci) == 1)
          for (const KeywordRow& row : rows)
            if (store.KeywordText(row.keyword) == "WEATHER") counted += row.frequency;
        return true;
      },
      CaseRecordStore::CaseOrder::RecordNumber);
  EXPECT_EQ(counted, 2);
}

// Without a keyword every value is 0: naive Bayes predicts the class with
// the larger prior, k-nearest-neighbours nothing.
TEST_F(ApplyModel, ATextWithoutKeywordsGivesThePriorOrNothing) {
  ClassificationLearner knn, nb;
  Learn(knn, 1, 1, 0);
  Learn(nb, 0, 1, 0);
  ModelApplier applyKnn(knn, source, fixture.Ui);
  ModelApplier applyNb(nb, source, fixture.Ui);
  const std::string text = "zzz qqq www";
  EXPECT_TRUE(applyNb.TextVector(text).empty());
  // With one case of class 1 and two of class 2, the prior decides.
  const AppliedText b = applyNb.ClassifyTheText(text, true);
  EXPECT_EQ(b.PerClass.size(), 2u);
  const AppliedText k = applyKnn.ClassifyTheText(text, true);
  EXPECT_EQ(k.Predicted, "");
  EXPECT_EQ(k.PerClass, (std::vector<double>{0, 0}));
  const LabelOf label = [&](const std::string& v) { return fixture.Variables.ValueLabelText(v, "GROUP"); };
  EXPECT_EQ(ApplyResultRow("Open document", k, label), (std::vector<std::string>{"Open document", "", "0.00", "0.00"}));
  EXPECT_EQ(ApplyHeaderRow("Record", applyKnn.Classes(), label, "GROUP"),
            (std::vector<std::string>{"Record", "Classification", "One", "Two", "GROUP"}));

  test::SearchFixture skewed{{{"cat", "", "1"}, {"snow", "", "2"}, {"frost", "", "2"}}, kDictionary};
  ASSERT_TRUE(skewed.Count().Error.empty());
  LearnInput in = input;
  in.Store = skewed.State->CaseRecords.get();
  in.KeywordFreqList = &skewed.State->KeywordFreqList;
  in.ValidCases = 3;
  in.FeatureWeights.assign(static_cast<size_t>(skewed.State->KeywordFreqList.Count()), 1.0);
  in.Selected.assign(static_cast<size_t>(skewed.State->KeywordFreqList.Count()), true);
  ClassificationLearner prior;
  prior.ChangeSettings({0, 3, 1, 0, 0});
  ASSERT_TRUE(prior.LearnProcess(in));
  ApplySource src = source;
  src.Dictionary = &skewed.State->Dictionary;
  src.KeywordFreqList = &skewed.State->KeywordFreqList;
  src.ValidCases = 3;
  ModelApplier applyPrior(prior, src, skewed.Ui);
  EXPECT_EQ(applyPrior.ClassifyTheText(text, true).Predicted, "2");
}

// "Current database": every record in the cursor's order and filter, its
// texts joined, classified as the learned vectors are, with the actual
// class's label last; the cursor goes back where it was.
TEST_F(ApplyModel, TheDatabaseRowsFollowTheOrderAndFilter) {
  ClassificationLearner nb;
  Learn(nb, 0, 2, 1);
  ModelApplier applier(nb, source, fixture.Ui);
  RecordCursor& cursor = *fixture.Cursor;
  cursor.SetFilter("GROUP = 2");
  cursor.SetOrder(std::make_shared<const RecordOrder>(RecordOrder::Build(*fixture.Table, "DESC", "-RECNO()", "")));
  ASSERT_TRUE(cursor.GoTo(6));
  DatabaseApplyInput in;
  in.Cursor = &cursor;
  in.TextVariables = {"TEXT", "NOTE"};
  in.ClassVariable = "GROUP";
  in.Variables = &fixture.Variables;
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(ClassifyDatabase(applier, in, fixture.Ui, rows));
  EXPECT_EQ(cursor.RecNo(), 6u);
  std::vector<std::string> records;
  for (const auto& row : rows) records.push_back(row.front());
  EXPECT_EQ(records, (std::vector<std::string>{"7", "6", "5", "4"}));
  const LabelOf label = [&](const std::string& v) { return fixture.Variables.ValueLabelText(v, "GROUP"); };
  for (const auto& row : rows) {
    const test::SearchRecord& r = kRecords[std::stoul(row[0]) - 1];
    std::vector<std::string> expected =
        ApplyResultRow(row[0], applier.ClassifyTheText(JoinedCaseText({r.text, r.note}), false), label);
    expected.push_back("Two");
    EXPECT_EQ(row, expected);
  }
  // Without variable descriptions a class shows as its value.
  in.Variables = nullptr;
  rows.clear();
  ASSERT_TRUE(ClassifyDatabase(applier, in, fixture.Ui, rows));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.front().back(), "2");
  in.Variables = &fixture.Variables;
  rows.clear();
  ASSERT_TRUE(ClassifyDatabase(applier, in, fixture.Ui, rows));
  const std::vector<std::vector<std::string>> whole = rows;
  // Stop ends the walk between records: those classified before it keep
  // their rows, as a whole walk gives them.
  fixture.Ui.fakeClockStep = std::chrono::seconds(1);  // every record pumps
  fixture.Ui.onProcessEvents = [&] { fixture.Ui.SetStopRequested(true); };
  rows.clear();
  EXPECT_FALSE(ClassifyDatabase(applier, in, fixture.Ui, rows));
  fixture.Ui.onProcessEvents = nullptr;
  EXPECT_EQ(rows, std::vector<std::vector<std::string>>(whole.begin(), whole.begin() + 1));
  // A record read with Stop already pressed would be counted as holding
  // nothing: it gets no row.
  fixture.Ui.SetStopRequested(true);
  rows.clear();
  EXPECT_FALSE(ClassifyDatabase(applier, in, fixture.Ui, rows));
  EXPECT_TRUE(rows.empty());
}

}  // namespace apply_model_test
}  // namespace lexi
