// Options files, dictionaries and exclusion lists under failing system
// calls: each call of a save fails in turn, the earlier file stays byte for
// byte, and the failure names the file and the system's reason.
#include <gtest/gtest.h>

#include "engine/AnalysisOptions.h"
#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "engine/HostVariables.h"
#include "engine/OptionsFiles.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace fs = std::filesystem;

TEST(OptionsFileFailures, AnOptionsFileKeepsItsEarlierBytesWhenTheSaveFails) {
  test::TestFolders t;
  const fs::path folder = t.root() / "data";
  test::ScriptedUiServices ui;
  RunSettings settings(t.folders);
  AnalysisOptions options;
  options.MaxPct = 45;
  const int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            // The sibling program's sections are kept by a save.
            t.Write("data/STUDY.OPT", "[Other]\r\nKeep=1\r\n[Lexitune]\r\nMaxPct=50\r\n");
          },
      .operation =
          [&] {
            ui.shown.clear();
            const bool saved = settings.SaveOptions(folder / "STUDY.OPT", options, ui);
            std::string told = saved ? "saved" : "";
            for (const std::string& s : ui.shown) told += s + "\n";
            return told;
          },
      .fileNames = {"STUDY.OPT"},
      .successTexts = {"saved"},
  });
  EXPECT_EQ(points, 5);  // work file, bytes, mode, flush, rename
}

TEST(DictionaryFileFailures, ADictionaryAndItsExclusionListKeepTheirEarlierBytes) {
  test::TestFolders t;
  const fs::path source = t.Write("master/SOURCE.CAT", "FOOD\r\n\tAPPLE*\r\n\tPEAR\r\n");
  CategoryTree tree;
  LoadCategoryTree(tree, source);
  EXPECT_EQ(test::WalkSaveFailures(t, "STUDY.CAT", [&](const fs::path& p) { SaveCategoryTree(tree, p); }), 5);
  EXPECT_EQ(test::WalkSaveFailures(t, "STUDY.EXC", [](const fs::path& p) { SaveExclusionFile(p, {"THE", "A"}); }), 5);
}

TEST(HostMetadataFailures, DescriptionsAndValueLabelsKeepTheirEarlierBytes) {
  test::TestFolders t;
  EXPECT_EQ(test::WalkSaveFailures(t, "SURVEY.STR",
                                   [](const fs::path& p) {
                                     AppendStrLines(p.parent_path() / "SURVEY.DBF", {StrCountLine("KW1", "A word", true)});
                                   }),
            5);
  EXPECT_EQ(test::WalkSaveFailures(t, "SURVEY.VLB",
                                   [](const fs::path& p) {
                                     AppendVlbLines(p.parent_path() / "SURVEY.DBF", VlbBlock("KW1", {"1 = 'One'"}));
                                   }),
            5);
}

}  // namespace lexi
