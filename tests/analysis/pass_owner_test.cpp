// One owner of "a pass is running" and of the Stop flag: every pass leaves
// nothing set behind it, however it ends, and a pass started from another
// one's event pump is refused with a message.
#include "engine/PassOwner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "analysis/KeywordRetrieval.h"
#include "analysis/KwicSearch.h"
#include "analysis/PhraseFinder.h"
#include "engine/UiHelpers.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace {

using test::SearchFixture;
using test::SearchRecord;

std::vector<SearchRecord> Records() {
  std::vector<SearchRecord> r;
  for (int i = 0; i < 120; ++i)
    r.push_back({"The cat and the dog saw snow. A kitten, a lion and the ice age came.", "note",
                 i % 2 ? "1" : "2"});
  return r;
}

// Each pass run once over the fixture's counted state; true when it ran
// to its end (not stopped, not refused).
struct PassCase {
  const char* name;
  std::function<bool(SearchFixture&)> run;
};

bool RunCount(SearchFixture& fx) {
  const WordCountResult r = fx.Count();
  return r.Ran && !r.Stopped && !r.Refused;
}

bool RunCrosstab(SearchFixture& fx) {
  CrosstabState crosstab;
  CrosstabInput in;
  in.Store = fx.State->CaseRecords.get();
  in.KeywordFreqList = &fx.State->KeywordFreqList;
  in.ProcessedWords = fx.State->ProcessedWords;
  in.TextVariables = {"TEXT"};
  in.CrossVariables = {"GROUP"};
  in.Ui = &fx.Ui;
  CrosstabChoices ch;
  ch.CrossWithIndex = 2;
  crosstab.BuildCrosstab(in, ch);
  return crosstab.CrosstabReady;
}

bool RunKwic(SearchFixture& fx) {
  KwicState kwic;
  KwicInput in;
  static_cast<TextSearchInput&>(in) = fx.Input();
  in.KWICWord = "ANIMALS";
  const KwicResult r = RunKwicSearch(kwic, *fx.State, fx.Options, in, true);
  return r.Error.empty() && !r.Stopped && !r.Rows.empty();
}

bool RunPhrases(SearchFixture& fx) {
  const PhraseRunResult r = FindPhrasesBtnClick(*fx.State, fx.Options, fx.Input());
  return r.Error.empty() && !r.Stopped;
}

bool RunRetrieval(SearchFixture& fx) {
  RetrievalRequest request;
  request.KeywordList = {"ANIMALS"};
  const RetrievalResult r = RetrieveKeywords(*fx.State, fx.Options, fx.Input(), request);
  return r.Error.empty() && !r.Stopped;
}

const std::vector<PassCase>& Passes() {
  static const std::vector<PassCase> passes = {{"count", RunCount},     {"crosstab", RunCrosstab},
                                               {"kwic", RunKwic},       {"phrases", RunPhrases},
                                               {"retrieval", RunRetrieval}};
  return passes;
}

// Stop each pass, then start it again and then every other pass: all run
// to their end, and nothing of the stopped pass is left set.
TEST(PassOwner, StoppedPassLeavesNothingSetAndTheNextPassesRun) {
  for (const PassCase& stopped : Passes()) {
    SCOPED_TRACE(stopped.name);
    SearchFixture fx(Records());
    // Every pump point of the passes pumps.
    fx.Ui.fakeClockStep = std::chrono::seconds(1);
    ASSERT_TRUE(RunCount(fx));
    fx.Ui.stopAfterCalls = fx.Ui.processEventsCalls + static_cast<int>(fx.Ui.progress.size()) + 1;
    EXPECT_FALSE(stopped.run(fx)) << "the pass was not stopped";
    EXPECT_FALSE(fx.Ui.StopRequested());
    EXPECT_FALSE(fx.Ui.Passes().Running());
    fx.Ui.stopAfterCalls = 0;
    EXPECT_TRUE(stopped.run(fx)) << "the stopped pass does not run again";
    for (const PassCase& next : Passes()) EXPECT_TRUE(next.run(fx)) << "then " << next.name;
    EXPECT_FALSE(fx.Ui.Saw(" is running."));
  }
}

// A pass started by a click while another pass lets events run (the
// suggestion run, a count) is refused with a message; the running pass
// goes on to its end, and what the refused one would reset is left alone.
TEST(PassOwner, PassStartedFromAnotherPassesPumpIsRefused) {
  for (const PassCase& inner : Passes()) {
    SCOPED_TRACE(inner.name);
    SearchFixture fx(Records());
    ASSERT_TRUE(RunCount(fx));
    const int words = fx.State->WordFreqList.Count();
    bool innerRan = true;
    bool tried = false;
    {
      const PassRun outer(fx.Ui, kSuggestPass);
      ASSERT_TRUE(outer.Started());
      fx.Ui.onProcessEvents = [&] {
        if (tried) return;
        tried = true;
        innerRan = inner.run(fx);
      };
      fx.Ui.ProcessEvents();
      fx.Ui.onProcessEvents = nullptr;
      EXPECT_TRUE(fx.Ui.Passes().Running());
      EXPECT_EQ(fx.Ui.Passes().RunningPass(), kSuggestPass);
    }
    EXPECT_FALSE(innerRan);
    EXPECT_TRUE(fx.Ui.Saw(PassRefusedMessage(std::string(kSuggestPass))));
    EXPECT_EQ(fx.State->WordFreqList.Count(), words);
    EXPECT_FALSE(fx.Ui.Passes().Running());
    // Once the running pass has ended, the same pass runs.
    EXPECT_TRUE(inner.run(fx));
  }
}

// A pass that the running pass starts itself (not from its pump) is one of
// its steps: it runs, and leaves the Stop flag to the running pass, so a
// Stop pressed before the step still stops the step.
TEST(PassOwner, StepOfTheRunningPassJoinsItAndKeepsItsStop) {
  test::ScriptedUiServices ui;
  {
    const PassRun outer(ui, kReplacementPass);
    ui.SetStopRequested(true);
    {
      const PassRun step(ui, kReplacementPass);
      EXPECT_TRUE(step.Started());
      EXPECT_FALSE(step.Outermost());
    }
    EXPECT_TRUE(ui.StopRequested());
  }
  EXPECT_FALSE(ui.StopRequested());
  EXPECT_TRUE(ui.Passes().LastPassStopped());
  EXPECT_TRUE(ui.shown.empty());
}

// An exception out of a pass still clears the running state and the flag.
TEST(PassOwner, ExceptionClearsTheRunningState) {
  test::ScriptedUiServices ui;
  try {
    const PassRun pass(ui, kWordCountPass);
    ui.SetStopRequested(true);
    throw std::runtime_error("read failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(ui.Passes().Running());
  EXPECT_FALSE(ui.StopRequested());
  const PassRun next(ui, kWordCountPass);
  EXPECT_TRUE(next.Started());
}

}  // namespace
}  // namespace lexi
