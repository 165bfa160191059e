// The file layer under failing system calls: every write, fsync, rename
// and truncation of a save fails in turn, and the user's files stay as
// they were, with the failure reported.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/DbfTable.h"
#include "platform/Picture.h"
#include "platform/PictureFiles.h"
#include "platform/PngFile.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace fs = std::filesystem;

namespace write_failures_test {

// A table notes.dbf (TEXT C 20, NOTE M) with three records and their memos
// in master/, its header dated 1999-01-02 so that a rewritten date shows.
fs::path MasterNotes(const test::TestFolders& t, bool memo = true) {
  const fs::path master = t.root() / "master";
  fs::create_directories(master);
  std::vector<DbfFieldSpec> fields{{"TEXT", 'C', 20, 0}};
  if (memo) fields.push_back({"NOTE", 'M', 10, 0});
  {
    auto table = DbfTable::Create(master / "notes.dbf", fields);
    for (int i = 1; i <= 3; ++i) {
      table->Append();
      table->SetString(0, "record " + std::to_string(i));
      if (memo) table->SetMemo(1, "memo of record " + std::to_string(i));
      table->Post();
    }
  }
  std::string bytes = test::ReadBytes(master / "notes.dbf");
  bytes[1] = 99;
  bytes[2] = 1;
  bytes[3] = 2;
  WriteFileBytesAtomic(master / "notes.dbf", bytes);
  return master;
}

}  // namespace write_failures_test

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
  const int points = test::WalkSaveFailures(t, "grid.txt", [](const fs::path& p) {
    // Rows of several buffers' worth: the work file takes four writes.
    AtomicFileWriter w(p);
    for (int row = 0; row < 200; ++row) w.Write(std::string(1000, 'n'));
    w.Commit();
  });
  EXPECT_EQ(points, 8);  // work file, 4 writes, mode, fsync, rename
}

TEST(AtomicFileWriterFailures, AFileALibraryWroteByNameIsFlushedAndRenamedOrLeftOut) {
  // The writer of a spreadsheet library: only the work file's creation,
  // its flush and its rename pass through our calls.
  test::TestFolders t;
  const int points = test::WalkSaveFailures(t, "book.xlsx", [](const fs::path& p) {
    AtomicFileWriter w(p);
    const fs::path work = w.ReleaseWorkPath();
    std::ofstream(work, std::ios::binary) << "new book";
    w.Commit();
  });
  EXPECT_EQ(points, 4);  // work file, mode, fsync, rename
}

TEST(PictureFileFailures, APictureWrittenByItsEncoderIsFlushedAndRenamedOrLeftOut) {
  // The encoders write the work file through C streams: the work file's
  // creation (a refused folder), its mode, flush and rename are walked.
  RgbImage image(4, 3, Rgb{10, 20, 30});
  struct Case {
    const char* file;
    std::function<void(const fs::path&)> save;
  };
  const Case cases[] = {
      {"chart.png", [&](const fs::path& p) { SaveGraphicAsPng(p, image); }},
      {"chart.bmp", [&](const fs::path& p) { SaveBitmapFile(p, image); }},
      {"chart.jpg", [&](const fs::path& p) { SaveJpegFile(p, image); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TestFolders t;
    EXPECT_EQ(test::WalkSaveFailures(t, c.file, c.save), 4);
  }
}

TEST(DbfTableFailures, APostedRecordWithItsMemoIsWholeOrNotWritten) {
  struct Case {
    const char* what;
    std::function<void(DbfTable&)> change;
    int points;
  };
  const Case cases[] = {
      // Opening table and memo for writing, the memo's head, data and tail,
      // its pointer, the date, the record, the flushes of table and memo.
      {"an edit in place",
       [](DbfTable& table) {
         table.Go(2);
         table.SetString(0, "edited");
         table.SetMemo(1, std::string(3001, 'm'));  // several blocks and a tail
       },
       10},
      // The same, and the record count.
      {"an appended record",
       [](DbfTable& table) {
         table.Append();
         table.SetString(0, "appended");
         table.SetMemo(1, "a new memo");
       },
       11},
      // Two records appended in a batch, whole or not at all: the opening,
      // the date at the first, the memos of both (a failure at the second
      // drops the first too), then both records in one write, the count
      // and the flushes.
      {"a batch of appended records",
       [](DbfTable& table) {
         table.BatchAppends(true);
         for (int i = 0; i < 2; ++i) {
           table.Append();
           table.SetString(0, "batched");
           table.SetMemo(1, "a memo of the batch");
           table.Post();
         }
       },
       15},
  };
  test::TestFolders t;
  const fs::path master = write_failures_test::MasterNotes(t);
  const fs::path folder = t.root() / "data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int points = test::WalkWriteFailures({
        .folders = {folder},
        .setup = [&] { test::LayFiles(master, folder); },
        .operation =
            [&] {
              auto table = DbfTable::Open(folder / "notes.dbf", DbfTable::Mode::Write);
              c.change(*table);
              table->Post();
              table->Close();
              return std::string("posted");
            },
        .fileNames = {"notes.dbf", "notes.fpt"},
        .successTexts = {"posted"},
        .inPlace = true,
    });
    EXPECT_EQ(points, c.points);
  }
}

TEST(DbfTableFailures, AddingFieldsReplacesTheTableWholeOrNotAtAll) {
  test::TestFolders t;
  const fs::path master = write_failures_test::MasterNotes(t, false);
  const fs::path folder = t.root() / "data";
  // A numeric field, and a memo field that brings a memo file with it.
  for (char type : {'N', 'M'}) {
    SCOPED_TRACE(std::string("adding a field of type ") + type);
    int points = test::WalkWriteFailures({
        .folders = {folder},
        .setup = [&] { test::LayFiles(master, folder); },
        .operation =
            [&] {
              DbfAddFields(folder / "notes.dbf", {{"ADDED", type, 8, 0}});
              return std::string("added");
            },
        .fileNames = {"notes.dbf", "notes.dbt"},
        .successTexts = {"added"},
    });
    // Table: work file, write, mode, flush, rename; memo file the same.
    EXPECT_EQ(points, type == 'N' ? 5 : 10);
  }
}

TEST(DbfTableFailures, ACreatedTableAndItsMemoFileReplaceTheOldOnesWholeOrNotAtAll) {
  test::TestFolders t;
  const fs::path master = write_failures_test::MasterNotes(t);
  const fs::path folder = t.root() / "data";
  const auto create = [&] {
    auto table = DbfTable::Create(folder / "notes.dbf", {{"OTHER", 'C', 5, 0}, {"MEMO", 'M', 10, 0}});
    table->Close();
    return std::string("created");
  };
  // Once both files are replaced, opening and closing the new table may
  // still fail: the new pair is whole then.
  test::LayFiles(master, folder);
  create();
  const test::FilesSnapshot created = test::SnapshotFiles({folder});
  int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup = [&] { test::LayFiles(master, folder); },
      .operation = create,
      .fileNames = {"notes.dbf", "notes.fpt"},
      .successTexts = {"created"},
      .alsoWhole = [&](const test::FilesSnapshot& files) { return files == created; },
  });
  // Two work files written, flushed, the old table linked aside, two
  // renames, the new table opened for writing (closed without a flush: it
  // wrote nothing).
  EXPECT_EQ(points, 14);
}

}  // namespace lexi
