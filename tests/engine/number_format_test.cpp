#include "engine/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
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

}  // namespace number_format_test
}  // namespace lexi
