#pragma once
// Numbers and texts in fixed-width columns for the text reports, and the
// general number format (up to 15 significant digits). The output never
// depends on the process locale: the decimal separator is "." unless a
// caller passes another one.
#include <cstdint>
#include <string>
#include <string_view>

namespace lexi {

// x in a column of `width` characters with `decimals` decimals: blanks for
// MissingValue; digits that do not fit are cut from the end (then scientific
// notation); the 0 in front of the separator goes when dropLeadingZero is set
// and |x| < 1; a trailing separator goes. The result has exactly `width`
// characters, or more when it cannot be shortened. Widths are 0..255.
std::string FormatNumber(int width, int decimals, double x, bool dropLeadingZero = true,
                         char decimalSeparator = '.');

// x in fixed notation with `decimals` decimals (0..30), "." as separator,
// right-aligned in `width` characters (a longer text is not cut): the
// Format("%w.df") of the reports. Correctly rounded, locale-free.
std::string FormatFixed(double x, int decimals, int width = 0);

// text followed by spaces up to width characters; a longer text is returned
// unchanged.
std::string PadRight(std::string_view text, int width);
// width characters: the text centred in spaces (extra space on the right),
// or its middle width characters when it is longer.
std::string CenterText(std::string_view text, int width);
// width characters: the text right-aligned in spaces, or its first width
// characters when it is longer.
std::string RightAlign(std::string_view text, int width);

// A whole number with "," between groups of three digits, for messages:
// 50000 -> "50,000".
std::string WithThousands(int64_t n);

// The general number format: up to 15 significant digits, no trailing zeros,
// "." as separator; scientific ("1E20", "1.5E-7", "-1.66E308") from 1E15 on
// and below 1E-5.
std::string FormatGeneral(double x);

// The general number format written straight into a buffer, for files of
// many numbers: WriteGeneral writes at most kGeneralMaxChars characters at
// out and returns their end; AppendGeneral adds them to a string.
inline constexpr int kGeneralMaxChars = 32;
char* WriteGeneral(char* out, double x);
void AppendGeneral(std::string& out, double x);

}  // namespace lexi
