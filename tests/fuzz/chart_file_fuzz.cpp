// Fuzz target: the chart file reader on arbitrary bytes. Every input either
// reads into a model within the file's limits, which then writes and reads
// back the same, or gives a ChartFileError; nothing may crash or allocate
// by a declared count.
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
    // What was read writes a file that reads back to the same bytes.
    const std::string again = lexi::ChartFileBytes(chart);
    if (lexi::ChartFileBytes(lexi::ParseChartFile(again)) != again) std::abort();
  } catch (const lexi::ChartFileError&) {
  }
  return 0;
}
