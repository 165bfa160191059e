// The editors' writes into the data file under failing system calls: every
// write, flush and open for writing of a text editor's post and of the
// field value dialog fails in turn; the data file and its memo file stay
// as they were (or hold the whole change when only its flush failed), and
// the message names the file and the system's reason.
#include <gtest/gtest.h>

#include "engine/DataModule.h"
#include "mainwin/FieldValueEdit.h"
#include "mainwin/TextCaseWriter.h"
#include "platform/DbfTable.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace data_file_write_failures_test {

namespace fs = std::filesystem;

// SURVEY.DBF (TEXT C 30, NOTE M, AGE N 3) with three records in master/.
fs::path MasterSurvey(const test::TestFolders& t) {
  const fs::path master = t.root() / "master";
  fs::create_directories(master);
  auto table = DbfTable::Create(master / "SURVEY.DBF", {{"TEXT", 'C', 30, 0}, {"NOTE", 'M', 10, 0}, {"AGE", 'N', 3, 0}});
  for (int i = 1; i <= 3; ++i) {
    table->Append();
    table->SetString(0, "text " + std::to_string(i));
    table->SetMemo(1, "note " + std::to_string(i));
    table->SetNumber(2, 20 + i);
    table->Post();
  }
  table->Close();
  return master;
}

// One session of the editor's writer on the data file: the write, then
// back to read mode; everything it said, or "written".
std::string EditorSession(const fs::path& data,
                          const std::function<std::optional<std::string>(TextCaseWriter&)>& write) {
  test::ScriptedUiServices ui;
  TDM dm{ui};
  dm.OpenTable1(data);
  TextCaseWriter writer(dm, {});
  std::string told = write(writer).value_or("");
  told += writer.Finish().value_or("");
  return told.empty() ? "(all written)" : told;
}

}  // namespace data_file_write_failures_test

using namespace data_file_write_failures_test;

TEST(DataFileWriteFailures, EditorsWritesAreWholeOrNotThere) {
  struct Case {
    const char* what;
    std::function<std::optional<std::string>(TextCaseWriter&)> write;
    int points;
  };
  const std::vector<Case> cases = {
      // Open table and memo for writing, the memo's head, text and tail, its
      // pointer, the date, the record, the flushes of table and memo.
      {"the text editor's post into a memo field",
       [](TextCaseWriter& w) { return w.Write(2, "NOTE", std::string(700, 'e')); }, 10},
      // Open table and memo, the date, the record, the two flushes.
      {"the text editor's post into a character field",
       [](TextCaseWriter& w) { return w.Write(3, "TEXT", "an edited text"); }, 6},
      {"a field value", [](TextCaseWriter& w) { return WriteFieldValue(w, 1, "AGE", FieldValueKind::SingleValue, "77"); },
       6},
      {"a field value as plain text in a memo field",
       [](TextCaseWriter& w) { return WriteFieldValue(w, 1, "NOTE", FieldValueKind::PlainText, "line 1\r\nline 2"); },
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestFolders t;
    const fs::path master = MasterSurvey(t);
    const fs::path folder = t.root() / "data";
    const int points = test::WalkWriteFailures({
        .folders = {folder},
        .setup = [&] { test::LayFiles(master, folder); },
        .operation = [&] { return EditorSession(folder / "SURVEY.DBF", c.write); },
        .fileNames = {"SURVEY.DBF", "SURVEY.FPT"},
        .successTexts = {"(all written)"},
        .inPlace = true,
    });
    EXPECT_EQ(points, c.points);
  }
}

}  // namespace lexi
