// The crosstab's association statistics at scale: 2,000 keywords x 50,000
// cases (about 3.5 million keyword records, Zipf-like case coverage), each
// statistic type for each value kind against a coded variable (10 values),
// the ordinal and correlation types against a fine-grained one (2,000
// values), and the tabulation itself (by variable, by keywords).
//
//   crosstab_stats_bench [cases] [keywords]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "bench/BenchUtil.h"
#include "bench/CrosstabCorpus.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  const uint32_t cases = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 50000;
  const int keywords = argc > 2 ? std::atoi(argv[2]) : 2000;

  auto t0 = Clock::now();
  bench::CrosstabCorpus corpus(cases, keywords, 10);
  const CaseRecordStore& store = corpus.store;
  const CrosstabInput& in = corpus.in;
  std::printf("store: %u cases, %d keywords, %llu records, built in %.2f s\n", cases, keywords,
              static_cast<unsigned long long>(store.RowCount()), Seconds(t0));

  // Tabulation.
  for (int J : {2, 0}) {
    for (int kind : {0, 1}) {
      CrosstabState s;
      CrosstabChoices ch;
      ch.CrossWithIndex = J;
      ch.ValueKind = kind;
      t0 = Clock::now();
      s.BuildCrosstab(in, ch);
      std::printf("tabulate %-18s %-17s %7.3f s\n", J == 0 ? "<other keywords>" : "coded variable",
                  kind ? "case occurrence" : "keyword frequency", Seconds(t0));
    }
  }

  // Statistics: one pass per type, value kind and variable.
  const char* kinds[] = {"occurrence", "frequency", "relative freq."};
  double worst = 0;
  for (int J : {2, 3}) {
    std::printf("\nstatistics against the %s variable (s per pass over %d keywords)\n",
                J == 2 ? "coded (10 values)" : "fine (2,000 values)", keywords);
    std::printf("%-14s", "type");
    for (const char* k : kinds) std::printf(" %15s", k);
    std::printf("\n");
    for (int type = 1; type < kStatisticTypeCount; ++type) {
      std::printf("%-14s", std::string(StatisticHeading(type)).c_str());
      for (int kind = 0; kind < 3; ++kind) {
        CrosstabState s;
        CrosstabChoices ch;
        ch.CrossWithIndex = J;
        ch.ValueKind = kind == 0 ? 1 : 0;
        ch.RelFreq = kind == 2;
        s.BuildCrosstab(in, ch);
        ch.StatType = type;
        t0 = Clock::now();
        s.ComputeCrosstabStatistics(in, ch, false);
        const double secs = Seconds(t0);
        worst = std::max(worst, secs);
        int withValue = 0;
        for (int r = 1; r <= keywords; ++r) withValue += s.Statistic(r).HasValue;
        std::printf(" %8.3f (%4d)", secs, withValue);
      }
      std::printf("\n");
    }
  }
  std::printf("\nslowest statistics pass: %.3f s (target < 2 s); (n) = keywords with a value\n", worst);
  return 0;
}
