#pragma once
// The chart file ".QVX": a chart model with its data, as ini text (cp1252,
// CRLF): a section "Chart" with the layout version and the chart's
// settings, one section per axis, then one section per series with its
// settings and its points ("P1" .. "Pn": x, y, z, colour and label, TAB
// separated). Fonts are font strings.
//
// The layout version rises when keys are added: a file of an earlier
// version reads with the defaults of the keys it lacks, and its choices
// are checked against the kinds and styles its version knew.
//
// A chart file comes from outside: reading checks every number and count,
// refuses sizes beyond the limits below before allocating by them, ignores
// keys it does not know, and reports a malformed file as a ChartFileError
// whose message names the line.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "maps/ChartModel.h"

namespace lexi {

class ChartFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint64_t kChartFileMaxBytes = 128ull << 20;
inline constexpr int kChartFileMaxSeries = 10'000;  // a row chart has a series per selected keyword
inline constexpr int kChartFileMaxPoints = 2'000'000;  // over all series
inline constexpr int kChartFileMaxLines = 64;          // title lines of the chart or an axis
inline constexpr size_t kChartFileMaxText = 4096;      // one label, title line or font string

// The file's bytes. Line breaks and TABs inside texts are written as blanks.
// A chart beyond the limits is refused (ChartFileError) rather than written
// as a file that would not read back.
std::string ChartFileBytes(const ChartModel& chart);
// Parses a chart file's bytes; throws ChartFileError.
ChartModel ParseChartFile(std::string_view bytes);

// Writes through a work file renamed over the target; throws FileError.
void WriteChartFile(const std::filesystem::path& path, const ChartModel& chart);
// Throws ChartFileError for a malformed file, FileError when it cannot be read.
ChartModel ReadChartFile(const std::filesystem::path& path);

}  // namespace lexi
