/*
 * Drives PageFlow, which decides what a page change, a Recount click or an ending request does,
 * through a fixture whose Window callbacks append names to log, so each test can check the exact
 * order of calls. The count is a lambda handed to PageFlow: it logs "count", runs the optional
 * duringCount hook, then clears RecountNeeded and sets LastCountStatus. The tests show that the
 * notebook is disabled around a count, that a count runs only when RecountNeeded is set, and that
 * endings, re-entry and counts are held back while a count or another window's work is running.
 */
#include "mainwin/PageFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace {

// A window that records what the flow asked of it.
struct FlowFixture : ::testing::Test {
  // The scripted services collect the messages and status texts the flow shows, for the tests to
  // inspect.
  test::ScriptedUiServices ui;
  RunState state{ui};
  std::vector<std::string> log;
  // Defer stores callbacks here instead of running them, so a test chooses when a deferred ending
  // runs.
  std::vector<std::function<void()>> deferred;
  bool crosstabDisabled = false;
  // These are the answers returned to the flow's CrosstabDisabled and CrosstabReady queries.
  bool crosstabReady = false;
  // Runs inside the count; tests use it to play user actions or to throw.
  std::function<void()> duringCount;

  PageFlow MakeFlow() {
    PageFlow::Window w;
    w.SetNotebookEnabled = [this](bool on) { log.push_back(on ? "enable" : "disable"); };
    w.ShowPage = [this](int page) { log.push_back("page " + std::to_string(page)); };
    w.CrosstabDisabled = [this] { return crosstabDisabled; };
    w.CrosstabReady = [this] { return crosstabReady; };
    w.BuildCrosstab = [this] { log.push_back("crosstab"); };
    w.PrepareCrosstabPage = [this] { log.push_back("prepare"); };
    w.AdjustCrosstabSortItems = [this] { log.push_back("sort items"); };
    w.SortTableListChange = [this] { log.push_back("sorted crosstab"); };
    w.RefreshDictionaryViewer = [this] { log.push_back("viewer"); };
    w.RefreshKwicList = [this] { log.push_back("kwic list"); };
    w.ShowAnalysisPage = [this] { log.push_back("analysis"); };
    w.Defer = [this](std::function<void()> f) { deferred.push_back(std::move(f)); };
    w.Close = [this] { log.push_back("close"); };
    w.Cancel = [this] { log.push_back("cancel"); };
    return PageFlow(state, w, [this] {
      log.push_back("count");
      if (duringCount) duringCount();
      // Clearing RecountNeeded here is what makes a second visit to the page skip the count.
      state.RecountNeeded = false;
      state.LastCountStatus = "Shown: 1";
    });
  }
};

TEST_F(FlowFixture, FrequenciesCountsOnlyWhenNeeded) {
  PageFlow flow = MakeFlow();
  state.RecountNeeded = true;
  flow.PageChanged(kFrequenciesPage);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "count", "enable"}));
  log.clear();
  ui.statusTexts.clear();
  // With RecountNeeded cleared, the flow only restates the last count's status text and leaves the
  // notebook alone.
  flow.PageChanged(kFrequenciesPage);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Shown: 1"}));
  EXPECT_EQ(flow.CountsRun(), 1);
}

TEST_F(FlowFixture, KeyWordInContextPageCountsThenRefreshesItsList) {
  PageFlow flow = MakeFlow();
  state.RecountNeeded = true;
  // The KWIC page refreshes its list after every visit and counts first only when a count is
  // needed; the notebook is disabled and enabled around it in both cases.
  flow.PageChanged(kKwicPage);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "count", "enable", "kwic list"}));
  log.clear();
  flow.PageChanged(kKwicPage);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "enable", "kwic list"}));
}

TEST_F(FlowFixture, RecountActsOnFrequenciesAndCrosstabOnly) {
  PageFlow flow = MakeFlow();
  // Recount on any other page does nothing, and on the crosstab page the count is followed by a
  // re-sort of the table.
  for (int page : {kDictionariesPage, kOptionsPage, kKwicPage, kFeatureExtractionPage}) flow.RecountClicked(page);
  EXPECT_TRUE(log.empty());
  flow.RecountClicked(kFrequenciesPage);
  flow.RecountClicked(kCrosstabPage);
  EXPECT_EQ(log, (std::vector<std::string>{"count", "count", "sorted crosstab"}));
}

