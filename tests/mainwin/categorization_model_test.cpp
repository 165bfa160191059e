// The categorization model: the lines of a compiled fixture dictionary with
// the totals of a run, the ".wcat" file inflated by Python's own zlib, and
// the settings line's switches.
#include "mainwin/CategorizationModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/MainSession.h"
#include "mainwin/SettingString.h"
#include "platform/PackedList.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace categorization_model_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// MODEL.CAT and MODEL.EXC compiled in a session, with the totals of a run
// whose words weigh 0.1 and 0.2.
struct Model {
  // The members are built in declaration order, so dirs, ui and dm exist before the session s that
  // takes them.
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  MainSession s{{}, dirs.folders, ui, dm};

  // The flag sets SubstitutionActive, so Model(false) builds a session whose categorization list
  // is switched off.
  explicit Model(bool categorization = true) {
    const fs::path cat =
        dirs.Write("dict/MODEL.CAT", test::ReadBytes(test::Fixture("categorization_model/MODEL.CAT")));
    const fs::path exc =
        dirs.Write("dict/MODEL.EXC", test::ReadBytes(test::Fixture("categorization_model/MODEL.EXC")));
    s.Options.ChangeL = cat.string();
    s.Options.ExclusionL = exc.string();
    s.Options.SubstitutionActive = categorization;
    s.Options.ExclusionActive = true;
    // The exclusion words are read from the copied file; they give THE and OF under [Exclusion
    // list].
    s.ExclusionWords = ReadExclusionFile(exc);
    LoadCategoryTree(s.Tree, cat);
    EXPECT_TRUE(s.CompileTree().Compiled);
    RunState& st = s.State;
    // The two word weights sum to the "Words 0.3" statistic: 0.1 + 0.2.
    st.WordFreqList.AddCount("BREAD", 1, 0.1);
    st.WordFreqList.AddCount("TOAST", 2, 0.2);
    FillWordGrid(st);
    st.TotalWordsRead = 12.5;
    st.ValidCaseCount = 3;
    // Column 2 of keyword i is set to 1.0 + i, so the two compiled keywords FOOD and RULES read
    // back as 1 and 2 under [Inclusion list].
    for (int i = 0; i < st.KeywordFreqList.Count(); ++i) st.KeywordFreqList.SetValue(i, 2, 1.0 + i);
  }
  Lines Info() const {
    Lines lines;
    GetCategorizationInfo(s, lines);
    return lines;
  }
};

// The golden lines after the settings line.
const Lines kGolden = {
    "[Exclusion list]",
    "THE",
    "OF",
    "[Categorization list]",
    "@TREAT\tRULES\t2",
    "BREAD\tFOOD\t1",
    "CAKE*\tFOOD\t0.25",
    "ICE_CREAM\tFOOD\t1.5",
    "[Rules]",
    "@TREAT\t#FOOD\t3\tBREAD\t0\t0\t\t3\t3",
    "[Rule words]",
    "BREAD\t#FOOD",
    "BREAD\tBREAD",
    "CAKE*\t#FOOD",
    "ICE_CREAM\t#FOOD",
    "SWEET\t#FOOD",
    "[Statistics]",
    "Cases\t3",
    "Words\t0.3",
    "Processed\t12.5",
    "[Inclusion list]",
    "FOOD\t1",
    "RULES\t2",
};

TEST(CategorizationModel, LinesOfAFixtureRun) {
  Model m;
  const Lines lines = m.Info();
  ASSERT_FALSE(lines.empty());
  // The first line is the settings string itself; the golden lines are compared only after it.
  EXPECT_EQ(lines.front(), GetSettingString(m.s.Options));
  EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), kGolden);
}

TEST(CategorizationModel, InactiveListsKeepTheirHeadingsOnly) {
  Model m(false);
  m.s.Options.ExclusionActive = false;
  const Lines lines = m.Info();
  const auto at = [&](const char* heading) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), heading) - lines.begin());
  };
  // With both lists off, the headings sit at 1, 2 and 3 with no entries between them.
  EXPECT_EQ(at("[Exclusion list]"), 1u);
  EXPECT_EQ(at("[Categorization list]"), 2u);
  EXPECT_EQ(at("[Rules]"), 3u);
  // The settings line starts with two empty fields, so no dictionary path is written while the
  // lists are off.
  EXPECT_EQ(lines[0].substr(0, 2), "\t\t");  // no dictionary paths in the settings line
}

