// Small helpers shared by the benchmark programs: wall-clock timing, the
// process's peak resident memory and a fast deterministic xorshift source.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace lexi::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of this process (user + system) in seconds: on a machine shared
// with other work it shows what the wall clock hides.
inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds of the calling thread alone (with workers, the time the
// driving thread spends bounds how fast any number of them can go).
inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Peak resident set size of this process in MiB (ru_maxrss is in kB).
inline double PeakMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Wall-clock and CPU seconds of one run.
struct Timing {
  double wall = 0, cpu = 0;
};

// The run of median wall time among 3.
template <class Fn>
Timing Median3(Fn&& fn) {
  std::vector<Timing> runs;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    fn();
    runs.push_back({Seconds(t0), CpuSeconds() - c0});
  }
  std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
  return runs[1];
}

// The median of 5 runs, in CPU milliseconds of this process (the machine
// may be shared; on an idle core the wall clock shows the same).
inline double MedianCpuMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const double t0 = CpuSeconds();
    run();
    times.push_back((CpuSeconds() - t0) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ULL;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Uniform in [0, 1) from the top 53 bits.
  double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

// A comma-separated list of integers from the command line ("2000,5000").
inline std::vector<int> ParseIntList(const char* text) {
  std::vector<int> values;
  for (const char* p = text; *p;) {
    values.push_back(std::atoi(p));
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return values;
}

}  // namespace lexi::bench
