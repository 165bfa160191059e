/*
 * Computes association statistics between a cross-tab variable x and a keyword's sparse per-case
 * values y, where unlisted cases count as 0. CaseAxis::FromValues ranks x once by grouping cases
 * by distinct value and storing counts, cumulative counts, tie sums and the moments of values and
 * mid-ranks. CountOrdinalPairs drops listed zeros, builds the distinct y values with 0 for the
 * remaining cases, and counts concordant and discordant pairs by a value table or a merge-sort
 * inversion count. OrdinalAssociation and OrdinalProbability read those counts. The correlations
 * and F fold in the unlisted cases through their number and the axis sums.
 */
#include "analysis/AssociationStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace lexi {

namespace assocstats_impl {

// The distinct values of y over all N cases: the listed values and, when
// some case is unlisted, 0; with the number of cases of each.
struct YValues {
  std::vector<double> values;   // ascending
  std::vector<int64_t> counts;
  int zeroIndex = -1;           // index of 0 among values, -1 when absent
};

// Listed cases with a non-zero value, as (x group, y).
struct Entry {
  int32_t g;
  double y;
};

std::vector<Entry> Entries(const CaseAxis& x, std::span<const CaseValue> y) {
  std::vector<Entry> e;
  e.reserve(y.size());
  // Listed zeros are dropped here, so later steps count them with the unlisted cases.
  for (const CaseValue& cv : y)
    if (cv.value != 0) e.push_back(Entry{x.GroupOf(cv.caseIndex), cv.value});
  return e;
}

// The distinct values of a series with the number of each, ascending
// (counted in a hash table: the series often holds few distinct values).
std::vector<std::pair<double, int64_t>> CountValues(std::span<const double> values) {
  std::unordered_map<double, int64_t> counts;
  for (double v : values) ++counts[v];
  std::vector<std::pair<double, int64_t>> out(counts.begin(), counts.end());
  // Values are distinct keys, so the sort orders by value alone.
  std::sort(out.begin(), out.end());
  return out;
}

YValues DistinctY(std::span<const Entry> entries, int64_t n) {
  std::vector<double> ys;
  ys.reserve(entries.size());
  for (const Entry& e : entries) ys.push_back(e.y);
  YValues out;
  // Cases with y = 0: the unlisted ones plus listed zeros that Entries dropped.
  const int64_t zeros = n - static_cast<int64_t>(entries.size());
  bool zeroDone = zeros <= 0;
  for (const auto& [value, count] : CountValues(ys)) {
    // 0 goes before the first positive value, keeping the list ascending; with no positive value
    // it is appended after the negatives. Example: ys -1, 2, 2 with n = 5 give values -1, 0, 2,
    // counts 1, 2, 2 and zeroIndex 1.
    if (!zeroDone && value > 0) {
      out.zeroIndex = static_cast<int>(out.values.size());
      out.values.push_back(0);
      out.counts.push_back(zeros);
      zeroDone = true;
    }
    out.values.push_back(value);
    out.counts.push_back(count);
  }
  if (!zeroDone) {
    out.zeroIndex = static_cast<int>(out.values.size());
    out.values.push_back(0);
    out.counts.push_back(zeros);
  }
  return out;
}

int64_t Pairs(int64_t t) { return t * (t - 1) / 2; }
long double TieSumOf(int64_t t) {
  const long double l = static_cast<long double>(t);
  // For example, a tie group of 3 gives 3*2*1/3 = 2, the sum of f(f - 1) over f = 2, 1, 0.
  return l * (l - 1) * (l - 2) / 3;
}

// C and D from the table of counts of (x group, y value).
void CountByTable(const CaseAxis& x, std::span<const Entry> entries, const YValues& yv, OrdinalCounts& out) {
  const size_t G = x.Values().size();
  const size_t V = yv.values.size();
  std::vector<int64_t> table(G * V, 0);
  for (const Entry& e : entries) {
    const size_t v = static_cast<size_t>(std::lower_bound(yv.values.begin(), yv.values.end(), e.y) - yv.values.begin());
    ++table[static_cast<size_t>(e.g) * V + v];
  }
  if (yv.zeroIndex >= 0) {
    for (size_t g = 0; g < G; ++g) {
      int64_t listed = 0;
      for (size_t v = 0; v < V; ++v) listed += table[g * V + v];
      // Entries hold no 0, so this cell was empty; it becomes the group's cases minus its listed
      // non-zero ones.
      table[g * V + static_cast<size_t>(yv.zeroIndex)] = x.Counts()[g] - listed;
    }
  }
  // above[v]: cases of the higher x groups with y value v.
  std::vector<int64_t> above(V, 0);
  int64_t aboveTotal = 0;
  int64_t C = 0, D = 0;
  // Walking from the highest x down, above and aboveTotal cover only strictly higher groups, so
  // pairs tied on x are never counted.
  for (size_t g = G; g-- > 0;) {
    const int64_t* row = &table[g * V];
    int64_t lower = 0;  // cases of the higher groups with a smaller y
    for (size_t v = 0; v < V; ++v) {
      if (row[v] != 0) {
        // Against higher-x cases, a cell is concordant with those of larger y and discordant with
        // those of smaller y. lower is updated after use, so at v it excludes above[v], the cases
        // tied on y.
        C += row[v] * (aboveTotal - lower - above[v]);
        D += row[v] * lower;
      }
      lower += above[v];
    }
    for (size_t v = 0; v < V; ++v) above[v] += row[v];
    // The full group count equals the row sum once the 0 cell is filled, or when no case has y =
    // 0.
    aboveTotal += x.Counts()[g];
  }
  out.concordant = C;
  out.discordant = D;
}

// Strict inversions of a (pairs i < j with a[i] > a[j]) by merge sort; a
// ends sorted.
int64_t CountInversions(std::vector<double>& a) {
  const size_t n = a.size();
  std::vector<double> buffer(n);
  int64_t inversions = 0;
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // Only a strictly smaller right element counts, passing over the mid - i left elements
        // still waiting. Equal elements take the left one first, so ties are not inversions.
        if (a[j] < a[i]) {
          inversions += static_cast<int64_t>(mid - i);
          buffer[k++] = a[j++];
        } else {
          buffer[k++] = a[i++];
        }
      }
      while (i < mid) buffer[k++] = a[i++];
      while (j < hi) buffer[k++] = a[j++];
    }
    // Each pass writes every element to buffer, so the swap makes the merged runs the next pass's
    // input; n below 2 makes no pass.
    a.swap(buffer);
  }
  return inversions;
}