TEST(CategorizationModel, WcatInflatesToTheLinesAndEnd) {
  Model m;
  const fs::path models = m.s.Settings.ModelsFolder;
  // The chosen name ends in ".model", but the file written and inflated is out/first.wcat.
  m.ui.Queue(m.dirs.root() / "out/first.model");
  fs::create_directories(m.dirs.root() / "out");
  fs::path folder;
  ContentAnalysisModel1Click(m.s, folder);
  // The first save dialog starts in the models folder of the settings. The folder argument then
  // receives the folder that was chosen.
  EXPECT_EQ(m.ui.lastSaveChoice.initialFolder, models);
  EXPECT_EQ(m.ui.lastSaveChoice.filter, "Lexitune categorization model (*.wcat)|*.wcat");
  EXPECT_EQ(m.ui.lastSaveChoice.defaultExtension, "WCAT");
  EXPECT_EQ(folder, m.dirs.root() / "out");

  // The .wcat file must inflate to the same lines as Info plus a closing "[End]", joined with CR
  // LF.
  Lines want = m.Info();
  want.push_back("[End]");
  EXPECT_EQ(test::RunFixtureScript("categorization_model/inflate.py", {(m.dirs.root() / "out/first.wcat").string()}),
            JoinLinesCrlf(want));

  // The next time it starts in the folder used last. A name that cannot
  // be written (a folder holds it) is reported and left as it was.
  const fs::path inner = m.dirs.Write("out/taken.wcat/keep", "old");
  // A folder already named taken.wcat stands where the file would go. The chosen name has an
  // upper-case extension, but the error message names the path with ".wcat".
  m.ui.Queue(m.dirs.root() / "out/taken.WCAT");
  ContentAnalysisModel1Click(m.s, folder);
  EXPECT_EQ(m.ui.lastSaveChoice.initialFolder, m.dirs.root() / "out");
  const fs::path taken = m.dirs.root() / "out/taken.wcat";
  EXPECT_EQ(m.ui.shown.back().rfind("error: ", 0), 0u) << m.ui.shown.back();
  EXPECT_NE(m.ui.shown.back().find(taken.string()), std::string::npos) << m.ui.shown.back();
  // The failed save leaves the folder's contents as they were.
  EXPECT_EQ(test::ReadBytes(inner), "old");
}

TEST(CategorizationModel, FourteenSwitchLetters) {
  // In the order of the settings line.
  bool AnalysisOptions::* const switches[] = {
      &AnalysisOptions::CatOnly,       &AnalysisOptions::Collapse,     &AnalysisOptions::Overlap,
      &AnalysisOptions::ForceInclude,  &AnalysisOptions::ForceExclude, &AnalysisOptions::ExcludeCName,
      &AnalysisOptions::InBraces,      &AnalysisOptions::IgnoreBracket, &AnalysisOptions::InBracket,
      &AnalysisOptions::SampleOnly,    &AnalysisOptions::ProcessNumeric, &AnalysisOptions::CaseSensitive,
      &AnalysisOptions::MinStatF,      &AnalysisOptions::MinStatF2};
  // Each row lists the switches turned on and the letters expected. For example, {0, 5, 9, 13}
  // puts T at those four places of the fourteen: "TFFFFTFFFTFFFT".
  const std::pair<std::vector<int>, const char*> cases[] = {
      {{}, "FFFFFFFFFFFFFF"},
      {{0, 5, 9, 13}, "TFFFFTFFFTFFFT"},
      {{1, 4, 8, 11}, "FTFFTFFFTFFTFF"},
      {{2, 3, 6, 7, 10, 12}, "FFTTFFTTFFTFTF"},
  };
  for (const auto& [on, letters] : cases) {
    AnalysisOptions o;
    // Every switch is cleared first, so no default value of AnalysisOptions shows up as a T.
    for (auto member : switches) o.*member = false;
    for (int i : on) o.*switches[i] = true;
    o.MinStat = 7;
    o.MinStat2 = 12;
    o.IncludeLevel = 2;
    const std::vector<std::string> fields = test::SplitFields(GetSettingString(o), '\t');
    // The settings line has nine tab-separated fields: IncludeLevel in field 4, the letters in
    // field 5, and MinStat and MinStat2 in fields 6 and 7.
    ASSERT_EQ(fields.size(), 9u) << letters;
    EXPECT_EQ(fields[4], "2");
    EXPECT_EQ(fields[5], letters);
    EXPECT_EQ(fields[6], "7");
    EXPECT_EQ(fields[7], "12");
  }
}

}  // namespace categorization_model_test
}  // namespace lexi
