// The file layer under failing system calls: every write, fsync, rename
// and truncation of a save fails in turn, and the user's files stay as
// they were, with the failure reported.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace fs = std::filesystem;

TEST(FileSystemCalls, TheReplacementSeesEveryCallAndTheSystemsComeBack) {
  test::TestFolders t;
  const fs::path p = t.root() / "notes.txt";
  {
    test::FailingFileCalls calls;
    calls.FailAt(0);
    WriteFileBytesAtomic(p, "one");
    // The work file, its bytes, its mode, the flush and the rename.
    std::vector<std::string> kinds;
    for (const std::string& call : calls.Calls()) kinds.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(kinds, (std::vector<std::string>{"mkostemp", "write", "fchmod", "fsync", "rename"}));
    EXPECT_EQ(calls.Calls()[1].substr(0, 17), "write .notes.txt.");
    calls.FailAt(1, EROFS);
    EXPECT_THROW(WriteFileBytesAtomic(p, "two"), FileError);
  }
  WriteFileBytesAtomic(p, "three");
  EXPECT_EQ(test::ReadBytes(p), "three");
}

TEST(AtomicFileWriterFailures, EveryFailingCallLeavesTheOldFileAndNoWorkFile) {
  test::TestFolders t;
  const fs::path folder = t.root() / "data";
  const fs::path p = folder / "grid.txt";
  int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            t.Write("data/grid.txt", "previous grid");
          },
      .operation =
          [&] {
            // Rows of several buffers' worth: the work file takes four writes.
            AtomicFileWriter w(p);
            for (int row = 0; row < 200; ++row) w.Write(std::string(1000, 'n'));
            w.Commit();
            return std::string("saved");
          },
      .fileNames = {"grid.txt"},
      .successTexts = {"saved"},
  });
  EXPECT_EQ(points, 8);  // work file, 4 writes, mode, fsync, rename
}

TEST(AtomicFileWriterFailures, AFileALibraryWroteByNameIsFlushedAndRenamedOrLeftOut) {
  // The writer of a spreadsheet library: only the work file's creation,
  // its flush and its rename pass through our calls.
  test::TestFolders t;
  const fs::path folder = t.root() / "data";
  int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            t.Write("data/book.xlsx", "old book");
          },
      .operation =
          [&] {
            AtomicFileWriter w(folder / "book.xlsx");
            const fs::path work = w.ReleaseWorkPath();
            std::ofstream(work, std::ios::binary) << "new book";
            w.Commit();
            return std::string("saved");
          },
      .fileNames = {"book.xlsx"},
      .successTexts = {"saved"},
  });
  EXPECT_EQ(points, 4);  // work file, mode, fsync, rename
}

}  // namespace lexi
