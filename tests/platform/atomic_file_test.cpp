/*
 * Tests the atomic file writer, whose bytes go to a work file in the target's folder and replace
 * the target only on Commit, so the earlier content survives an exception, a missing folder or a
 * killed process. The tests also cover the file mode kept or given, a work file written by name
 * through its released path, saving through a chain of links, and the removal of left-over work
 * files at the next save, which spares names that don't match and files still locked or in use.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <iterator>
#include <fstream>

#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace atomic_file_test {

// Files in the folder other than the given one (left-over work files).
std::vector<std::string> OtherNames(const std::filesystem::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  // Only regular files count, so the "sub" folder in the clean-up test is not listed.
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
    // Part of the 200000 bytes has gone out already, yet the target must still read "previous"
    // until Commit.
    EXPECT_EQ(test::ReadBytes(p), "previous");
    w.Commit();
  }
  // 200 rows of 1000 bytes each give 200000.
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
    // The exception leaves w's scope with no Commit; the checks below expect the old bytes and no
    // work file left behind.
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
  // The replacement must take this 0640 from the file it replaces, not the work file's own mode.
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  AtomicFileWriter w(p);
  w.Write("b");
  w.Commit();
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Fixing the umask makes the expected mode certain: the usual 0666 creation mode masked by 022
  // gives 0644.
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
  // The released path lets other code write the work file by name; its append lands after "head",
  // and Commit still puts the file in place.
  auto work = w.ReleaseWorkPath();
  EXPECT_EQ(work.parent_path(), t.root());
  { std::ofstream(work, std::ios::binary | std::ios::app) << "+more"; }
  w.Commit();
  EXPECT_EQ(test::ReadBytes(p), "head+more");
}

TEST(AtomicFileWriter, SavingOverALinkWritesItsTargetAndKeepsTheLink) {
  test::TestFolders t;
  const auto real = t.Write("elsewhere/words.txt", "old words");
  const auto link = t.root() / "words.txt";
  std::filesystem::create_symlink(real, link);
  const auto chain = t.root() / "chain.txt";
  // Saving through chain must follow both links, write the real file and leave both links as
  // links.
  std::filesystem::create_symlink("words.txt", chain);  // a relative link to the link
  WriteFileBytesAtomic(chain, "new words");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_symlink(chain));
  EXPECT_EQ(test::ReadBytes(real), "new words");
  // The work file was made beside the target, and is gone.
  EXPECT_TRUE(atomic_file_test::OtherNames(real.parent_path(), "words.txt").empty());
}

TEST(AtomicFileWriter, WorkFilesLeftByAKilledSaveGoAtTheNextSaveButNotThoseInUse) {
  test::TestFolders t;
  const auto p = t.Write("data/grid.txt", "grid");
  const auto folder = p.parent_path();
  // Only this name is expected to go; the names below differ in length, contain a dash, belong to
  // another target or sit in a subfolder.
  t.Write("data/.grid.txt.Ab3xQ9", std::string(4096, 'k'));  // left by a killed run
  t.Write("data/.grid.txt.Ab3xQ", "not a work file's name");
  t.Write("data/.grid.txt.Ab3x-9", "not a work file's name");
  t.Write("data/.other.txt.Ab3xQ9", "another file's work file");
  t.Write("data/sub/.grid.txt.Ab3xQ9", "another folder");
  // A save in progress in another process holds its work file locked.
  const auto busy = t.Write("data/.grid.txt.Busy01", "half written");
  const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  // An exclusive lock on this file stands for another process's save in progress, which the
  // clean-up must skip.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // And a save of this process, under way.
  AtomicFileWriter other(p);
  other.Write("the other save");
  WriteFileBytesAtomic(p, "saved");
  ::close(held);
  std::vector<std::string> names = atomic_file_test::OtherNames(folder, "grid.txt");
  std::sort(names.begin(), names.end());
  const std::vector<std::string> kept{".grid.txt.Ab3x-9", ".grid.txt.Ab3xQ", ".grid.txt.Busy01", ".other.txt.Ab3xQ9"};
  std::vector<std::string> rest;
  std::set_difference(names.begin(), names.end(), kept.begin(), kept.end(), std::back_inserter(rest));
  EXPECT_EQ(names.size(), kept.size() + 1);
  ASSERT_EQ(rest.size(), 1u);  // the other save's work file
  EXPECT_EQ(rest[0].substr(0, 10), ".grid.txt.");
  EXPECT_NE(rest[0], ".grid.txt.Ab3xQ9");
  EXPECT_TRUE(std::filesystem::exists(folder / "sub" / ".grid.txt.Ab3xQ9"));
  // The older writer committing after the later save replaces "saved" with its own bytes.
  other.Commit();
  EXPECT_EQ(test::ReadBytes(p), "the other save");
}

TEST(AtomicFileWriter, ASaveKilledHalfWayLeavesTheFileAndItsWorkFileGoesAtTheNextSave) {
  test::TestFolders t;
  const auto p = t.Write("data/grid.txt", "the earlier grid");
  int ready[2];
  // The pipe makes the parent wait until the child has written before it kills it.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Half a save: part of the bytes are in the work file, then it waits
    // to be killed.
    AtomicFileWriter w(p);
    // 100 writes of 1000 bytes make 100000; the check below expects at least 65000 on disk, the
    // rest possibly still buffered.
    for (int i = 0; i < 100; ++i) w.Write(std::string(1000, 'h'));
    (void)!::write(ready[1], "x", 1);
    // The child never returns, so no destructor runs and the kill ends it half-way.
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(test::ReadBytes(p), "the earlier grid");
  const auto left = atomic_file_test::OtherNames(p.parent_path(), "grid.txt");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_GE(std::filesystem::file_size(p.parent_path() / left[0]), 65000u);  // the bytes flushed so far
  // No one holds the dead child's work file, so this save removes it.
  WriteFileBytesAtomic(p, "saved");
  EXPECT_EQ(test::ReadBytes(p), "saved");
  EXPECT_TRUE(atomic_file_test::OtherNames(p.parent_path(), "grid.txt").empty());
}

}  // namespace lexi
