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

const std::vector<std::string> kNames = {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "LEXITUNE.CL3"};

// The files of a new run, written and not yet in place.
struct NewRun {
  std::vector<std::unique_ptr<AtomicFileWriter>> writers;
  std::vector<AtomicFileWriter*> set;
  explicit NewRun(const fs::path& temp) {
    for (const std::string& name : kNames) {
      writers.push_back(std::make_unique<AtomicFileWriter>(temp / name));
      writers.back()->Write("new " + name);
      set.push_back(writers.back().get());
    }
  }
};

// The run before wrote three of the files (no step file yet).
void WriteEarlierRun(const test::TestFolders& dirs) {
  for (size_t i = 0; i + 1 < kNames.size(); ++i) dirs.Write("temp/" + kNames[i], "old " + kNames[i]);
}

TEST(WorkFileSet, ARenameThatFailsLeavesTheWholeEarlierSet) {
  const std::vector<std::string>& names = kNames;
  for (size_t failing = 0; failing <= names.size(); ++failing) {
    SCOPED_TRACE(failing);
    test::TestFolders dirs;
    const fs::path temp = dirs.folders.tempFolder;
    WriteEarlierRun(dirs);
    const auto before = test::FilesOf(temp);
    NewRun run(temp);
    if (failing < names.size()) {
      // Its work file gone, the file's rename fails.
      fs::remove(run.writers[failing]->ReleaseWorkPath());
      EXPECT_THROW(CommitWorkFileSet(run.set), FileError);
      run.writers.clear();
      EXPECT_EQ(test::FilesOf(temp), before);
    } else {
      CommitWorkFileSet(run.set);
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
  const int points = test::WalkWriteFailures({
      .folders = {temp},
      .setup =
          [&] {
            fs::remove_all(temp);
            WriteEarlierRun(dirs);
          },
      .operation =
          [&] {
            NewRun run(temp);
            CommitWorkFileSet(run.set);
            return std::string("set complete");
          },
      .fileNames = kNames,
      .successTexts = {"set complete"},
  });
  EXPECT_EQ(points, 20);  // per file: work file, write, mode, fsync, rename
}

}  // namespace
}  // namespace lexi
