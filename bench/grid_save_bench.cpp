// Saving result grids: a 200,000-row, 8-column frequency grid in every
// format and a 500-keyword crosstab by cases (50,001 columns) in the
// formats a worksheet cannot hold. Cells are made when the writer asks for
// them, as the window's grids do, so the figures are the writers' own.
//   taskset -c 2 build/release/bench/grid_save_bench [FOLDER]
// The worksheet runs first so that its peak memory is its own.
#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/GridSaving.h"
#include "bench/BenchUtil.h"

namespace lexi::bench {

namespace grid_save_bench {

// Like the frequency grid: a word, then counts and percents.
class FrequencyGrid : public GridSource {
 public:
  int RowCount() const override { return 200001; }
  int ColCount() const override { return 8; }
  std::string CellText(int row, int col) const override {
    static const char* kHeaders[] = {"", "FREQUENCY", "% SHOWED", "% PROCESSED", "% TOTAL", "NB CASES", "% CASES",
                                     "TF \x95 IDF"};
    if (row == 0) return kHeaders[col];
    char buf[64];
    switch (col) {
      case 0: std::snprintf(buf, sizeof buf, "WORD%06d", row); break;
      case 1: std::snprintf(buf, sizeof buf, "%d", 200001 - row); break;
      case 5: std::snprintf(buf, sizeof buf, "%d", (200001 - row) / 3 + 1); break;
      case 7: std::snprintf(buf, sizeof buf, "%.1f", 1000.0 / row); break;
      default: std::snprintf(buf, sizeof buf, "%3.1f%%", 100.0 / (row + col)); break;
    }
    return buf;
  }
  int ColumnWidth(int col) const override { return col == 0 ? 120 : 64; }
};

// Like a crosstab by cases: mostly empty counts.
class CasesCrosstab : public GridSource {
 public:
  int RowCount() const override { return 501; }
  int ColCount() const override { return 50001; }
  std::string CellText(int row, int col) const override {
    if (row == 0) return col == 0 ? std::string() : std::to_string(col);
    if (col == 0) return "KEYWORD" + std::to_string(row);
    const unsigned h = static_cast<unsigned>(row) * 2654435761u ^ static_cast<unsigned>(col) * 40503u;
    return h % 20 == 0 ? std::to_string(1 + h % 7) : std::string();
  }
  int ColumnWidth(int) const override { return 50; }
};

void Time(const GridSource& grid, GridFormat format, const std::filesystem::path& file, const char* what) {
  const auto t0 = Clock::now();
  WriteGridInFormat(grid, format, file);
  const double s = Seconds(t0);
  std::printf("%-34s %8.3f s  %10.1f MB  peak %.1f MiB\n", what, s,
              static_cast<double>(std::filesystem::file_size(file)) / 1e6, PeakMiB());
}

}  // namespace grid_save_bench

}  // namespace lexi::bench

int main(int argc, char** argv) {
  using namespace lexi;
  using namespace lexi::bench::grid_save_bench;
  const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  FrequencyGrid freq;
  CasesCrosstab cross;
  std::printf("peak before saving: %.1f MiB\n", lexi::bench::PeakMiB());
  Time(freq, GridFormat::Excel, folder / "bench_freq.XLSX", "frequency 200,001 x 8 worksheet");
  Time(freq, GridFormat::Text, folder / "bench_freq.TXT", "frequency 200,001 x 8 text");
  Time(freq, GridFormat::Tab, folder / "bench_freq.TAB", "frequency 200,001 x 8 tab");
  Time(freq, GridFormat::Csv, folder / "bench_freq.CSV", "frequency 200,001 x 8 csv");
  Time(freq, GridFormat::Html, folder / "bench_freq.HTM", "frequency 200,001 x 8 html");
  Time(freq, GridFormat::GridFile, folder / "bench_freq.QGF", "frequency 200,001 x 8 grid file");
  Time(cross, GridFormat::Tab, folder / "bench_cross.TAB", "crosstab 501 x 50,001 tab");
  Time(cross, GridFormat::Text, folder / "bench_cross.TXT", "crosstab 501 x 50,001 text");
  Time(cross, GridFormat::Csv, folder / "bench_cross.CSV", "crosstab 501 x 50,001 csv");
  Time(cross, GridFormat::Html, folder / "bench_cross.HTM", "crosstab 501 x 50,001 html");
  Time(cross, GridFormat::GridFile, folder / "bench_cross.QGF", "crosstab 501 x 50,001 grid file");
  for (const char* n : {"bench_freq.XLSX", "bench_freq.TXT", "bench_freq.TAB", "bench_freq.CSV", "bench_freq.HTM",
                        "bench_freq.QGF", "bench_cross.TAB", "bench_cross.TXT", "bench_cross.CSV", "bench_cross.HTM",
                        "bench_cross.QGF"})
    std::filesystem::remove(folder / n);
  return 0;
}
