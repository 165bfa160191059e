// Cost of the converging probability functions: one call per keyword row of
// a crosstab, at small and at large degrees of freedom.
//   build/release/bench/probability_bench [rows]   (default 10000)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/Probability.h"

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  for (double df : {5.0, 50.0, 2000.0, 50000.0}) {
    double sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) sum += lexi::ChiSquareProb(df, df * (0.9 + 0.2 * i / rows));
    const double chi = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) sum += lexi::FProb(0.5 + 2.0 * i / rows, 4, df);
    const double f = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) sum += lexi::StudentTProb(3.0 * i / rows, df);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("df = %6.0f  %d calls: ChiSquareProb %.4f s  FProb %.4f s  StudentTProb %.4f s  (sum %g)\n", df, rows,
                chi, f, t, sum);
  }
  return 0;
}
