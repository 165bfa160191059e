#pragma once
// A clustering run's world for the tests of keyword and case runs: a record
// store filled case by case, the keyword list made from it (slot 1
// frequency, slot 2 cases), options and scripted services.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/RunState.h"
#include "maps/CaseClusters.h"
#include "maps/KeywordClusters.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::cluster_fixture {

// A clock that moves one second at each reading: every pump point pumps.
class SteppingUi : public test::ScriptedUiServices {
 public:
  Clock::time_point SteadyNow() override {
    fakeSteadyNow += std::chrono::seconds(1);
    return fakeSteadyNow;
  }
};

// One keyword record: keyword, text variable, unit number.
using Rec = std::tuple<std::string, int, uint32_t>;
// One keyword record with its frequency.
struct FreqRec {
  std::string word;
  int textVar = 1;
  uint32_t unit = 1;
  double frequency = 1;
};

struct Fixture {
  explicit Fixture(OccurrenceUnit unit, int textVars = 1, bool disk = false) : state(ui) {
    state.CaseRecords = std::make_unique<CaseRecordStore>(CaseRecordStore::Layout{textVars, 0, unit}, disk,
                                                          folders.folders.tempFolder);
    options.OccIndicator = static_cast<int>(unit);
  }

  // A case whose records each count 1; its word total is 10 more.
  void Case(uint32_t recNo, const std::vector<Rec>& recs) {
    std::vector<FreqRec> rows;
    for (const auto& [word, textVar, unit] : recs) rows.push_back({word, textVar, unit, 1});
    CaseWithFrequencies(recNo, rows, static_cast<double>(recs.size()) + 10);
  }
  void CaseWithFrequencies(uint32_t recNo, const std::vector<FreqRec>& rows, double wordTotal) {
    CaseRecordStore& store = *state.CaseRecords;
    store.BeginCase(recNo, {});
    for (const FreqRec& r : rows) store.AddCount(r.word, r.textVar, r.unit, r.frequency);
    store.EndCase(wordTotal);
  }

  // The end of the count: the keyword list and the number of valid cases.
  void Finish() {
    CaseRecordStore& store = *state.CaseRecords;
    store.Finish();
    for (uint32_t id = 0; id < store.KeywordCount(); ++id) {
      const std::string& w = store.KeywordText(id);
      const int i = state.KeywordFreqList.Add(w);
      state.KeywordFreqList.SetValue(i, 1, store.GetWordTotal(w, 0));
      state.KeywordFreqList.SetValue(i, 2, static_cast<double>(store.CasesWithKeyword(id).size()));
    }
    state.ValidCaseCount = store.CaseCount();
  }

  KeywordClusterInput Input(int coefficientItem, int variant) {
    options.Coefficient = coefficientItem;
    KeywordClusterInput in;
    in.State = &state;
    in.Options = &options;
    in.ClusterVariant = variant;
    in.TempFolder = folders.folders.tempFolder;
    in.Teststat = &teststat;
    in.Ui = activeUi ? activeUi : &ui;
    return in;
  }

  KeywordClusterResult Run(int coefficientItem = 0, int variant = 1, bool secondOrder = false) {
    KeywordClusterInput in = Input(coefficientItem, variant);
    in.SecondOrder = secondOrder;
    return ComputeKeywordClusters(in);
  }

  // A case run, the cases named by labelVariable when it is not empty.
  KeywordClusterResult RunCases(const std::string& labelVariable = {}, XbaseTable* table = nullptr,
                                const VariableInfoList* variables = nullptr) {
    CaseClusterInput in;
    in.Run = Input(options.Coefficient, 1);
    in.LabelVariable = labelVariable;
    in.Table1 = table;
    in.Variables = variables;
    return ComputeCaseClusters(in);
  }

  std::filesystem::path File(std::string_view name) const { return folders.folders.tempFolder / name; }
  std::string Cross() const { return test::ReadBytes(File(kCrossFileName)); }
  std::string Map() const { return test::ReadBytes(File(kMapFileName)); }

  test::TestFolders folders;
  test::ScriptedUiServices ui;
  UiServices* activeUi = nullptr;
  RunState state;
  AnalysisOptions options;
  TeststatState teststat;
};

// The cell lines of "CROSS.DAT" (after the count and the n names).
inline std::vector<std::string> CrossCellLines(const Fixture& fx) {
  std::vector<std::string> lines = SplitLines(fx.Cross());
  if (lines.empty()) return lines;
  const std::size_t n = static_cast<std::size_t>(std::stoul(lines[0]));
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), n + 1)));
  return lines;
}

}  // namespace lexi::cluster_fixture
