// The count's processing time is the count's own: the time the user takes
// over its questions is left out of "Time:" and of the words per second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/RunState.h"
#include "engine/WordCount.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace {

// CAT stands in two categories: the compile asks about the overlap.
constexpr const char* kOverlapping =
    "ANIMALS\n"
    "\tCAT (1)\n"
    "PETS\n"
    "\tCAT (1)\n";

TEST(CountTime, QuestionTimeIsNotProcessingTime) {
  struct Case {
    const char* name;
    int answer;  // 0 "Cancel analysis", 2 "Enable overlap and run analysis"
    bool counted;
  };
  for (const Case c : {Case{"cancelled at the question", 0, false}, Case{"overlap enabled", 2, true}}) {
    SCOPED_TRACE(c.name);
    test::SearchFixture fx({{"the cat sat", "n"}, {"a cat ran", "n"}}, kOverlapping);
    fx.Ui.Queue(c.answer);
    // The user takes 17 seconds over the question; the count itself takes
    // no time on the fixed clock.
    fx.Ui.onPrompt = [&fx] { fx.Ui.Advance(std::chrono::seconds(17)); };
    const WordCountResult r = fx.Count();
    ASSERT_TRUE(fx.Ui.AllAnswersUsed());
    EXPECT_EQ(r.Stopped, !c.counted);
    EXPECT_EQ(fx.State->ValidCaseCount, c.counted ? 2 : 0);
    EXPECT_DOUBLE_EQ(fx.State->ProcessingSeconds, 0.0);
    EXPECT_NE(fx.State->LastCountStatus.find("Time: 0.0s"), std::string::npos) << fx.State->LastCountStatus;
    EXPECT_FALSE(WordsPerSecond(*fx.State).has_value());
  }
}

// Time the count spends working stays in, around the question.
TEST(CountTime, WorkAroundTheQuestionIsCounted) {
  test::SearchFixture fx({{"the cat sat", "n"}, {"a cat ran", "n"}}, kOverlapping);
  fx.Ui.Queue(2);
  fx.Ui.fakeClockStep = std::chrono::milliseconds(100);
  fx.Ui.onPrompt = [&fx] { fx.Ui.Advance(std::chrono::seconds(17)); };
  fx.Count();
  // Every reading of the clock moves it 0.1 s: the count read it a few
  // times, and the 17 s of the answer are not among them.
  EXPECT_GT(fx.State->ProcessingSeconds, 0.0);
  EXPECT_LT(fx.State->ProcessingSeconds, 17.0);
}

}  // namespace
}  // namespace lexi
