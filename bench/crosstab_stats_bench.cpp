// The crosstab's association statistics at scale: 2,000 keywords x 50,000
// cases (about 3.5 million keyword records, Zipf-like case coverage), each
// statistic type for each value kind against a coded variable (10 values),
// the ordinal and correlation types against a fine-grained one (2,000
// values), the tabulation itself (by variable, by keywords, by cases sparse
// and dense), and every agreement type between three text variables.
//
//   crosstab_stats_bench [cases] [keywords] [agreement]
// ("agreement": only the agreement passes)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/AgreementStatistics.h"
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
  const bool agreementOnly = argc > 3 && std::string(argv[3]) == "agreement";

  auto t0 = Clock::now();
  bench::CrosstabCorpus corpus(cases, keywords, 10);
  const CaseRecordStore& store = corpus.store;
  CrosstabInput& in = corpus.in;
  const std::vector<std::string>& words = corpus.words;
  std::printf("store: %u cases, %d keywords, %llu records, built in %.2f s\n", cases, keywords,
              static_cast<unsigned long long>(store.RowCount()), Seconds(t0));

  // Tabulation (the table by cases sparse, and dense for comparison).
  for (int J : {2, 0, 1}) {
    if (agreementOnly) break;
    for (int kind : {0, 1}) {
      for (bool dense : {false, true}) {
        if (dense && J != 1) continue;
        CrosstabState s;
        s.ByCasesStorage = dense ? CrosstabTable::Storage::Dense : CrosstabTable::Storage::Sparse;
        CrosstabChoices ch;
        ch.CrossWithIndex = J;
        ch.ValueKind = kind;
        t0 = Clock::now();
        s.BuildCrosstab(in, ch);
        const double secs = Seconds(t0);
        const char* what = J == 0 ? "<other keywords>" : J == 1 ? (dense ? "<cases> dense" : "<cases> sparse")
                                                                : "coded variable";
        std::printf("tabulate %-18s %-17s %7.3f s, table %8.1f MiB\n", what,
                    kind ? "case occurrence" : "keyword frequency", secs,
                    static_cast<double>(s.CrosstabMatrix->MemoryBytes()) / (1024.0 * 1024.0));
      }
    }
  }

  // Statistics: one pass per type, value kind and variable.
  const char* kinds[] = {"occurrence", "frequency", "relative freq."};
  double worst = 0;
  for (int J : {2, 3}) {
    if (agreementOnly) break;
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

  // Agreement between three text variables: the same keywords and cases,
  // each keyword of a case written in each text variable with probability
  // 0.8 (so that the variables mostly agree).
  CaseRecordStore three({3, 2, OccurrenceUnit::SameCase}, false);
  bench::Rng rng;
  t0 = Clock::now();
  for (uint32_t c = 0; c < cases; ++c) {
    const double coded = static_cast<double>(rng.Next() % 10) + 1;
    three.BeginCase(c + 1, {CrossValue::Num(coded), CrossValue::Num(0)});
    double total = 0;
    for (int k = 0; k < keywords; ++k) {
      const double p = std::min(0.95, 3.0 / std::pow(k + 1.0, 0.8) * (0.7 + 0.06 * coded));
      if (rng.Uniform() >= p) continue;
      const double f = 1 + static_cast<double>(rng.Next() % 4);
      for (int t = 1; t <= 3; ++t) {
        if (rng.Uniform() >= 0.8) continue;
        three.AddCount(words[static_cast<size_t>(k)], t, 1, f);
        total += f;
      }
    }
    three.EndCase(total + 50);
  }
  three.Finish();
  std::printf("\nagreement store: 3 text variables, %llu records, built in %.2f s\n",
              static_cast<unsigned long long>(three.RowCount()), Seconds(t0));
  in.Store = &three;
  double worstAgreement = 0, worstAgreementCpu = 0;
  std::printf("%-14s %26s %26s\n", "type", "occurrence", "frequency");
  std::printf("%-14s %26s %26s\n", "", "wall s, cpu s (n)", "wall s, cpu s (n)");
  for (int type = 1; type < kAgreementTypeCount; ++type) {
    std::printf("%-14s", std::string(AgreementHeading(type)).c_str());
    for (int kind : {1, 0}) {
      CrosstabState s;
      CrosstabChoices ch;
      ch.CrossWithIndex = 4;  // "<variables>"
      ch.ValueKind = kind;
      s.BuildCrosstab(in, ch);
      ch.AgreeType = type;
      t0 = Clock::now();
      const double cpu0 = lexi::bench::CpuSeconds();
      s.ComputeCrosstabStatistics(in, ch, false);
      const double secs = Seconds(t0), cpu = lexi::bench::CpuSeconds() - cpu0;
      worstAgreement = std::max(worstAgreement, secs);
      worstAgreementCpu = std::max(worstAgreementCpu, cpu);
      int withValue = 0;
      for (int r = 1; r <= keywords; ++r) withValue += s.Statistic(r).HasValue;
      std::printf("    %8.3f, %8.3f (%4d)", secs, cpu, withValue);
    }
    std::printf("\n");
  }
  std::printf("slowest agreement pass: %.3f s wall, %.3f s cpu (target < 2 s)\n", worstAgreement, worstAgreementCpu);
  return 0;
}
