#pragma once
// Significance of the statistics: t, F, chi-square, normal, correlation and
// rank concordance, built on the incomplete beta and gamma functions
// (continued fractions and series, log-gamma by Lanczos' approximation).
//
// The continued fractions and the series run until successive values agree
// to about 1e-15 relative, so the results hold for any degrees of freedom the
// analyses produce. A function that cannot give a value (no convergence,
// degrees of freedom that make no sense, an overflow) returns MissingValue;
// nothing here talks to the user.
#include <cstdint>

namespace lexi {

// The value of a statistic that could not be computed; FormatNumber prints it
// as blanks.
inline constexpr double MissingValue = -1.66e308;

// Unit state read by RankConcordanceZProb (and DropLeadingZero, read by the
// callers of FormatNumber). One per run.
struct TeststatState {
  // When set, FormatNumber drops the 0 in front of the decimal separator of
  // values between -1 and 1; the crosstab clears it.
  bool DropLeadingZero = true;
  // Number of valid cases of the last count: n of RankConcordanceZProb.
  std::int64_t ValidCaseCount = 0;
  // Pair counts of the last rank statistic.
  std::int64_t ConcordantPairs = 0;
  std::int64_t DiscordantPairs = 0;
  std::int64_t TiedPairsX = 0;  // pairs tied on the first value
  std::int64_t TiedPairsY = 0;  // pairs tied on the second value
  // Sums of f(f - 1) over the cases, f = number of later cases tied with the
  // case on the first (X) or second (Y) value.
  long double TieSumX = 0;
  long double TieSumY = 0;
};

// Natural log of the gamma function; 0 when x = 0.
double GammaLn(double x);
// Continued fraction of the incomplete beta function.
double BetaCF(double a, double b, double x);
// Regularised incomplete beta I_x(a, b).
double BetaI(double a, double b, double x);
// Series and continued-fraction parts of the incomplete gamma function:
// value = P(a, x) and Q(a, x) respectively; gln := GammaLn(a).
void GammaSer(double& value, double& gln, double a, double x);
void GammaCF(double& value, double& gln, double a, double x);

// One-tailed probability of Student's t with df degrees of freedom.
double StudentTProb(double t, double df);
// One-tailed probability of a correlation r over n cases (t with n - 2 df);
// 0 when |r| >= 0.9999.
double CorrelationProb(std::int64_t n, double r);
// Upper-tail probability of F with df1 and df2 degrees of freedom; 1 when F <= 0.
double FProb(double F, double df1, double df2);
// Upper-tail probability of chi-square with df degrees of freedom; 1 when chi2 <= 0.
double ChiSquareProb(double df, double chi2);
// Upper-tail probability of the standard normal distribution for |z|
// (Abramowitz and Stegun 26.2.17, absolute error below 7.5e-8).
double NormalTailProb(double z);
// Normal-approximation probability of a rank concordance statistic from the
// pair counts in state (one tail).
double RankConcordanceZProb(const TeststatState& state);

}  // namespace lexi
