// Fuzz target: the chart file reader on arbitrary bytes. Every input either
// reads into a model within the file's limits, or gives a ChartFileError;
// nothing may crash or allocate by a declared count. A model read writes a
// file that reads back; once written by us, the bytes are stable (a font
// string whose size disagrees with its height settles on the size, which
// the format lets decide).
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh chart_file 180 maps/ChartFile.cpp maps/ChartModel.cpp maps/FontString.cpp platform/IniFile.cpp platform/AtomicFile.cpp platform/TextFile.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "maps/ChartFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const lexi::ChartModel chart = lexi::ParseChartFile(bytes);
    if (chart.series.size() > static_cast<size_t>(lexi::kChartFileMaxSeries)) std::abort();
    size_t points = 0;
    for (const auto& s : chart.series) points += s.points.size();
    if (points > size) std::abort();
    const std::string once = lexi::ChartFileBytes(chart);
    const std::string twice = lexi::ChartFileBytes(lexi::ParseChartFile(once));
    if (lexi::ChartFileBytes(lexi::ParseChartFile(twice)) != twice) std::abort();
  } catch (const lexi::ChartFileError&) {
  }
  return 0;
}
