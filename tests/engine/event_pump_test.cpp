#include "engine/EventPump.h"

#include <gtest/gtest.h>

#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace event_pump_test {

using namespace std::chrono_literals;

TEST(EventPump, PumpsAndRepaintsAtMostOncePerInterval) {
  struct Case {
    std::chrono::microseconds step;  // clock advance per pump point
    int points;
    int pumps;
  };
  // 10,000 points 1 ms apart: one pump per 100 ms. 1,000,000 points with a
  // clock that never moves: none. 100 points 250 ms apart: every point.
  for (const Case& c : {Case{1000us, 10000, 100}, Case{0us, 1000000, 0}, Case{250000us, 100, 100},
                        Case{99us, 20000, 19}}) {
    test::ScriptedUiServices ui;
    EventPump pump(ui);
    int shown = 0;
    for (int i = 0; i < c.points; ++i) {
      ui.fakeSteadyNow += c.step;
      EXPECT_FALSE(pump.Point([&] { ++shown; }));
    }
    EXPECT_EQ(ui.processEventsCalls, c.pumps) << c.step.count();
    EXPECT_EQ(shown, c.pumps);
    EXPECT_EQ(pump.Pumps(), c.pumps);
  }
}

TEST(EventPump, PollsTheStopFlagAtEveryPoint) {
  test::ScriptedUiServices ui;
  ui.stopAfterCalls = 3;  // Stop is "pressed" while the third pump runs
  EventPump pump(ui);
  int point = 0;
  bool stopped = false;
  while (!stopped && point < 100000) {
    ++point;
    ui.Advance(1ms);
    stopped = pump.Point();
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(point, 300);  // seen at the very point of that pump

  // A flag set between pumps is seen at the next point, without a pump.
  test::ScriptedUiServices ui2;
  EventPump pump2(ui2);
  EXPECT_FALSE(pump2.Point());
  ui2.SetStopRequested(true);
  EXPECT_TRUE(pump2.Point());
  EXPECT_EQ(ui2.processEventsCalls, 0);
}

}  // namespace event_pump_test
}  // namespace lexi
