// A chart file saved under failing system calls: each call of the save
// fails in turn, and the earlier file stays byte for byte.
#include <gtest/gtest.h>

#include "maps/ChartFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TestFolders.h"

namespace lexi {

TEST(ChartFileFailures, AChartFileIsSavedWholeOrTheEarlierOneStays) {
  namespace fs = std::filesystem;
  test::TestFolders t;
  ChartModel chart;
  chart.series.resize(1);
  chart.series[0].points.push_back(ChartPoint{});
  const int points = test::WalkSaveFailures(t, "map.QVX", [&](const fs::path& p) { WriteChartFile(p, chart); });
  EXPECT_EQ(points, 5);  // work file, bytes, mode, flush, rename
}

}  // namespace lexi
