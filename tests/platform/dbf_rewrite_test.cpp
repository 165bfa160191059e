// A table, its memo file and its description files made anew as one set:
// put in place whole, dropped without a trace, and the states a killed
// program leaves taken back (or kept when complete) at the next opening.
#include "platform/DbfRewrite.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include "platform/TextFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;

// T.DBF with a memo on each record, T.FPT and T.STR.
void MakeMemoTable(const fs::path& folder, int records) {
  fs::create_directories(folder);
  auto t = DbfTable::Create(folder / "T.DBF", {{"TEXT", 'M', 10, 0}, {"N", 'N', 4, 0}});
  for (int i = 1; i <= records; ++i) {
    t->Append();
    t->SetMemo(0, "memo " + std::to_string(i));
    t->SetNumber(1, i);
    t->Post();
  }
  t->Close();
  WriteTextLines(folder / "T.STR", {"1111111", "N\t1"});
}

struct MemoTable {
  test::TestFolders dirs;
  fs::path folder = dirs.root() / "data";
  fs::path table = folder / "T.DBF";

  MemoTable() { MakeMemoTable(folder, 50); }
  std::vector<std::string> Memos(const fs::path& path) const {
    auto t = DbfTable::Open(path);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
      t->Go(r);
      out.push_back(t->GetString(0));
    }
    return out;
  }
};

TEST(DbfRewrite, CommitPutsTheWholeSetInPlaceAndTheOldTableStillReadsTheNewMemoFile) {
  MemoTable f;
  const std::string oldTable = test::ReadBytes(f.table);
  const std::string oldMemo = test::ReadBytes(f.folder / "T.FPT");
  const std::vector<std::string> oldMemos = f.Memos(f.table);
  auto lock = DbfTable::Open(f.table, DbfTable::Mode::Write);
  {
    DbfRewrite set(f.table, {{"SCORE", 'N', 5, 0}});
    DbfTable& t = set.Table();
    for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
      t.Go(r);
      t.SetNumber(2, r * 10);
      if (r % 2) t.SetMemo(0, "new memo " + std::to_string(r));
      t.Post();
    }
    set.AddFile(f.folder / "T.STR", "1111111\r\nN\t1\r\nSCORE\t1\r\n");
    // Nothing is in place before the commit.
    EXPECT_EQ(test::ReadBytes(f.table), oldTable);
    EXPECT_EQ(test::ReadBytes(f.folder / "T.FPT"), oldMemo);
    set.Commit();
  }
  lock.reset();
  // Only the three files: the work folder is gone.
  const auto files = test::FilesOf(f.folder);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("T.STR"), "1111111\r\nN\t1\r\nSCORE\t1\r\n");
  auto t = DbfTable::Open(f.table);
  ASSERT_EQ(t->FieldCount(), 3);
  t->Go(3);
  EXPECT_EQ(t->GetString(0), "new memo 3");
  EXPECT_EQ(t->GetNumber(2), 30);
  t->Go(4);
  EXPECT_EQ(t->GetString(0), "memo 4");
  // Every block of the old memo file is there byte for byte (only the
  // header's next-free pointer moved), so the old table reads the same
  // through the new memo file.
  const std::string newMemo = files.at("T.FPT");
  ASSERT_GT(newMemo.size(), oldMemo.size());
  EXPECT_EQ(newMemo.substr(4, oldMemo.size() - 4), oldMemo.substr(4));
  const fs::path old = f.dirs.root() / "old";
  fs::create_directories(old);
  WriteFileBytesAtomic(old / "T.DBF", oldTable);
  WriteFileBytesAtomic(old / "T.FPT", newMemo);
  EXPECT_EQ(f.Memos(old / "T.DBF"), oldMemos);
}

TEST(DbfRewrite, ARewriteThatIsDroppedOrFailsChangesNothing) {
  MemoTable f;
  const auto before = test::FilesOf(f.folder);
  auto lock = DbfTable::Open(f.table, DbfTable::Mode::Write);
  {
    DbfRewrite set(f.table, {{"SCORE", 'N', 5, 0}});
    set.Table().Go(1);
    set.Table().SetMemo(0, "changed");
    set.Table().Post();
    set.AddFile(f.folder / "T.STR", "changed");
  }
  // A field the table has already: nothing is made.
  EXPECT_THROW(DbfRewrite(f.table, {{"N", 'N', 5, 0}}), DbfError);
  lock.reset();
  EXPECT_EQ(test::FilesOf(f.folder), before);
}

