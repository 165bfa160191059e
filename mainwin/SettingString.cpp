/*
 * Builds the settings line by appending each field followed by a TAB, so fields 1 to 8 each end in
 * a TAB and the valid characters close the line without one. A file that is not in use still gives
 * an empty field, so the later fields keep their positions.
 */
#include "mainwin/SettingString.h"

#include "engine/UiHelpers.h"

namespace lexi {

std::string GetSettingString(const AnalysisOptions& o) {
  std::string line;
  auto field = [&line](const std::string& text) {
    line += text;
    line += '\t';
  };
  field(o.SubstitutionActive ? o.ChangeL : std::string());
  field(o.ExclusionActive ? o.ExclusionL : std::string());
  field(o.StemmingActive ? o.StemmingList : std::string());
  field(o.PreprocessingActive ? o.PreprocessingList : std::string());
  field(std::to_string(o.IncludeLevel));
  std::string letters;
  // The letters follow this list's order, one "T" or "F" per flag.
  for (bool flag : {o.CatOnly, o.Collapse, o.Overlap, o.ForceInclude, o.ForceExclude, o.ExcludeCName, o.InBraces,
                    o.IgnoreBracket, o.InBracket, o.SampleOnly, o.ProcessNumeric, o.CaseSensitive, o.MinStatF,
                    o.MinStatF2})
    letters += BoolToTF(flag);
  field(letters);
  field(std::to_string(o.MinStat));
  field(std::to_string(o.MinStat2));
  line += o.ValidChar2;
  return line;
}

}  // namespace lexi