// C and D by sorting the listed cases: their pairs among themselves by a
// merge-sort count, their pairs with the unlisted cases (y = 0) from the x
// ranks; unlisted pairs are all tied on y.
void CountByMergeSort(const CaseAxis& x, std::vector<Entry> entries, OrdinalCounts& out) {
  const int64_t n = x.CaseCount();
  const int64_t m = static_cast<int64_t>(entries.size());
  // After this sort, entries before a group's start are the listed cases of lower groups. Any y
  // inversion then pairs a lower-x case with a larger y, which is a discordant pair.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.g != b.g ? a.g < b.g : a.y < b.y; });
  int64_t C = 0, D = 0;
  int64_t tiesX = 0, tiesXY = 0;
  for (int64_t i = 0; i < m;) {
    int64_t j = i;
    while (j < m && entries[static_cast<size_t>(j)].g == entries[static_cast<size_t>(i)].g) ++j;
    const int32_t g = entries[static_cast<size_t>(i)].g;
    // Lower groups hold Below[g] cases, i of them listed; higher groups hold n - Below[g] -
    // Counts[g], m - j of them listed. The rest have y = 0.
    const int64_t unlistedBelow = x.Below()[static_cast<size_t>(g)] - i;
    const int64_t unlistedAbove = (n - x.Below()[static_cast<size_t>(g)] - x.Counts()[static_cast<size_t>(g)]) - (m - j);
    for (int64_t k = i; k < j; ++k) {
      // A positive y is concordant with the unlisted lower-x cases and discordant with the higher
      // ones, and a negative y reverses this. Unlisted cases of the same group are tied on x.
      if (entries[static_cast<size_t>(k)].y > 0) {
        C += unlistedBelow;
        D += unlistedAbove;
      } else {
        C += unlistedAbove;
        D += unlistedBelow;
      }
    }
    tiesX += Pairs(j - i);
    for (int64_t k = i; k < j;) {
      int64_t l = k;
      while (l < j && entries[static_cast<size_t>(l)].y == entries[static_cast<size_t>(k)].y) ++l;
      tiesXY += Pairs(l - k);
      k = l;
    }
    i = j;
  }
  std::vector<double> ys(static_cast<size_t>(m));
  for (int64_t k = 0; k < m; ++k) ys[static_cast<size_t>(k)] = entries[static_cast<size_t>(k)].y;
  const int64_t discordantListed = CountInversions(ys);
  int64_t tiesY = 0;
  for (int64_t k = 0; k < m;) {
    int64_t l = k;
    while (l < m && ys[static_cast<size_t>(l)] == ys[static_cast<size_t>(k)]) ++l;
    tiesY += Pairs(l - k);
    k = l;
  }
  // Inclusion-exclusion over the listed pairs: pairs tied on x or y are removed, those tied on
  // both added back, and the discordant ones subtracted. For example, m = 3, no ties and 1
  // inversion give 2.
  const int64_t concordantListed = Pairs(m) - tiesX - tiesY + tiesXY - discordantListed;
  out.concordant = C + concordantListed;
  out.discordant = D + discordantListed;
}