// A table reached through a symbolic link: the set replaces the file the
// link names, and the link stays.
TEST(DbfRewrite, ATableReachedThroughALinkKeepsTheLink) {
  MemoTable f;
  const fs::path links = f.dirs.root() / "links";
  fs::create_directories(links);
  const fs::path link = links / "T.DBF";
  fs::create_symlink(f.table, link);
  fs::create_symlink(f.folder / "T.FPT", links / "T.FPT");
  auto lock = DbfTable::Open(link, DbfTable::Mode::Write);
  {
    DbfRewrite set(link, {{"SCORE", 'N', 5, 0}});
    set.Table().Go(1);
    set.Table().SetNumber(2, 7);
    set.Table().Post();
    set.Commit();
  }
  lock.reset();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(links / "T.FPT"));
  auto t = DbfTable::Open(f.table);
  ASSERT_EQ(t->FieldCount(), 3);
  t->Go(1);
  EXPECT_EQ(t->GetNumber(2), 7);
  EXPECT_EQ(test::FilesOf(f.folder).size(), 3u);
}

// The states a program killed during the renames leaves, built as the
// commit builds them: the next opening takes back a set whose table was not
// renamed, keeps one whose table was, and leaves everything while another
// program holds the table.
TEST(DbfRewrite, TheNextOpeningTakesBackASetThatWasNotPutInPlace) {
  const struct {
    const char* what;
    int renamed;     // files of the set already renamed: memo, ".STR", ".VLB" (new), table
    bool listed;     // the list of renames was written
    bool locked;     // another program holds the table
    bool expectNew;  // the files are the new set afterwards
  } cases[] = {
      {"before the list", 0, false, false, false},
      {"list, nothing renamed", 0, true, false, false},
      {"memo renamed", 1, true, false, false},
      {"memo and .STR renamed", 2, true, false, false},
      {"all but the table renamed", 3, true, false, false},
      {"table renamed", 4, true, false, true},
      {"locked", 2, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoTable f;
    const auto before = test::FilesOf(f.folder);
    const fs::path work = f.folder / ".T.DBF.new-abc123";
    fs::create_directories(work);
    // The new set in the work folder.
    const std::map<std::string, std::string> newSet = {
        {"T.FPT", before.at("T.FPT") + "new block"},
        {"T.STR", "new str"},
        {"T.VLB", "new vlb"},
        {"T.DBF", before.at("T.DBF") + "new"}};
    const char* order[] = {"T.FPT", "T.STR", "T.VLB", "T.DBF"};
    std::string list;
    for (const char* name : order) {
      WriteFileBytesAtomic(work / name, newSet.at(name));
      const bool replaced = fs::exists(f.folder / name);
      if (replaced) fs::create_hard_link(f.folder / name, work / (std::string(name) + ".OLD"));
      list += std::string(name) + "\t" + name + "\t" + (replaced ? "1" : "0") + "\r\n";
    }
    if (c.listed) WriteFileBytesAtomic(work / "SET.LST", list);
    for (int i = 0; i < c.renamed; ++i) fs::rename(work / order[i], f.folder / order[i]);
    std::unique_ptr<DbfTable> other;
    if (c.locked) other = DbfTable::Open(f.table, DbfTable::Mode::Write);
    FinishTableRewrites(f.table);
    if (c.locked) {
      EXPECT_TRUE(fs::exists(work));
      continue;
    }
    EXPECT_FALSE(fs::exists(work));
    const auto after = test::FilesOf(f.folder);
    if (c.expectNew)
      EXPECT_EQ(after, newSet);
    else
      EXPECT_EQ(after, before);
  }
}

// Every call that changes a file, failed in turn: the table, its memo file
// and its ".STR" stay byte for byte as they were, and the failure names a
// file and the system's reason.
TEST(DbfRewrite, EveryFailingCallLeavesTheWholeOldSet) {
  test::TestFolders dirs;
  const fs::path folder = dirs.root() / "data";
  const fs::path table = folder / "T.DBF";
  const int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            MakeMemoTable(folder, 3);
          },
      .operation =
          [&] {
            try {
              auto lock = DbfTable::Open(table, DbfTable::Mode::Write);
              DbfRewrite set(table, {{"SCORE", 'N', 5, 0}});
              for (uint32_t r = 1; r <= 3; ++r) {
                set.Table().Go(r);
                set.Table().SetNumber(2, r);
                set.Table().SetMemo(0, "new " + std::to_string(r));
                set.Table().Post();
              }
              set.AddFile(folder / "T.STR", "1111111\r\nSCORE\t1\r\n");
              set.Commit();
              return std::string("saved");
            } catch (const DbfError& e) {
              return std::string(e.what());
            }
          },
      .fileNames = {"T.DBF", "T.FPT", "T.STR"},
      .successTexts = {"saved"},
  });
  EXPECT_GT(points, 30);
}

}  // namespace
}  // namespace lexi
