// Saving grids and norm files under failing system calls: each call of a
// save fails in turn, the earlier file stays byte for byte, and the
// message names the file and the system's reason.
#include <gtest/gtest.h>

#include "analysis/GridSaving.h"
#include "analysis/NormComparison.h"
#include "engine/RunState.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace fs = std::filesystem;

TEST(GridSavingFailures, EveryFormatLeavesTheEarlierFileWhenAWriteFails) {
  struct Case {
    const char* name;  // typed in the save dialog, with the entry
    int entry;
    int points;
  };
  // The work file, its bytes, its mode, its flush, the rename; a worksheet
  // is written by its library, so only the work file, mode, flush and
  // rename pass through our calls.
  const Case cases[] = {{"grid.TXT", 1, 5}, {"grid.TAB", 2, 5}, {"grid.CSV", 3, 5},
                        {"grid.HTM", 4, 5}, {"grid.XLSX", 5, 4}, {"grid.QGF", 6, 5}};
  const std::vector<std::vector<std::string>> rows = {{"WORD", "FREQ"}, {"apple", "3"}, {"pear", "12.5%"}};
  const TextGridSource grid(rows, {10, 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestFolders t;
    const fs::path folder = t.root() / "data";
    test::ScriptedUiServices ui;
    TSaveInfoDlg dialog(ui);
    const int points = test::WalkWriteFailures({
        .folders = {folder},
        .setup =
            [&] {
              fs::remove_all(folder);
              t.Write(std::string("data/") + c.name, "the earlier grid");
            },
        .operation =
            [&] {
              ui.shown.clear();
              ui.Queue(test::SavedAs{folder / c.name, c.entry});
              dialog.SaveTableToDisk(true, "Save", grid);
              std::string told;
              for (const std::string& s : ui.shown) told += s + "\n";
              return told;
            },
        .fileNames = {c.name},
        .successTexts = {},
    });
    EXPECT_EQ(points, c.points);
  }
}

TEST(NormFileFailures, ANormFileIsSavedWholeOrTheEarlierOneStays) {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  RunState state(ui);
  state.KeywordFreqList.SetValue(state.KeywordFreqList.Add("apple"), 1, 3);
  state.TotalWordsRead = 100;
  const int points =
      test::WalkSaveFailures(t, "words.wnorm", [&](const fs::path& p) { SaveNormFile(p, state, "settings", true); });
  EXPECT_EQ(points, 5);
}

}  // namespace lexi