void PutMoments(CaseAxis::Moments& mo, const std::vector<double>& values, const std::vector<int64_t>& counts,
                int64_t n) {
  if (n == 0) return;
  long double sum = 0;
  for (size_t g = 0; g < values.size(); ++g) sum += static_cast<long double>(values[g]) * counts[g];
  const double mean = static_cast<double>(sum / n);
  long double sxx = 0, dev = 0;
  for (size_t g = 0; g < values.size(); ++g) {
    const long double d = static_cast<long double>(values[g]) - mean;
    sxx += d * d * counts[g];
    // sumDev is taken about the same double mean PearsonCorrelation subtracts, so that routine
    // recovers the unlisted cases' deviations by subtraction.
    dev += d * counts[g];
  }
  mo.mean = mean;
  mo.sxx = static_cast<double>(sxx);
  mo.sumDev = static_cast<double>(dev);
}

}  // namespace assocstats_impl

// ------------------------------------------------------------------ CaseAxis

CaseAxis CaseAxis::FromValues(std::span<const double> x) {
  CaseAxis a;
  std::unordered_map<double, int32_t> groupOf;
  for (const auto& [value, count] : assocstats_impl::CountValues(x)) {
    groupOf.emplace(value, static_cast<int32_t>(a.values_.size()));
    a.values_.push_back(value);
    a.counts_.push_back(count);
  }
  a.group_.resize(x.size());
  // Every value was counted above, so find always succeeds.
  for (size_t i = 0; i < x.size(); ++i) a.group_[i] = groupOf.find(x[i])->second;
  a.below_.resize(a.values_.size());
  int64_t below = 0;
  for (size_t g = 0; g < a.values_.size(); ++g) {
    a.below_[g] = below;
    below += a.counts_[g];
    a.tiedPairs_ += assocstats_impl::Pairs(a.counts_[g]);
    a.tieSum_ += assocstats_impl::TieSumOf(a.counts_[g]);
  }
  const int64_t n = a.CaseCount();
  assocstats_impl::PutMoments(a.moments_, a.values_, a.counts_, n);
  std::vector<double> ranks(a.values_.size());
  // MidRank reads below_, so it must be filled first.
  for (size_t g = 0; g < ranks.size(); ++g) ranks[g] = a.MidRank(static_cast<int32_t>(g));
  assocstats_impl::PutMoments(a.rankMoments_, ranks, a.counts_, n);
  return a;
}

