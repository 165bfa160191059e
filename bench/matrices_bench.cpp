// Shrinking an n x n similarity matrix the way clustering does: n - 1 merges,
// each deleting one column and one row. Compares SingleMatrix with a plain
// cell-by-cell shift of the same deletes.
//   build/release/bench/matrices_bench [n ...]   (default 2000 5000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/Matrices.h"

namespace {

// Wall-clock seconds since start, from the monotonic steady clock, so changes to the system time
// cannot skew the result.
double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times n - 1 merges on a 1-based SingleMatrix. The fill is outside the timing. The value left in
// cell (1,1) goes to checksum for main to print.
double ShrinkSingleMatrix(int n, unsigned seed, float& checksum) {
  lexi::SingleMatrix m(n, n);
  // Each value is (r*31 + c*17) % 101, so it lies in 0..100. For example, r = 1 and c = 1 gives 48
  // % 101 = 48.
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) m.Put(r, c, static_cast<float>((r * 31 + c * 17) % 101));
  std::mt19937 rng(seed);
  const auto start = std::chrono::steady_clock::now();
  for (int size = n; size > 1; --size) {
    // b lies in 2..size, so row and column 1 are never chosen. At size 2, rng() % 1 is 0, so b is
    // 2.
    const int b = 2 + static_cast<int>(rng() % (size - 1));
    m.DeleteColumn(b, size, size - 1);
    m.DeleteRow(b, size, size - 1);
  }
  const double s = Seconds(start);
  checksum = m.Get(1, 1);
  return s;
}

// Uses the same fill formula and the same seed as ShrinkSingleMatrix, but with 0-based indices.
// Both loops therefore delete the same positions.
double ShrinkNaive(int n, unsigned seed, float& checksum) {
  std::vector<std::vector<float>> m(n, std::vector<float>(n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) m[r][c] = static_cast<float>(((r + 1) * 31 + (c + 1) * 17) % 101);
  std::mt19937 rng(seed);
  const auto start = std::chrono::steady_clock::now();
  for (int size = n; size > 1; --size) {
    // b lies in 1..size-1, which is the 0-based form of 2..size.
    const int b = 1 + static_cast<int>(rng() % (size - 1));  // 0-based of 2 + ...
    // Moves columns b+1..size-1 one place left in every row still in use.
    for (int r = 0; r < size; ++r)
      for (int c = b; c < size - 1; ++c) m[r][c] = m[r][c + 1];
    // Then moves the rows below b up by one. Cells past the shrunken size are left in place and
    // never read again.
    for (int r = b; r < size - 1; ++r)
      for (int c = 0; c < size; ++c) m[r][c] = m[r + 1][c];
  }
  const double s = Seconds(start);
  checksum = m[0][0];
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {2000, 5000};
  for (int n : sizes) {
    float a = 0, b = 0;
    const double fast = ShrinkSingleMatrix(n, 42, a);
    std::printf("n = %5d  SingleMatrix deletes: %8.3f s", n, fast);
    // Each step shifts about size squared cells, so the whole run grows as n cubed. The naive
    // version is therefore timed only up to 2000.
    if (n <= 2000) {
      const double naive = ShrinkNaive(n, 42, b);
      std::printf("   cell-by-cell shifts: %8.3f s", naive);
    }
    std::printf("   (checksum %g)\n", static_cast<double>(a));
  }
  return 0;
}
