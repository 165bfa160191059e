// The settings line of a count and the norm menu's rules.
#include "mainwin/NormCommands.h"

#include <gtest/gtest.h>

#include "mainwin/SettingString.h"

namespace lexi {
namespace norm_commands_test {

// The expected line is TAB-separated: the category list, the exclusion list, the stemming name,
// the preprocessing name, IncludeLevel, a 14-letter T/F block, MinStat, MinStat2 and ValidChar2.
// Each of the first four fields is empty when its Active switch is off, but the level is written
// in every case.
TEST(SettingString, FieldsOfTheCountInTheirOrder) {
  AnalysisOptions o;
  o.ChangeL = "/data/STUDY.CAT";
  o.ExclusionL = "/data/STOP.EXC";
  o.StemmingList = "English";
  o.PreprocessingList = "UPPER";
  o.IncludeLevel = 3;
  o.MinStat = 12;
  o.MinStat2 = 7;
  o.ValidChar2 = "_'-@";
  struct Case {
    bool categorize, exclude, lemmatize, preprocess;
    const char* line;
  };
  // The rows cover all switches on, all off and the two alternating mixes, so each of the four
  // fields is seen both filled and empty.
  const Case cases[] = {
      {true, true, true, true, "/data/STUDY.CAT\t/data/STOP.EXC\tEnglish\tUPPER\t3\t"},
      {false, true, false, true, "\t/data/STOP.EXC\t\tUPPER\t3\t"},
      {true, false, true, false, "/data/STUDY.CAT\t\tEnglish\t\t3\t"},
      {false, false, false, false, "\t\t\t\t3\t"},
  };
  for (const Case& c : cases) {
    o.SubstitutionActive = c.categorize;
    o.ExclusionActive = c.exclude;
    o.StemmingActive = c.lemmatize;
    o.PreprocessingActive = c.preprocess;
    // The defaults' letters: only "Exclude words equal to category names"
    // and the two "frequency" choices are on.
    EXPECT_EQ(GetSettingString(o), std::string(c.line) + "FFFFFTFFFFFFTT\t12\t7\t_'-@");
  }
  // Each letter follows its own switch.
  AnalysisOptions all;
  // All fourteen switches are cleared first, including the three that default to on, so only the
  // switches set in the loop below show as T.
  for (bool* flag : {&all.CatOnly, &all.Collapse, &all.Overlap, &all.ForceInclude, &all.ForceExclude,
                     &all.ExcludeCName, &all.InBraces, &all.IgnoreBracket, &all.InBracket, &all.SampleOnly,
                     &all.ProcessNumeric, &all.CaseSensitive, &all.MinStatF, &all.MinStatF2})
    *flag = false;
  std::string letters(14, 'F');
  // The member pointers are listed in the order their letters appear, so entry i of this vector is
  // the i-th letter of the block.
  const std::vector<bool AnalysisOptions::*> order = {
      &AnalysisOptions::CatOnly,      &AnalysisOptions::Collapse,       &AnalysisOptions::Overlap,
      &AnalysisOptions::ForceInclude, &AnalysisOptions::ForceExclude,   &AnalysisOptions::ExcludeCName,
      &AnalysisOptions::InBraces,     &AnalysisOptions::IgnoreBracket,  &AnalysisOptions::InBracket,
      &AnalysisOptions::SampleOnly,   &AnalysisOptions::ProcessNumeric, &AnalysisOptions::CaseSensitive,
      &AnalysisOptions::MinStatF,     &AnalysisOptions::MinStatF2};
  // Switches are turned on cumulatively, so after step i the first i+1 letters are T; at i = 1 the
  // block is TTFFFFFFFFFFFF. Searching with a TAB on each side matches the whole 14-letter field.
  for (size_t i = 0; i < order.size(); ++i) {
    all.*order[i] = true;
    letters[i] = 'T';
    const std::string line = GetSettingString(all);
    EXPECT_NE(line.find("\t" + letters + "\t"), std::string::npos) << i << " " << line;
  }
}

// In these cases saving and comparing the norm follow CategorizationActive, saving frequencies
// takes the opposite value, comparing frequencies is on in every row, and RemovenormsVisible is on
// with 12 grid columns but off with 8.
TEST(NormMenuRules, SavingFollowsCategorizationAndRemovingTheColumns) {
  struct Case {
    NormMenuState s;
    // SaveNorm, SaveFrequencies, CompareNorm, CompareFrequencies, RemovenormsVisible
    bool e[5];
  };
  const Case cases[] = {
      {{true, 8}, {true, false, true, true, false}},
      {{false, 8}, {false, true, false, true, false}},
      {{true, 12}, {true, false, true, true, true}},
      {{false, 12}, {false, true, false, true, true}},
  };
  for (const Case& c : cases) {
    const NormMenuShown m = NormMenuRules(c.s);
    // Copying the fields into an array in the same order as e lets one loop compare them and
    // report the index that differs.
    const bool got[5] = {m.SaveNorm, m.SaveFrequencies, m.CompareNorm, m.CompareFrequencies, m.RemovenormsVisible};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(got[i], c.e[i]) << "item " << i << " categorize " << c.s.CategorizationActive << " columns "
                                << c.s.GridColumns;
  }
}

}  // namespace norm_commands_test
}  // namespace lexi