double CaseAxis::MidRank(int32_t group) const {
  const size_t g = static_cast<size_t>(group);
  // For example, counts 2 then 3 give mid-ranks 1.5 and 2 + 2 = 4.
  return static_cast<double>(below_[g]) + (static_cast<double>(counts_[g]) + 1) / 2;
}

// ---------------------------------------------------------- Ordinal measures

OrdinalCounts CountOrdinalPairs(const CaseAxis& x, std::span<const CaseValue> y, PairCounting method) {
  using namespace assocstats_impl;
  OrdinalCounts out;
  out.n = x.CaseCount();
  std::vector<Entry> entries = Entries(x, y);
  const YValues yv = DistinctY(entries, out.n);
  out.tiedX = x.TiedPairs();
  out.tieSumX = x.TieSum();
  out.distinctX = static_cast<int64_t>(x.Values().size());
  // yv.counts includes the zero cases, so ties at 0 count in tiedY and tieSumY.
  out.distinctY = out.n > 0 ? static_cast<int64_t>(yv.values.size()) : 0;
  for (int64_t c : yv.counts) {
    out.tiedY += Pairs(c);
    out.tieSumY += TieSumOf(c);
  }
  // With fewer than two cases there are no pairs, so C and D stay 0.
  if (out.n < 2) return out;
  if (method == PairCounting::Auto) {
    const double m = static_cast<double>(entries.size());
    const double tableCost = static_cast<double>(x.Values().size()) * static_cast<double>(yv.values.size());
    // For example, 3 x 4 = 12 cells against about 4*11*log2(12) + 3 ≈ 161 for 10 listed cases
    // picks the table.
    const double sortCost = 4 * (m + 1) * std::log2(m + 2) + static_cast<double>(x.Values().size());
    method = tableCost <= sortCost ? PairCounting::ValueTable : PairCounting::MergeSort;
  }
  if (method == PairCounting::ValueTable)
    CountByTable(x, entries, yv, out);
  else
    CountByMergeSort(x, std::move(entries), out);
  return out;
}

double OrdinalAssociation(int type, const OrdinalCounts& k) {
  if (type < 1 || type > 7) return MissingValue;
  const int64_t cMinusD = k.concordant - k.discordant;
  // C = D makes every numerator 0: the result is 0 when pairs were compared and missing otherwise.
  if (cMinusD == 0) return k.concordant + k.discordant > 0 ? 0.0 : MissingValue;
  const long double n = static_cast<long double>(k.n);
  // M is twice the pair count, and tx and ty are twice the pairs untied on x and on y, so 2S/M is
  // S per pair.
  const long double M = n * (n - 1);
  const long double tx = M - 2.0L * static_cast<long double>(k.tiedX);
  const long double ty = M - 2.0L * static_cast<long double>(k.tiedY);
  const long double s = static_cast<long double>(cMinusD);
  long double num = s, den = 0;
  switch (type) {
    case 1: num = 2 * s; den = M; break;
    case 2: num = 2 * s; den = (tx > 0 && ty > 0) ? std::sqrt(tx) * std::sqrt(ty) : 0; break;
    case 3: {
      // With m = 1 the denominator is 0 and the result is missing.
      const long double m = static_cast<long double>(std::min(k.distinctX, k.distinctY));
      num = 2 * m * s;
      den = n * n * (m - 1);
      break;
    }
    // S over the mean of the pairs untied on x and on y; types 5 and 6 each use one of them.
    case 4: den = (tx + ty) / 4; break;
    case 5: den = ty / 2; break;
    case 6: den = tx / 2; break;
    case 7: den = static_cast<long double>(k.concordant + k.discordant); break;
    default: return MissingValue;
  }
  // The negated test also rejects a NaN denominator.
  if (!(den > 0)) return MissingValue;
  return static_cast<double>(num / den);
}

double OrdinalProbability(const OrdinalCounts& k) {
  if (k.concordant + k.discordant == 0) return MissingValue;
  TeststatState s;
  s.ValidCaseCount = k.n;
  s.ConcordantPairs = k.concordant;
  s.DiscordantPairs = k.discordant;
  s.TiedPairsX = k.tiedX;
  s.TiedPairsY = k.tiedY;
  s.TieSumX = k.tieSumX;
  s.TieSumY = k.tieSumY;
  return RankConcordanceZProb(s);
}

