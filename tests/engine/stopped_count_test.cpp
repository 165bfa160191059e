// A stopped count says so: the status line (kept for the frequency page)
// marks the result as partial, with the records read, until the next full
// count.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/RunState.h"
#include "engine/UiHelpers.h"
#include "engine/WordCount.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace {

std::vector<test::SearchRecord> Records() {
  std::vector<test::SearchRecord> r;
  for (int i = 0; i < 30; ++i) r.push_back({"the cat and the dog saw snow", "n"});
  return r;
}

TEST(StoppedCount, StatusLineMarksThePartialCountUntilTheNextFullCount) {
  test::SearchFixture fx(Records());
  fx.Ui.fakeClockStep = std::chrono::seconds(1);  // every pump point pumps
  fx.Ui.stopAfterCalls = 4;
  const WordCountResult stopped = fx.Count();
  ASSERT_TRUE(stopped.Stopped);
  const int64_t read = fx.State->ValidCaseCount;
  ASSERT_GT(read, 0);
  ASSERT_LT(read, 30);
  const std::string mark = "  Stopped: partial count, " + std::to_string(read) + " of 30 records read";
  EXPECT_EQ(fx.State->LastCountStatus.substr(fx.State->LastCountStatus.size() - mark.size()), mark)
      << fx.State->LastCountStatus;
  // A re-sort of the stopped result keeps the mark.
  SortWordsAlphabetically(*fx.State);
  EXPECT_NE(fx.State->LastCountStatus.find(mark), std::string::npos);

  fx.Ui.stopAfterCalls = 0;
  const WordCountResult full = fx.Count();
  ASSERT_FALSE(full.Stopped);
  EXPECT_EQ(fx.State->ValidCaseCount, 30);
  EXPECT_EQ(fx.State->LastCountStatus.find("Stopped"), std::string::npos) << fx.State->LastCountStatus;
}

}  // namespace
}  // namespace lexi
