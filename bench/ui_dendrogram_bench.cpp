// The dendrogram of a 5,000-keyword clustering on one core (offscreen):
//   the layout in "Arial" for an 800 x 600 control, the paint of one
//   800 x 600 band in the middle of the tree, and the full-image render that
//   copies, saved pictures and printouts use (time and memory). The tree is
//   scipy's group-average linkage of a 5,000 x 50,000 keyword-by-case
//   occurrence matrix (Jaccard), made in the same run by
//   tools/make_dendrogram_tree.py, which also times its pdist + linkage:
//   the layout is compared with that clustering time.
// Run from the repository root:
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_dendrogram_bench [leaves] [cases]
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "maps/DendrogramLayout.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/DendrogramPainter.h"

namespace ui_dendrogram_bench {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace ui_dendrogram_bench

int main(int argc, char** argv) {
  using namespace ui_dendrogram_bench;
  QApplication app(argc, argv);
  const int leaves = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int cases = argc > 2 ? std::atoi(argv[2]) : 50000;
  const fs::path dir = fs::temp_directory_path() / ("ui_dendrogram_bench_" + std::to_string(::getpid()));
  const std::string command = "/usr/bin/python3 tools/make_dendrogram_tree.py " + std::to_string(leaves) + " " +
                              std::to_string(cases) + " 8 11 '" + dir.string() + "'";
  double linkageSeconds = 0;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256] = {0};
    while (std::fgets(buf, sizeof buf, pipe)) std::sscanf(buf, "linkage_seconds %lf", &linkageSeconds);
    ::pclose(pipe);
  }
  const auto clusterFile = ReadLines(dir / "clusters.txt"), steps = ReadLines(dir / "steps.txt");
  std::vector<lexi::ClusterListEntry> clusters;
  for (const std::string& line : ReadLines(dir / "list.txt")) {
    const size_t tab = line.find('\t');
    clusters.push_back({line.substr(0, tab), std::stod(line.substr(tab + 1))});
  }
  fs::remove_all(dir);
  if (clusterFile.empty() || linkageSeconds <= 0) {
    std::fprintf(stderr, "ui_dendrogram_bench: the tree script failed (run from the repository root)\n");
    return 1;
  }

  lexi::DendrogramOptions options;
  options.clusterCount = 8;
  options.controlWidth = 800;
  options.controlHeight = 600;
  options.title = "Keyword dendrogram";
  const lexi::QtTextMeasurer arial;
  std::string error;
  std::optional<lexi::DendrogramLayout> layout;
  const double layoutMs = lexi::bench::MedianCpuMs([&] {
    layout = lexi::LayoutDendrogram(clusterFile, steps, clusters, options, arial, error);
  });
  if (!layout) {
    std::fprintf(stderr, "ui_dendrogram_bench: %s\n", error.c_str());
    return 1;
  }
  options.bySimilarity = true;
  const double similarityMs = lexi::bench::MedianCpuMs([&] {
    lexi::LayoutDendrogram(clusterFile, steps, clusters, options, arial, error);
  });

  QImage band(800, 600, QImage::Format_RGB32);
  const int top = layout->height / 2;
  const double paintMs = lexi::bench::MedianCpuMs([&] {
    QPainter p(&band);
    p.translate(0, -top);
    lexi::PaintDendrogram(p, *layout, QRect(0, top, 800, 600));
  });

  const auto shared = std::make_shared<const lexi::DendrogramLayout>(*layout);
  const double rssBefore = lexi::bench::PeakMiB();
  const double t0 = lexi::bench::CpuSeconds();
  const QImage whole = lexi::RenderPicture(lexi::DendrogramPicture(shared));
  const double renderMs = (lexi::bench::CpuSeconds() - t0) * 1000;

  std::printf("ui_dendrogram_bench: %d leaves over %d cases, picture %d x %d at %d pt (row %d px)\n", leaves, cases,
              layout->width, layout->height, layout->fontSize, layout->lineHeight);
  std::printf("  scipy pdist + linkage: %.2f s\n", linkageSeconds);
  std::printf("  layout by step: %.1f ms (%.3f %% of the clustering), by similarity: %.1f ms\n", layoutMs,
              layoutMs / 10 / linkageSeconds, similarityMs);
  std::printf("  paint of one 800 x 600 band: %.1f ms\n", paintMs);
  std::printf("  full image: %.0f ms, %.0f MiB image, peak RSS %.0f -> %.0f MiB\n", renderMs,
              static_cast<double>(whole.sizeInBytes()) / (1024.0 * 1024.0), rssBefore, lexi::bench::PeakMiB());
  return 0;
}
