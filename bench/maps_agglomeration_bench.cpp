// Group-average agglomeration of random similarity matrices: the row-best
// version at every size, the literal scan (the tests' reference) at the
// sizes up to --literal-max, checked to give the same steps. Each time is the
// median of 3 runs (wall and CPU); the literal scan runs once.
//
//   taskset -c 2 build/release/bench/maps_agglomeration_bench /tmp/agglo [--sizes 2000,5000] [--literal-max 2000]
//
// Matrices: "random" (uniform cells) and "ties" (cells k / 10, k = 0..10),
// from a fixed seed. Each is written to DIR as S_<kind>_<n>.f32: the cells
// above the diagonal, row by row, as little-endian floats, for
//   taskset -c 2 env OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
//       /usr/bin/python3 bench/agglomeration_reference.py matrices /tmp/agglo
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/Sampling.h"
#include "maps/Agglomeration.h"

namespace fs = std::filesystem;

namespace agglomeration_bench {

lexi::SingleMatrix MakeMatrix(int n, bool ties, const fs::path& file) {
  lexi::SplitMix64 rng(ties ? 10 : 11);
  lexi::SingleMatrix s(n, n);
  std::vector<float> upper;
  upper.reserve(static_cast<std::size_t>(n) * (n - 1) / 2);
  for (int i = 1; i <= n; ++i) {
    s.Put(i, i, 1.0f);
    for (int j = i + 1; j <= n; ++j) {
      const float v = ties ? static_cast<float>(static_cast<int>(rng.Next() % 11) / 10.0)
                           : static_cast<float>(rng.Uniform());
      s.Put(i, j, v);
      s.Put(j, i, v);
      upper.push_back(v);
    }
  }
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(upper.data()), static_cast<std::streamsize>(upper.size() * sizeof(float)));
  return s;
}

lexi::SingleMatrix Copy(lexi::SingleMatrix& s, int n) {
  lexi::SingleMatrix c(n, n);
  for (int i = 1; i <= n; ++i) std::memcpy(c.RowCells(i), s.RowCells(i), sizeof(float) * static_cast<std::size_t>(n));
  return c;
}

}  // namespace agglomeration_bench

int main(int argc, char** argv) {
  using namespace lexi;
  using namespace agglomeration_bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: maps_agglomeration_bench DIR [--sizes 2000,5000] [--literal-max 2000]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  std::vector<int> sizes = {2000, 5000};
  int literalMax = 2000;
  for (int i = 2; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--sizes")) sizes = lexi::bench::ParseIntList(argv[++i]);
    else if (!std::strcmp(argv[i], "--literal-max")) literalMax = std::atoi(argv[++i]);
  }
  for (int n : sizes)
    for (bool ties : {false, true}) {
      const char* kind = ties ? "ties" : "random";
      SingleMatrix s = MakeMatrix(n, ties, dir / ("S_" + std::string(kind) + "_" + std::to_string(n) + ".f32"));
      ClusterSteps fast;
      const bench::Timing t = bench::Median3([&] { fast = AgglomerateClusters(s, n, MergeOrder::LargestFirst); });
      std::printf("%-6s n=%d: row-best %.3f s (cpu %.3f)", kind, n, t.wall, t.cpu);
      if (n <= literalMax) {
        SingleMatrix copy = Copy(s, n);
        const auto t0 = bench::Clock::now();
        const double c0 = bench::CpuSeconds();
        const ClusterSteps scan = AgglomerateClustersByScan(std::move(copy), n, MergeOrder::LargestFirst);
        const double wall = bench::Seconds(t0), cpu = bench::CpuSeconds() - c0;
        const bool same = scan.Merges == fast.Merges && scan.MergeValues == fast.MergeValues;
        std::printf("; literal scan %.3f s (cpu %.3f), %.0f times slower, same steps: %s", wall, cpu, wall / t.wall,
                    same ? "yes" : "NO");
      }
      std::printf("\n");
    }
  return 0;
}
