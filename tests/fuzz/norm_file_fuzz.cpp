// Fuzz target for the norm (".wnorm") and word-frequency (".wfreq") files
// of the comparison: any bytes parse into a settings line and named lines;
// each name finds its first line, the order by name is a sorted permutation
// of the lines, and comparing the settings line with a real one never
// fails.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh norm_file 600
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "analysis/NormComparison.h"

namespace norm_file_fuzz {

void Check(std::string_view text, int64_t notANumber) {
  const lexi::ComparisonFile file = lexi::ParseComparisonFile(text, notANumber);
  for (size_t i = 0; i < file.Lines.size(); ++i) {
    const lexi::ComparisonFile::Line& line = file.Lines[i];
    if (line.Name.empty() || line.Name.find_first_of("\t\r\n") != std::string::npos) std::abort();
    if (!line.IsNumber && line.Value != notANumber) std::abort();
    const lexi::ComparisonFile::Line* found = file.Find(line.Name);
    if (!found || found->Name != line.Name || found > &line) std::abort();
  }
  const std::vector<uint32_t>& order = file.SortedOrder();
  if (order.size() != file.Lines.size()) std::abort();
  std::vector<bool> seen(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] >= order.size() || seen[order[i]]) std::abort();
    seen[order[i]] = true;
    if (i > 0 && file.Lines[order[i]].Name < file.Lines[order[i - 1]].Name) std::abort();
  }
  lexi::CompareSettingLines(file.SettingsLine,
                            "D:\\Dict\\STUDY.CAT\t\t\t\t1\tFFFFFTFFFFFFTT\t30\t30\t_'-");
}

}  // namespace norm_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  norm_file_fuzz::Check(text, lexi::kNormNotANumber);
  norm_file_fuzz::Check(text, lexi::kFrequencyNotANumber);
  return 0;
}
