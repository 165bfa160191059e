// Fuzz target for the readers of the variable descriptions ".STR" and the
// value labels ".VLB" beside a data file. Input: 2 bytes little-endian
// length n of the ".STR" bytes, those bytes, then the ".VLB" bytes. Bad
// lines are skipped and reported, never a crash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HostVariables.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t n = size_t(data[0]) | size_t(data[1]) << 8;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view str = rest.substr(0, std::min(n, rest.size()));
  const std::string_view vlb = rest.substr(str.size());
  const auto& dir = lexi::fuzz::ScratchFolder();
  lexi::fuzz::WriteScratch(dir / "D.STR", str);
  lexi::fuzz::WriteScratch(dir / "D.VLB", vlb);
  const std::vector<std::string> fields = {"TEXT", "GROUP", "SCORE", "AGE"};
  lexi::VariableInfoList list;
  list.LoadVariableInfo(dir / "D.DBF", fields);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& name = list[i].Name;
    list.IsMissingValue(i, -9);
    list.ValueLabelText("1", name);
    list.ValueOfLabel("x", name);
    std::vector<std::string> labels;
    list.GetValueLabels(name, labels, false);
  }
  list.AddVariableInfoFrom(dir / "D.DBF", "GROUP");
  return 0;
}
