// A classification model saved under failing system calls: each call of
// the save fails in turn, and the earlier model stays byte for byte.
#include <gtest/gtest.h>

#include "classify/ModelExport.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TestFolders.h"

namespace lexi {

TEST(ModelFileFailures, AModelIsSavedWholeOrTheEarlierOneStays) {
  namespace fs = std::filesystem;
  test::TestFolders t;
  const int points = test::WalkSaveFailures(t, "study.wcat", [](const fs::path& p) {
    SaveClassificationModel(p, {"[model]", "a line", "another line"});
  });
  EXPECT_EQ(points, 5);  // work file, bytes, mode, flush, rename
}

}  // namespace lexi
