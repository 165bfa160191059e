#pragma once
// A clustering run's world for the tests of keyword and case runs: a record
// store filled case by case, the keyword list made from it (slot 1
// frequency, slot 2 cases), options and scripted services.
#include <chrono>
#include <algorithm>
#include <filesystem>
#include <map>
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

// The 6-case fixture of three items: A in cases 1-5, B in 1-3 and 6, C in 5.
inline void FillThreeItems(Fixture& fx) {
  fx.Case(1, {{"A", 1, 1}, {"B", 1, 1}});
  fx.Case(2, {{"A", 1, 1}, {"B", 1, 1}});
  fx.Case(3, {{"A", 1, 1}, {"B", 1, 1}});
  fx.Case(4, {{"A", 1, 1}});
  fx.Case(5, {{"A", 1, 1}, {"C", 1, 1}});
  fx.Case(6, {{"B", 1, 1}});
  fx.Finish();
}

// The fixture of per-case frequencies in two text variables, stored in an
// order other than by record number; record 20 has no keyword rows.
inline void FillFrequencies(Fixture& fx) {
  std::map<uint32_t, std::vector<FreqRec>> cases;
  for (const auto& f : test::ReadFixtureCsv("maps/case_frequencies.csv")) {
    auto& rows = cases[static_cast<uint32_t>(std::stoul(f[0]))];
    if (!f[2].empty()) rows.push_back({f[2], std::stoi(f[1]), 1, std::stod(f[3])});
  }
  std::vector<uint32_t> order;
  for (const auto& entry : cases) order.push_back(entry.first);
  std::rotate(order.begin(), order.begin() + 5, order.end());
  for (const uint32_t rec : order) fx.CaseWithFrequencies(rec, cases[rec], 50.0 + rec);
  fx.Finish();
}

// The cell lines of "CROSS.DAT" (after the count and the n names).
inline std::vector<std::string> CrossCellLines(const Fixture& fx) {
  std::vector<std::string> lines = SplitLines(fx.Cross());
  if (lines.empty()) return lines;
  const std::size_t n = static_cast<std::size_t>(std::stoul(lines[0]));
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), n + 1)));
  return lines;
}

}  // namespace lexi::cluster_fixture
