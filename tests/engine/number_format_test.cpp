#include "engine/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "engine/Probability.h"

namespace lexi {
namespace number_format_test {

struct FormatCase {
  int width;
  int decimals;
  double x;
  bool dropLeadingZero;
  char separator;
  const char* want;
};

TEST(NumberFormat, FormatNumberTable) {
  const FormatCase cases[] = {
      // Missing values are blank.
      {10, 1, MissingValue, true, '.', "          "},
      {3, 0, MissingValue, false, '.', "   "},
      // Leading zero dropped or kept.
      {8, 2, 0.5, true, '.', "     .50"},
      {8, 2, 0.5, false, '.', "    0.50"},
      {9, 3, -0.5, true, '.', "    -.500"},
      {6, 2, 0, true, '.', "   .00"},
      {9, 3, 0.123456, true, '.', "     .123"},
      // Plain values: right-aligned, half rounds away from zero.
      {9, 3, 12.3456, true, '.', "   12.346"},
      {5, 0, 2.5, true, '.', "    3"},
      {5, 0, -2.5, true, '.', "   -3"},
      {6, 2, 0.125, true, '.', "   .13"},
      {6, 2, 9.999, true, '.', " 10.00"},
      {4, 1, 1, true, '.', " 1.0"},
      {10, 1, -42.04, true, '.', "     -42.0"},
      // Too long: the last digits go, then the separator.
      {6, 1, 1234.56, true, '.', "  1234"},
      {6, 1, -1234.56, true, '.', " -1234"},
      {6, 3, 12.34567, true, '.', " 12.34"},
      // Still too long: scientific notation with a short exponent.
      {10, 1, 12345678901.5, true, '.', " 1.234E+10"},
      {6, 0, 123456789, true, '.', "1.2E+8"},
      // From 1E18 on the fixed form is scientific: exponent without zeros and "+".
      {10, 2, 1e20, true, '.', "    1.0E20"},
      {12, 2, -1.23456789e25, true, '.', "    -1.23E25"},
      {7, 2, 1.5e20, true, '.', " 1.5E20"},
      {6, 2, 1.5e20, true, '.', "  2E20"},
      // Another decimal separator.
      {8, 2, 0.5, true, ',', "     ,50"},
      {8, 2, 3.25, false, ',', "    3,25"},
      {6, 1, 1234.56, true, ',', "  1234"},
      {10, 1, 12345678901.5, true, ',', " 1,234E+10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.width, c.decimals, c.x, c.dropLeadingZero, c.separator), c.want)
        << "FormatNumber(" << c.width << ", " << c.decimals << ", " << c.x << ")";
  }
  EXPECT_EQ(FormatNumber(8, 2, 0.5), "     .50");  // dropping is the default
}

TEST(NumberFormat, PadCenterAndRightAlign) {
  EXPECT_EQ(PadRight("abcde", 8), "abcde   ");
  EXPECT_EQ(PadRight("abcdefghi", 8), "abcdefghi");
  EXPECT_EQ(PadRight("", 2), "  ");

  EXPECT_EQ(CenterText("abc", 6), " abc  ");
  EXPECT_EQ(CenterText("abcdefgh", 4), "cdef");
  EXPECT_EQ(CenterText("abcdefg", 4), "bcde");
  EXPECT_EQ(CenterText("ab", 2), "ab");
  EXPECT_EQ(CenterText("", 3), "   ");
  EXPECT_EQ(CenterText("abc", 0), "");
  // Longer than 255 characters: its middle, by the full length.
  const std::string longText = std::string(150, 'a') + "MIDDLE" + std::string(150, 'b');
  EXPECT_EQ(CenterText(longText, 6), "MIDDLE");

  EXPECT_EQ(RightAlign("abcdef", 4), "abcd");
  EXPECT_EQ(RightAlign("ab", 5), "   ab");
  EXPECT_EQ(RightAlign("abcd", 4), "abcd");
  EXPECT_EQ(RightAlign("", 2), "  ");
}

TEST(NumberFormat, ThousandsSeparatedForMessages) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},          {1000, "1,000"},
      {50000, "50,000"},  {-1234567, "-1,234,567"}, {INT64_MIN, "-9,223,372,036,854,775,808"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(WithThousands(n), text);
}

TEST(NumberFormat, GeneralFormatUpToFifteenDigits) {
  const struct {
    double x;
    const char* want;
  } cases[] = {
      {0, "0"},
      {2.5, "2.5"},
      {-42, "-42"},
      {100, "100"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {999999999999999.9, "1E15"},
      {1e15, "1E15"},
      {1234567890123456, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {-1.66e308, "-1.66E308"},
      {1e-300, "1E-300"},
      {3.14159265358979, "3.14159265358979"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.x), c.want) << c.want;
  EXPECT_EQ(FormatGeneral(MissingValue), "-1.66E308");
}

// The general format built the plain way, from C's "%.17e" (18 significant
// digits) rounded half up to 15 digits as decimal text.
std::string ReferenceGeneral(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 17);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const bool up = digits[15] >= '5';
  digits.resize(15);
  if (up) {
    int i = 14;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      digits = "1" + digits.substr(0, 14);
      ++exponent;
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string s = x < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    s += digits.substr(0, 1);
    if (digits.size() > 1) s += "." + digits.substr(1);
    return s + "E" + std::to_string(exponent);
  }
  if (exponent < 0) return s + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const auto whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return s + digits + std::string(whole - digits.size(), '0');
  return s + digits.substr(0, whole) + "." + digits.substr(whole);
}

// Digits that end in 5 at the 16th place once the number has 18 digits
// round up, even where the binary value lies below the half-way point; the
// edges of the range keep their form.
TEST(NumberFormat, GeneralFormatRoundsEighteenDigitsHalfUpToFifteen) {
  const struct {
    double x;
    const char* want;
  } cases[] = {
      {0.04191027157422135, "0.0419102715742214"},  // 4.19102715742213500e-02
      {32.69641356305155, "32.6964135630516"},       // 3.26964135630515500e+01
      {-32.69641356305155, "-32.6964135630516"},
      {413.0816756468775, "413.081675646878"},
      {0.002333827355056395, "0.0023338273550564"},
      {123456789012344.5, "123456789012345"},  // an exact tie
      {0.3806529699193405, "0.380652969919341"},
      {999999999999999.5, "1E15"},
      {9.999999999999995e-6, "0.00001"},
      {-0.0, "0"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {-std::numeric_limits<double>::min(), "-2.2250738585072E-308"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneral(c.x), c.want) << c.want;
    EXPECT_EQ(ReferenceGeneral(c.x), c.want) << c.want;
  }
  std::string appended = "a\t";
  AppendGeneral(appended, 32.69641356305155);
  EXPECT_EQ(appended, "a\t32.6964135630516");
}

// Random doubles over the whole range (any bit pattern) and in the ranges
// of the clustering files (coefficients in [0, 1], single-precision cells
// and their complements, ratios of counts), against the reference.
TEST(NumberFormat, GeneralFormatMatchesTheReferenceOnRandomDoubles) {
  std::mt19937_64 rng(20261214);
  int differences = 0;
  const auto check = [&](double x) {
    const std::string got = FormatGeneral(x);
    const std::string want = ReferenceGeneral(x);
    if (got != want && ++differences <= 10) ADD_FAILURE() << std::hexfloat << x << ": " << got << " vs " << want;
  };
  for (int k = 0; k < 1'000'000; ++k) {
    const uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    check(x);
  }
  for (int k = 0; k < 250'000; ++k) {
    const double u = std::ldexp(static_cast<double>(rng() >> 11), -53);
    const float f = static_cast<float>(u);
    check(u);
    check(static_cast<double>(f));
    check(1.0 - static_cast<double>(f));
    check(static_cast<double>(rng() % 1'000'000) / static_cast<double>(1 + rng() % 100'000));
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace number_format_test
}  // namespace lexi
