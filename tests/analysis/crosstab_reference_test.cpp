// The crosstab's statistics against the values of scipy
// (tools/make_crosstab_reference.py writes tests/fixtures/crosstab/).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/Crosstab.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace crosstab_reference_test {

// One row of tables.csv, with fields in column order; Tables() converts each column by position.
struct TableSpec {
  int id = 0;
  uint32_t n = 0;
  uint64_t kx = 0;
  double xoffset = 0, xstep = 0;
  uint64_t permille = 0, maxfreq = 0;
  double fscale = 0;
  uint64_t seed = 0;
};

// Skips the header line and splits each row on every comma, with no quoting. A missing fixture
// file just gives no rows.
std::vector<std::vector<std::string>> ReadCsv(const std::string& name) {
  std::ifstream in(test::Fixture("crosstab/" + name));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

std::vector<TableSpec> Tables() {
  std::vector<TableSpec> t;
  for (const auto& r : ReadCsv("tables.csv"))
    t.push_back(TableSpec{std::stoi(r[0]), static_cast<uint32_t>(std::stoul(r[1])), std::stoull(r[2]), std::stod(r[3]),
                          std::stod(r[4]), std::stoull(r[5]), std::stoull(r[6]), std::stod(r[7]), std::stoull(r[8])});
  return t;
}

// The cases of a table, made exactly as the generator script makes them:
// "kw" with frequency f when present, "zz" once in every case.
std::unique_ptr<CaseRecordStore> MakeStore(const TableSpec& t, bool onDisk, const std::filesystem::path& temp) {
  // One cross variable and one text variable per case; onDisk and temp choose where the store
  // keeps its data.
  auto store = std::make_unique<CaseRecordStore>(CaseRecordStore::Layout{1, 1, OccurrenceUnit::SameCase}, onDisk, temp);
  uint64_t s = t.seed;
  for (uint32_t i = 0; i < t.n; ++i) {
    uint64_t r[4];
    for (uint64_t& v : r) {
      // A 64-bit linear congruential step whose top 31 bits form each draw. Each case takes four
      // draws in this order, and the order must stay in step with the generator script or every
      // table changes.
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      v = s >> 33;
    }
    const double x = t.xoffset + static_cast<double>(r[0] % t.kx) * t.xstep;
    // The keyword is present in about permille of every 1000 cases. Its frequency is 1 to maxfreq
    // times fscale.
    const bool present = (r[1] % 1000) < t.permille;
    const double f = present ? static_cast<double>(1 + r[2] % t.maxfreq) * t.fscale : 0.0;
    // The word count is always at least f + 1, so the keyword never fills a whole case.
    const double w = f + 1 + static_cast<double>(r[3] % 90);
    store->BeginCase(i + 1, {CrossValue::Num(x)});
    if (present) store->AddCount("kw", 1, 1, f);
    store->AddCount("zz", 1, 1, 1);
    store->EndCase(w);
  }
  store->Finish();
  return store;
}

TS_StringList KeywordList(const CaseRecordStore& store) {
  TS_StringList list;
  for (const char* k : {"kw", "zz"}) {
    const int i = list.Add(k);
    // Value column 1 holds GetWordTotal(k, 0) and column 2 holds GetWordTotal(k, 1), the totals
    // that CrosstabInput reads from KeywordFreqList.
    list.SetValue(i, 1, store.GetWordTotal(k, 0));
    list.SetValue(i, 2, store.GetWordTotal(k, 1));
  }
  return list;
}

TEST(CrosstabReference, EveryStatisticOfEveryTableMatchesScipy) {
  std::map<std::tuple<int, int, int>, std::vector<std::string>> ref;
  // Reference rows are keyed by table id, kind and statistic type.
  for (auto& r : ReadCsv("reference.csv")) ref[{std::stoi(r[0]), std::stoi(r[1]), std::stoi(r[2])}] = r;
  ASSERT_FALSE(ref.empty());
  int compared = 0;
  for (const TableSpec& t : Tables()) {
    auto store = MakeStore(t, false, {});
    TS_StringList list = KeywordList(*store);
    CrosstabInput in;
    in.Store = store.get();
    in.KeywordFreqList = &list;
    in.ProcessedWords = 1;
    for (int kind = 0; kind < 3; ++kind) {
      CrosstabState state;
      CrosstabChoices ch;
      ch.CrossWithIndex = 2;
      // Kind 0 is ValueKind 1, kind 1 is ValueKind 0, and kind 2 is ValueKind 0 with relative
      // frequencies.
      ch.ValueKind = kind == 0 ? 1 : 0;
      ch.RelFreq = kind == 2;
      state.BuildCrosstab(in, ch);
      for (int stat = 1; stat <= 12; ++stat) {
        ch.StatType = stat;
        // The table is built once per kind, so clearing StatisticsCached makes each type be
        // computed afresh rather than read back from the cache.
        state.StatisticsCached = false;
        state.ComputeCrosstabStatistics(in, ch, true);
        const auto it = ref.find({t.id, kind, stat});
        ASSERT_NE(it, ref.end()) << t.id << " " << kind << " " << stat;
        const std::vector<std::string>& r = it->second;
        const int row = list.IndexOf("kw") + 1;
        const KeywordStatistic& s = state.Statistic(row);
        const std::string where = "table " + r[0] + " kind " + r[1] + " stat " + r[2];
        // A "1" in column 3 means the reference has no value for this statistic.
        if (r[3] == "1") {
          EXPECT_FALSE(s.HasValue) << where;
          continue;
        }
        ASSERT_TRUE(s.HasValue) << where;
        const double value = std::stod(r[4]), p = std::stod(r[5]);
        // The value tolerance is relative for values above 1 and absolute below 1.
        EXPECT_NEAR(s.Value, value, 1e-9 * std::max(1.0, std::fabs(value))) << where;
        EXPECT_NEAR(s.P, p, 1e-6) << where;
        // The cache slots.
        EXPECT_EQ(list.GetValue(row - 1, 3), std::nearbyint(s.Value * 10000)) << where;
        EXPECT_EQ(list.GetValue(row - 1, 4), std::nearbyint(s.P * 10000000)) << where;
        // "zz" is once in every case: only chi-square and G2 by frequency (0)
        // have a value.
        const KeywordStatistic& z = state.Statistic(list.IndexOf("zz") + 1);
        // Relative-frequency tables (kind 2) are not checked for "zz".
        if (kind < 2) {
          EXPECT_EQ(z.HasValue, kind == 1 && stat <= 2) << where;
        }
        ++compared;
      }
    }
  }
  // At least 400 comparisons must run, so a fixture that is nearly empty still fails.
  EXPECT_GE(compared, 400);
}

}  // namespace crosstab_reference_test
}  // namespace lexi