// -------------------------------------------------------------- Correlations

double PearsonCorrelation(const CaseAxis& x, bool xRanks, std::span<const CaseValue> y, double unlisted) {
  const int64_t n = x.CaseCount();
  if (n < 2) return MissingValue;
  const CaseAxis::Moments& mx = x.MomentsOf(xRanks);
  auto xOf = [&](uint32_t c) { return xRanks ? x.MidRank(x.GroupOf(c)) : x.ValueOf(c); };
  const int64_t m = static_cast<int64_t>(y.size());
  // The n - m unlisted cases take the value unlisted, which assumes the listed cases are distinct.
  long double sum = static_cast<long double>(unlisted) * static_cast<long double>(n - m);
  for (const CaseValue& cv : y) sum += cv.value;
  const double my = static_cast<double>(sum / n);
  long double syy = static_cast<long double>(n - m) * (unlisted - my) * (unlisted - my);
  long double sxy = 0, listedDev = 0;
  for (const CaseValue& cv : y) {
    const long double dx = xOf(cv.caseIndex) - mx.mean;
    const long double dy = cv.value - my;
    syy += dy * dy;
    sxy += dx * dy;
    listedDev += dx;
  }
  // The unlisted cases: (unlisted - my) times the sum of their x deviations.
  sxy += (static_cast<long double>(unlisted) - my) * (static_cast<long double>(mx.sumDev) - listedDev);
  const long double sxx = mx.sxx;
  // A constant x or y makes the product 0; the negated test also rejects NaN.
  if (!(sxx * syy > 0)) return MissingValue;
  const long double r = sxy / std::sqrt(sxx * syy);
  // Rounding can push |r| slightly past 1.
  return static_cast<double>(std::clamp(r, -1.0L, 1.0L));
}

double SpearmanCorrelation(const CaseAxis& x, std::span<const CaseValue> y) {
  using namespace assocstats_impl;
  const int64_t n = x.CaseCount();
  if (n < 2) return MissingValue;
  // Mid-ranks of the distinct y values over all N cases.
  std::vector<Entry> entries;
  entries.reserve(y.size());
  for (const CaseValue& cv : y) entries.push_back(Entry{0, cv.value});
  // Listed zeros rank with the unlisted ones.
  std::vector<Entry> nonZero;
  for (const Entry& e : entries)
    if (e.y != 0) nonZero.push_back(e);
  // The zero count covers unlisted cases and listed zeros alike, so both share one mid-rank.
  const YValues yv = DistinctY(nonZero, n);
  std::vector<double> rank(yv.values.size());
  int64_t below = 0;
  for (size_t v = 0; v < rank.size(); ++v) {
    // For example, n = 4 with one listed value 5 gives values 0 and 5 with counts 3 and 1, so
    // ranks 2 and 4.
    rank[v] = static_cast<double>(below) + (static_cast<double>(yv.counts[v]) + 1) / 2;
    below += yv.counts[v];
  }
  std::vector<CaseValue> ranked;
  ranked.reserve(y.size());
  for (const CaseValue& cv : y) {
    // Listed zeros are left out, so they take zeroRank as unlisted cases.
    if (cv.value == 0) continue;
    const size_t v = static_cast<size_t>(std::lower_bound(yv.values.begin(), yv.values.end(), cv.value) - yv.values.begin());
    ranked.push_back(CaseValue{cv.caseIndex, rank[v]});
  }
  // With no zero case every case is listed, so n - m is 0 and the unlisted rank is never used.
  const double zeroRank = yv.zeroIndex >= 0 ? rank[static_cast<size_t>(yv.zeroIndex)] : 0;
  return PearsonCorrelation(x, true, ranked, zeroRank);
}

// ---------------------------------------------------------------------- F

