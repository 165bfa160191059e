/*
 * Computes significance probabilities for the statistics from the regularised incomplete beta
 * function (BetaI over BetaCF) and the incomplete gamma function (GammaSer or GammaCF), all
 * resting on GammaLn. Student's t and the correlation test go through BetaI, F uses it twice,
 * chi-square picks the gamma series or the continued fraction, and the rank test goes through
 * NormalTailProb. Each iteration stops after a cap that grows with the size of its arguments and
 * yields NaN on failure. OrMissing then turns NaN into MissingValue for the callers.
 */
#include "engine/Probability.h"

#include <cmath>
#include <limits>

namespace lexi {

namespace teststat_detail {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Successive values of a continued fraction or series that agree to this
// relative difference are taken as converged.
constexpr double kEpsilon = 1e-15;

// Rounds allowed before giving up. Convergence takes about 8 sqrt(a) rounds
// for large a, so this cap is only reached by arguments that make no sense.
double RoundCap(double size) { return 1000.0 + 100.0 * std::sqrt(std::fabs(size)); }

// Maps NaN and infinities from the iterations to MissingValue.
double OrMissing(double p) { return std::isfinite(p) ? p : MissingValue; }

}  // namespace teststat_detail

double GammaLn(double x) {
  if (x == 0) return 0;
  static constexpr double kCoefficients[] = {76.18009173,  -86.50532033,  24.01409822,
                                            -1.231739516, 0.120858003e-2, -0.536382e-5};
  double y = x - 1;
  double tmp = y + 5.5;
  tmp = (y + 0.5) * std::log(tmp) - tmp;
  double ser = 1;
  // Lanczos series: each coefficient is divided by x, x + 1, … x + 5 in turn, since y starts at x
  // - 1 and grows by 1 before each division.
  for (double c : kCoefficients) {
    y += 1;
    ser += c / y;
  }
  return tmp + std::log(2.50662827465 * ser);
}

double BetaCF(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double am = 1, bm = 1, az = 1;
  double bz = 1 - qab * x / qap;
  const double cap = teststat_detail::RoundCap(a + b);
  if (!std::isfinite(cap)) return teststat_detail::kNaN;
  for (double m = 1; m <= cap; m += 1) {
    const double em = m;
    const double tem = 2 * m;
    double d = em * (b - m) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    // Returns once two rounds agree to kEpsilon relative. A non-finite value, or running past the
    // cap, yields NaN.
    if (std::fabs(az - aold) < teststat_detail::kEpsilon * std::fabs(az)) return az;
    if (!std::isfinite(az)) return teststat_detail::kNaN;
  }
  return teststat_detail::kNaN;
}

double BetaI(double a, double b, double x) {
  double bt = 0;
  if (x != 0 && x != 1)
    bt = std::exp(GammaLn(a + b) - GammaLn(a) - GammaLn(b) + a * std::log(x) + b * std::log(1 - x));
  // The fraction converges fast only below (a + 1)/(a + b + 2), so larger x use I_x(a, b) = 1 -
  // I_(1-x)(b, a). Example: a = 2, b = 3 gives 3/7; x = 0.2 goes direct and x = 0.8 takes the
  // symmetric form.
  if (x < (a + 1) / (a + b + 2)) return bt * BetaCF(a, b, x) / a;
  return 1 - bt * BetaCF(b, a, 1 - x) / b;
}

void GammaSer(double& value, double& gln, double a, double x) {
  gln = GammaLn(a);
  if (x <= 0) {
    value = 0;
    return;
  }
  double ap = a;
  double del = 1 / a;
  double sum = del;
  const double cap = teststat_detail::RoundCap(a);
  bool converged = false;
  for (double n = 1; n <= cap && std::isfinite(sum); n += 1) {
    ap += 1;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * teststat_detail::kEpsilon) {
      converged = true;
      break;
    }
  }
  if (!converged) {
    value = teststat_detail::kNaN;
    return;
  }
  const double e = a * std::log(x) - x - gln;
  // Below exp(-2800) the value is set to 0 without calling exp.
  value = e >= -2800 ? sum * std::exp(e) : 0;
}

