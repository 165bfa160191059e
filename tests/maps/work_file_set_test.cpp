// The clustering work files put in place as one set: a rename that fails
// (any of them) leaves every file of the run before, and nothing else.
#include <gtest/gtest.h>

#include "maps/ClusterWorkFiles.h"
#include "platform/TextFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

TEST(WorkFileSet, ARenameThatFailsLeavesTheWholeEarlierSet) {
  const std::vector<std::string> names = {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "LEXITUNE.CL3"};
  for (size_t failing = 0; failing <= names.size(); ++failing) {
    SCOPED_TRACE(failing);
    test::TestFolders dirs;
    const fs::path temp = dirs.folders.tempFolder;
    // The run before wrote three of the files (no step file yet).
    for (size_t i = 0; i + 1 < names.size(); ++i) dirs.Write("temp/" + names[i], "old " + names[i]);
    const auto before = test::FilesOf(temp);
    std::vector<std::unique_ptr<AtomicFileWriter>> writers;
    std::vector<AtomicFileWriter*> set;
    for (const std::string& name : names) {
      writers.push_back(std::make_unique<AtomicFileWriter>(temp / name));
      writers.back()->Write("new " + name);
      set.push_back(writers.back().get());
    }
    if (failing < names.size()) {
      // Its work file gone, the file's rename fails.
      fs::remove(writers[failing]->ReleaseWorkPath());
      EXPECT_THROW(CommitWorkFileSet(set), FileError);
      writers.clear();
      EXPECT_EQ(test::FilesOf(temp), before);
    } else {
      CommitWorkFileSet(set);
      const auto after = test::FilesOf(temp);
      ASSERT_EQ(after.size(), names.size());
      for (const std::string& name : names) EXPECT_EQ(after.at(name), "new " + name);
    }
  }
}

// Every call that changes a file, failed in turn: the folder holds the
// earlier run's files, and the error names a file and the system's reason.
TEST(WorkFileSet, EveryFailingCallLeavesTheEarlierSet) {
  test::TestFolders dirs;
  const fs::path temp = dirs.folders.tempFolder;
  const std::vector<std::string> names = {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "LEXITUNE.CL3"};
  const int points = test::WalkWriteFailures({
      .folders = {temp},
      .setup =
          [&] {
            fs::remove_all(temp);
            for (size_t i = 0; i + 1 < names.size(); ++i) dirs.Write("temp/" + names[i], "old " + names[i]);
          },
      .operation =
          [&] {
            std::vector<std::unique_ptr<AtomicFileWriter>> writers;
            std::vector<AtomicFileWriter*> set;
            for (const std::string& name : names) {
              writers.push_back(std::make_unique<AtomicFileWriter>(temp / name));
              writers.back()->Write("new " + name);
              set.push_back(writers.back().get());
            }
            CommitWorkFileSet(set);
            return std::string("set complete");
          },
      .fileNames = {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "LEXITUNE.CL3"},
      .successTexts = {"set complete"},
  });
  EXPECT_EQ(points, 20);  // per file: work file, write, mode, fsync, rename
}

}  // namespace
}  // namespace lexi