TEST_F(FlowFixture, CrosstabPage) {
  PageFlow flow = MakeFlow();
  crosstabDisabled = true;
  // A disabled crosstab sends the user back to page 0 with an error and does nothing else.
  flow.PageChanged(kCrosstabPage);
  EXPECT_EQ(log, (std::vector<std::string>{"page 0"}));
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"error: Crosstabulation disabled"}));

  crosstabDisabled = false;
  state.RecountNeeded = true;
  log.clear();
  flow.PageChanged(kCrosstabPage);
  // The page is prepared before the count and built only while CrosstabReady is false. On the
  // second visit there is no count, because the first visit cleared RecountNeeded, and no build,
  // because the crosstab is ready.
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "prepare", "count", "sort items", "crosstab", "enable"}));
  crosstabReady = true;
  log.clear();
  flow.PageChanged(kCrosstabPage);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "prepare", "sort items", "enable"}));
}

TEST_F(FlowFixture, DictionaryAndOptionPages) {
  PageFlow flow = MakeFlow();
  // The options page shows the analysis page, the dictionaries page refreshes the viewer and the
  // info page asks for nothing; none of them runs a count, even with RecountNeeded set.
  flow.PageChanged(kOptionsPage);
  EXPECT_EQ(log, (std::vector<std::string>{"analysis"}));
  state.RecountNeeded = true;
  log.clear();
  flow.PageChanged(kDictionariesPage);
  flow.PageChanged(kInfoPage);
  EXPECT_EQ(log, (std::vector<std::string>{"viewer"}));
  EXPECT_EQ(flow.CountsRun(), 0);
}

TEST_F(FlowFixture, NoReentryAndEndingsWaitForTheCount) {
  PageFlow flow = MakeFlow();
  state.RecountNeeded = true;
  bool doneAtOnce = true;
  // Inside the count, a second Recount or page change must not start another count, and an ending
  // must wait: RequestEnding returns false, asks the count to stop and defers nothing until the
  // count returns.
  duringCount = [&] {
    // What a user can do while the count lets events run.
    flow.RecountClicked(kFrequenciesPage);
    flow.PageChanged(kKwicPage);
    doneAtOnce = flow.RequestEnding(PageFlow::Ending::Cancel);
    flow.RequestEnding(PageFlow::Ending::Close);
    EXPECT_TRUE(state.StopRequested());
    EXPECT_TRUE(deferred.empty());
  };
  flow.PageChanged(kFrequenciesPage);
  EXPECT_FALSE(doneAtOnce);
  EXPECT_EQ(flow.CountsRun(), 1);
  EXPECT_FALSE(flow.Counting());
  ASSERT_EQ(deferred.size(), 1u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "cancel"), 0);
  // The single deferred call is queued after the count and carries the first ending that was
  // requested.
  deferred.front()();
  EXPECT_EQ(log.back(), "cancel");  // Cancel wins over the Close that followed
  EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 0);

  // Without a count the ending is immediate.
  log.clear();
  EXPECT_TRUE(flow.RequestEnding(PageFlow::Ending::Close));
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));
}

TEST_F(FlowFixture, NoCountWhileAnotherWindowWorks) {
  PageFlow flow = MakeFlow();
  state.RecountNeeded = true;
  bool nested = true;
  // The work runs with the notebook disabled once and the flow Busy. Page changes and Recount
  // clicks during it run no count, and a nested request returns false without running its work.
  const bool ran = flow.RunForOtherWindow([&] {
    log.push_back("work");
    EXPECT_TRUE(flow.Busy());
    // What the main window can still be asked while the work pumps events.
    flow.PageChanged(kFrequenciesPage);
    flow.RecountClicked(kCrosstabPage);
    EXPECT_FALSE(flow.CountFromOtherWindow());
    nested = flow.RunForOtherWindow([&] { log.push_back("second work"); });
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(nested);
  EXPECT_EQ(flow.CountsRun(), 0);
  EXPECT_FALSE(flow.Busy());
  EXPECT_EQ(std::count(log.begin(), log.end(), "count"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "second work"), 0);
  EXPECT_EQ(log.front(), "disable");
  EXPECT_EQ(log.back(), "enable");
  EXPECT_EQ(std::count(log.begin(), log.end(), "enable"), 1);  // not re-enabled under the work
  // Afterwards a count runs again.
  flow.PageChanged(kFrequenciesPage);
  EXPECT_EQ(flow.CountsRun(), 1);
}

TEST_F(FlowFixture, AFailingCountEnablesTheNotebookAgain) {
  PageFlow flow = MakeFlow();
  state.RecountNeeded = true;
  duringCount = [] { throw std::runtime_error("read error"); };
  // The exception still leaves PageChanged, but only after the notebook has been enabled again and
  // the counting flag cleared.
  EXPECT_THROW(flow.PageChanged(kKwicPage), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "count", "enable"}));
  EXPECT_FALSE(flow.Counting());
}

}  // namespace
}  // namespace lexi