void GammaCF(double& value, double& gln, double a, double x) {
  gln = GammaLn(a);
  double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, gold = 0, g = 0;
  const double cap = teststat_detail::RoundCap(a);
  bool converged = false;
  for (double n = 1; n <= cap; n += 1) {
    const double an = n;
    const double ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const double anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // A zero a1 skips the renormalisation and the convergence test for that round.
    if (a1 != 0) {
      fac = 1 / a1;
      g = b1 * fac;
      if (std::fabs(g - gold) < teststat_detail::kEpsilon * std::fabs(g)) {
        converged = true;
        break;
      }
      gold = g;
    }
    if (!std::isfinite(a1) || !std::isfinite(g)) break;
  }
  if (!converged) {
    value = teststat_detail::kNaN;
    return;
  }
  const double e = a * std::log(x) - x - gln;
  value = e >= -2800 ? std::exp(e) * g : 0;
}

double StudentTProb(double t, double df) {
  if (!(df > 0) || std::isnan(t)) return MissingValue;
  // Example: t = 0 gives x = 1, so bt = 0 and BetaI returns 1, giving 0.5.
  return teststat_detail::OrMissing(0.5 * BetaI(df / 2, 0.5, df / (df + t * t)));
}

double CorrelationProb(std::int64_t n, double r) {
  if (std::isnan(r) || r == MissingValue) return MissingValue;
  const double c = std::fabs(r);
  // The cut-off avoids dividing by 1 - r² near zero.
  if (c >= 0.9999) return 0;
  const double df = static_cast<double>(n - 2);
  if (!(df > 0)) return MissingValue;
  // Example: n = 12 and r = 0.5 give df = 10 and t = 0.5·sqrt(10/0.75) ≈ 1.83.
  return StudentTProb(c * std::sqrt(df / (1 - c * c)), df);
}

double FProb(double F, double df1, double df2) {
  // A NaN F fails this test and is caught by the next one.
  if (F <= 0) return 1;
  if (!(df1 > 0 && df2 > 0) || std::isnan(F)) return MissingValue;
  // Averages two forms that are equal in exact arithmetic, 1 - I(df1/2, df2/2) and I(df2/2, df1/2)
  // at the complementary point.
  const double p = (1 - BetaI(df1 / 2, df2 / 2, df1 / (df1 + df2 / F)) +
                    BetaI(df2 / 2, df1 / 2, df2 / (df2 + F * df1))) /
                   2;
  return teststat_detail::OrMissing(p);
}

double ChiSquareProb(double df, double chi2) {
  const double x = chi2 / 2;
  const double a = df / 2;
  if (x <= 0) return 1;
  if (!(a > 0) || std::isnan(x)) return MissingValue;
  double value = 0;
  double gln = 0;
  // The series converges quickly for x < a + 1 and gives P, so its complement is taken; beyond
  // that the continued fraction gives Q directly. Example: df = 4 and chi2 = 3 give a = 2 and x =
  // 1.5, so the series is used.
  if (x < a + 1) {
    GammaSer(value, gln, a, x);
    return teststat_detail::OrMissing(1 - value);
  }
  GammaCF(value, gln, a, x);
  return teststat_detail::OrMissing(value);
}

double NormalTailProb(double z) {
  if (std::isnan(z)) return MissingValue;
  const double a = std::fabs(z);
  // exp(-a²/2) already underflows far below this bound.
  if (a > 100) return 0;
  const double t = 1 / (1 + 0.2316419 * a);
  // At z = 0, t = 1 and the bracket sums to about 1.2533, which times 0.39894 gives 0.5.
  return t * std::exp(-a * a / 2) * 0.398942280444 *
         (0.31938153 - t * (0.356563782 - t * (1.781477937 - t * (1.821255978 - t * 1.330274429))));
}

double RankConcordanceZProb(const TeststatState& s) {
  const std::int64_t n = s.ValidCaseCount;
  // With fewer than 3 cases, v is 0 and the variance divides by it.
  if (n < 3) return MissingValue;
  // n(n - 1)(n - 2) needs 64 bits from 1,292 cases on; long double keeps it
  // exact well past any case count.
  const long double nn = static_cast<long double>(n);
  const long double v = nn * (nn - 1) * (nn - 2);
  const long double h = nn * (nn - 1) / 2;
  const long double var = (v / 3 - s.TieSumX) * (v / 3 - s.TieSumY) / v +
                          (h - static_cast<long double>(s.TiedPairsX)) *
                              (h - static_cast<long double>(s.TiedPairsY)) / h;
  const long double spread = std::sqrt(std::fabs(var));
  // A zero or non-finite spread makes the z score meaningless, so MissingValue is returned.
  if (!(spread > 0) || !std::isfinite(static_cast<double>(spread))) return MissingValue;
  const long double diff = static_cast<long double>(s.ConcordantPairs) - static_cast<long double>(s.DiscordantPairs);
  return NormalTailProb(static_cast<double>(std::fabs(diff) / spread));
}

}  // namespace lexi
