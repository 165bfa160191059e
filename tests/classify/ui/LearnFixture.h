#pragma once
// The learning fixture of the classification dialog's tests (60 cases of
// three classes, 25 keywords in two text variables) as a count leaves it,
// with the crosstab by CLASS, and services that act from a pass's pump.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "analysis/GridSaving.h"
#include "classify/ClassificationDialogRules.h"
#include "engine/CaseRecords.h"
#include "engine/Probability.h"
#include "engine/WordLists.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::classification_dialog_test {

inline std::string KeywordName(int f) { return (f < 10 ? "k0" : "k") + std::to_string(f); }

// Scripted services that run `duringPass` once from the event pump of a
// pass, as a click arriving while the pass runs would.
struct PassServices : test::ScriptedUiServices {
  std::function<void()> duringPass;
  // Time runs on between pump points, so that every point pumps.
  Clock::time_point SteadyNow() override {
    Advance(std::chrono::milliseconds(500));
    return test::ScriptedUiServices::SteadyNow();
  }
  void PumpEvents() override {
    test::ScriptedUiServices::PumpEvents();
    if (duringPass) std::exchange(duringPass, nullptr)();
  }
};

// The learning fixture as a count leaves it, with the crosstab by CLASS.
struct LearnData {
  struct Case {
    uint32_t recno;
    std::string cls;
    int fold;
    std::set<int> features;
  };

  explicit LearnData(int valueKind) {
    std::vector<Case> cases;
    store = std::make_unique<CaseRecordStore>(CaseRecordStore::Layout{2, 1, OccurrenceUnit::SameCase}, false,
                                              folders.folders.tempFolder);
    for (const auto& row : test::ReadFixtureCsv("classify/learn_cases.csv")) {
      Case c{static_cast<uint32_t>(std::stoul(row[0])), row[1], std::stoi(row[3]), {}};
      store->BeginCase(c.recno, {CrossValue::Txt(c.cls)});
      if (row.size() > 4)
        for (const std::string& r : test::SplitFields(row[4], ';')) {
          const std::vector<std::string> f = test::SplitFields(r, ':');
          store->AddCount(KeywordName(std::stoi(f[0])), std::stoi(f[1]), 1, std::stod(f[2]));
          c.features.insert(std::stoi(f[0]));
        }
      store->EndCase(std::stod(row[2]));
      cases.push_back(std::move(c));
    }
    store->Finish();
    for (const auto& row : test::ReadFixtureCsv("classify/learn_features.csv")) {
      const int i = list.Add(row[0]);
      list.SetValue(i, 2, std::stod(row[1]));
    }
    caseCount = static_cast<int>(cases.size());
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.recno < b.recno; });
    for (const Case& c : cases) {
      folds.push_back(c.fold);
      classCases[c.cls] += 1;
      for (int f : c.features) occurrence[{f, c.cls}] += 1;
    }
    CrosstabInput in;
    in.Store = store.get();
    in.KeywordFreqList = &list;
    in.ProcessedWords = 1000;
    in.TextVariables = {"T1", "T2"};
    in.CrossVariables = {"CLASS"};
    in.Ui = &ui;
    in.Teststat = &teststat;
    choices.CrossWithIndex = 2;
    choices.ValueKind = valueKind;
    crosstab.BuildCrosstab(in, choices);
  }

  ClassificationSource Source() {
    ClassificationSource s;
    s.Store = store.get();
    s.KeywordFreqList = &list;
    s.Crosstab = &crosstab;
    s.Choices = choices;
    s.ClassVariable = "CLASS";
    s.ClassVariableIndex = 2;
    s.ValidCases = caseCount;
    s.MainUi = &ui;
    s.DataFileName = folders.root() / "DATA.DBF";
    s.TextVariables = {"T1", "T2"};
    s.Folders = folders.folders;
    return s;
  }

  test::TestFolders folders;
  PassServices ui;
  TSaveInfoDlg saveInfo{ui};
  std::unique_ptr<CaseRecordStore> store;
  FastStringList list;
  TeststatState teststat;
  CrosstabChoices choices;
  CrosstabState crosstab;
  int caseCount = 0;
  std::vector<int> folds;                               // by record number
  std::map<std::string, int> classCases;                // n_j
  std::map<std::pair<int, std::string>, int> occurrence;  // cases of a class holding a feature
};

}  // namespace lexi::classification_dialog_test
