#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace atomic_file_test {

// Files in the folder other than the given one (left-over work files).
std::vector<std::string> OtherNames(const std::filesystem::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace atomic_file_test

TEST(AtomicFileWriter, StreamsRowsAndReplacesTheTargetOnlyWhenComplete) {
  test::TestFolders t;
  auto p = t.root() / "grid.txt";
  WriteFileBytesAtomic(p, "previous");
  {
    AtomicFileWriter w(p);
    // More than the writer's buffer, so part of it reaches the work file.
    std::string row(1000, 'x');
    for (int i = 0; i < 200; ++i) w.Write(row);
    EXPECT_EQ(test::ReadBytes(p), "previous");
    w.Commit();
  }
  EXPECT_EQ(test::ReadBytes(p).size(), 200000u);
  EXPECT_TRUE(atomic_file_test::OtherNames(t.root(), "grid.txt").empty());
}

TEST(AtomicFileWriter, AFailureHalfWayLeavesThePreviousFileAndNoWorkFile) {
  test::TestFolders t;
  auto p = t.root() / "grid.csv";
  WriteFileBytesAtomic(p, "a,b\r\n1,2\r\n");
  try {
    AtomicFileWriter w(p);
    w.Write(std::string(100000, 'y'));
    throw std::runtime_error("the writer fails half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(test::ReadBytes(p), "a,b\r\n1,2\r\n");
  EXPECT_TRUE(atomic_file_test::OtherNames(t.root(), "grid.csv").empty());
  // A folder that does not exist: a clear error, nothing created.
  EXPECT_THROW(AtomicFileWriter(t.root() / "missing" / "x.txt"), FileError);
}

TEST(AtomicFileWriter, KeepsTheReplacedFilesPermissionsAndGivesNewFilesTheUsualOnes) {
  test::TestFolders t;
  auto p = t.root() / "shared.tab";
  WriteFileBytesAtomic(p, "a");
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  AtomicFileWriter w(p);
  w.Write("b");
  w.Commit();
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t old = ::umask(022);
  auto fresh = t.root() / "fresh.tab";
  WriteFileBytesAtomic(fresh, "c");
  ::umask(old);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(AtomicFileWriter, ALibraryWritesTheWorkFileByName) {
  test::TestFolders t;
  auto p = t.root() / "book.xlsx";
  AtomicFileWriter w(p);
  w.Write("head");
  auto work = w.ReleaseWorkPath();
  EXPECT_EQ(work.parent_path(), t.root());
  { std::ofstream(work, std::ios::binary | std::ios::app) << "+more"; }
  w.Commit();
  EXPECT_EQ(test::ReadBytes(p), "head+more");
}

}  // namespace lexi