AnovaResult AnovaFStatistic(const CaseAxis& x, std::span<const CaseValue> y) {
  AnovaResult r;
  const int64_t n = x.CaseCount();
  const int64_t k = static_cast<int64_t>(x.Values().size());
  if (k < 2 || k > kMaxAnovaGroups || n - k <= 0) return r;
  std::vector<long double> sum(static_cast<size_t>(k), 0), mean(static_cast<size_t>(k), 0);
  std::vector<int64_t> listed(static_cast<size_t>(k), 0);
  long double total = 0;
  for (const CaseValue& cv : y) {
    const size_t g = static_cast<size_t>(x.GroupOf(cv.caseIndex));
    sum[g] += cv.value;
    ++listed[g];
    total += cv.value;
  }
  const long double grand = total / n;
  long double ssb = 0, ssw = 0;
  for (size_t g = 0; g < static_cast<size_t>(k); ++g) {
    const int64_t ng = x.Counts()[g];
    // Means divide by the whole group, whose unlisted cases are 0; every group has at least one
    // case.
    mean[g] = sum[g] / ng;
    ssb += ng * (mean[g] - grand) * (mean[g] - grand);
    // Each unlisted case deviates from its group mean by -mean.
    ssw += static_cast<long double>(ng - listed[g]) * mean[g] * mean[g];
  }
  for (const CaseValue& cv : y) {
    const long double d = cv.value - mean[static_cast<size_t>(x.GroupOf(cv.caseIndex))];
    ssw += d * d;
  }
  // A zero between or within sum leaves F missing.
  if (!(ssb * ssw > 0)) return r;
  r.df1 = static_cast<double>(k - 1);
  r.df2 = static_cast<double>(n - k);
  r.F = static_cast<double>((ssb / r.df1) / (ssw / r.df2));
  return r;
}

// --------------------------------------------------------------- Chi-square

double ChiSquareRow(std::span<const double> observed, std::span<const double> groupCases, double totalCases,
                    bool occurrence, bool likelihood) {
  long double L = 0;
  for (double o : observed) L += o;
  // A row total that rounds to 0, or no cases, leaves the expected counts undefined.
  if (std::nearbyint(static_cast<double>(L)) == 0 || !(totalCases > 0)) return MissingValue;
  long double stat = 0;
  auto add = [&](long double o, long double e) {
    if (likelihood) {
      // An observed 0 adds nothing, the limit of o log(o/e).
      if (o > 0) stat += 2 * o * std::log(o / e);
    } else {
      stat += (o - e) * (o - e) / e;
    }
  };
  for (size_t g = 0; g < observed.size(); ++g) {
    const long double ng = groupCases[g];
    const long double e = ng / totalCases * L;
    // A group with expected count 0 makes the whole statistic missing rather than being skipped.
    if (!(e > 0)) return MissingValue;
    add(observed[g], e);
    if (occurrence) {
      const long double e2 = ng / totalCases * (totalCases - L);
      if (!(e2 > 0)) return MissingValue;
      add(ng - observed[g], e2);
    }
  }
  return static_cast<double>(stat);
}

double ChiSquare2x2(int64_t a, int64_t b, int64_t c, int64_t d) {
  const long double n = static_cast<long double>(a) + b + c + d;
  const long double rows[2] = {static_cast<long double>(a) + b, static_cast<long double>(c) + d};
  const long double cols[2] = {static_cast<long double>(a) + c, static_cast<long double>(b) + d};
  // An empty marginal would make some expected count 0. For example, [[10, 0], [0, 10]] gives
  // expected 5 per cell and 4 x 25/5 = 20.
  if (!(rows[0] > 0 && rows[1] > 0 && cols[0] > 0 && cols[1] > 0)) return 0;
  const long double obs[2][2] = {{static_cast<long double>(a), static_cast<long double>(b)},
                                 {static_cast<long double>(c), static_cast<long double>(d)}};
  long double stat = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const long double e = rows[i] * cols[j] / n;
      stat += (obs[i][j] - e) * (obs[i][j] - e) / e;
    }
  return static_cast<double>(stat);
}

}  // namespace lexi
