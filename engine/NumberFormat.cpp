#include "engine/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Probability.h"

namespace lexi {

namespace numfmt_detail {

// Significant digits a number is converted with before it is rounded to the
// decimals asked for (as the extended-precision conversion of the reports did).
constexpr int kSignificant = 18;

// |x| as decimal digits: value = 0.digits x 10^(exponent + 1), that is
// digits[0] is the digit of 10^exponent. Locale-free (std::to_chars).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double x) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, kSignificant - 1);
  std::string text(buf, res.ptr);
  Decimal d;
  const auto e = text.find('e');
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.exponent = std::atoi(text.c_str() + e + 1);
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the next
// digit; a carry can add a digit in front (exponent + 1). keep <= 0 rounds to
// the digit in front of the first one.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits = "0";
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (!up) {
    if (d.digits.empty()) d.digits = "0";
    return;
  }
  int i = keep - 1;
  for (; i >= 0; --i) {
    char& c = d.digits[static_cast<std::size_t>(i)];
    if (c == '9') {
      c = '0';
    } else {
      ++c;
      break;
    }
  }
  if (i < 0) {
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
}

char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

std::string PadLeft(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string NotANumber(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Scientific notation in a field of `width`: a sign place (space or "-"),
// one digit, ".", at least one decimal, "E", the exponent's sign and four
// exponent digits, e.g. " 1.2346E+0010" for width 13.
std::string StrScientific(double x, int width) {
  if (!std::isfinite(x)) return PadLeft(NotANumber(x), width);
  const int decimals = std::clamp(width - 9, 1, kSignificant - 1);
  Decimal d = ToDecimal(x);
  if (x == 0) d.exponent = 0;
  RoundDigits(d, decimals + 1);
  if (x == 0) d.digits = "0";
  std::string s(1, x < 0 ? '-' : ' ');
  s += DigitAt(d, 0);
  s += '.';
  for (int i = 1; i <= decimals; ++i) s += DigitAt(d, i);
  s += 'E';
  s += d.exponent < 0 ? '-' : '+';
  std::string e = std::to_string(std::abs(d.exponent));
  s += std::string(e.size() < 4 ? 4 - e.size() : 0, '0') + e;
  return PadLeft(std::move(s), width);
}

// Fixed notation with `decimals` decimals, right-aligned in `width`; numbers
// of 1E18 and more come out in scientific notation.
std::string StrFixed(double x, int width, int decimals) {
  if (!std::isfinite(x)) return PadLeft(NotANumber(x), width);
  if (std::fabs(x) >= 1e18) return StrScientific(x, width);
  decimals = std::max(decimals, 0);
  Decimal d = ToDecimal(x);
  if (x == 0) d.exponent = 0;
  RoundDigits(d, d.exponent + 1 + decimals);
  if (x == 0) d.digits = "0";
  std::string s = x < 0 ? "-" : "";
  if (d.exponent < 0) {
    s += '0';
  } else {
    for (int i = 0; i <= d.exponent; ++i) s += DigitAt(d, i);
  }
  if (decimals > 0) {
    s += '.';
    for (int i = 1; i <= decimals; ++i) s += DigitAt(d, d.exponent + i);
  }
  return PadLeft(std::move(s), width);
}

}  // namespace numfmt_detail

std::string FormatNumber(int width, int decimals, double x, bool dropLeadingZero, char separator) {
  using namespace numfmt_detail;
  width = std::clamp(width, 0, 255);
  if (x == MissingValue) return std::string(static_cast<std::size_t>(width), ' ');
  const int room = std::max(width - 1, 0);
  const auto tooLong = [&](const std::string& t) { return static_cast<int>(t.size()) > room; };

  std::string s = StrFixed(x, room, decimals);
  if (separator != '.' && decimals > 0) {
    const auto dot = s.find('.');
    if (dot != std::string::npos) s[dot] = separator;
  }

  auto p = s.find('E');
  if (p != std::string::npos) {
    // Shorten the exponent: no leading zeros, no "+".
    std::size_t digits = p + 1;
    if (digits < s.size() && (s[digits] == '+' || s[digits] == '-')) ++digits;
    std::size_t zeros = digits;
    while (zeros < s.size() && s[zeros] == '0') ++zeros;
    s.erase(digits, zeros - digits);
    if (p + 1 < s.size() && s[p + 1] == '+') s.erase(p + 1, 1);
    if (tooLong(s)) {
      const std::string exponentPart = s.substr(p);
      std::string mantissa = s.substr(0, p);
      if (separator != '.') std::replace(mantissa.begin(), mantissa.end(), separator, '.');
      const double m = std::strtod(mantissa.c_str(), nullptr);
      const int w = width - 2 - static_cast<int>(exponentPart.size());
      const int mantissaDecimals = m < 0 ? w - 2 : w - 1;
      s = StrFixed(m, std::max(w, 0), std::max(mantissaDecimals, 0));
      if (separator != '.') std::replace(s.begin(), s.end(), '.', separator);
      s += exponentPart;
    }
  }

  if (std::fabs(x) > 1 && tooLong(s)) {
    while (tooLong(s) && s.find(separator) != std::string::npos) {
      p = s.find('E');
      if (p == std::string::npos)
        s.pop_back();
      else if (p > 0)
        s.erase(p - 1, 1);
      else
        break;
    }
    if (tooLong(s)) {
      s = StrScientific(x, width + 3);
      std::replace(s.begin(), s.end(), '.', separator);
      if (!s.empty() && s[0] == ' ') s.erase(0, 1);
      for (int i = 0; i < 3; ++i) {
        p = s.find('E');
        if (p == std::string::npos) break;
        std::size_t exp = p + 1;
        if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
        if (exp < s.size() && s[exp] == '0')
          s.erase(exp, 1);
        else if (p > 0)
          s.erase(p - 1, 1);
      }
    }
  }

  if (dropLeadingZero && std::fabs(x) < 1) {
    const auto z = s.find(std::string{'0', separator});
    if (z != std::string::npos) s.erase(z, 1);
  }
  if (!s.empty() && s.back() == separator) s.pop_back();
  return PadLeft(std::move(s), width);
}

std::string FormatFixed(double x, int decimals, int width) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return {};
  return numfmt_detail::PadLeft(std::string(buf, r.ptr), width);
}

std::string PadRight(std::string_view text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) < width) s.append(static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// Texts of any length are centred by their full length.
std::string CenterText(std::string_view text, int width) {
  width = std::max(width, 0);
  const auto w = static_cast<std::size_t>(width);
  std::string s(w, ' ');
  if (text.size() > w)
    s.replace(0, w, text.substr((text.size() - w) / 2, w));
  else
    s.replace((w - text.size()) / 2, text.size(), text);
  return s;
}

std::string RightAlign(std::string_view text, int width) {
  width = std::max(width, 0);
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

std::string WithThousands(int64_t n) {
  // Digits of |n| without negating INT64_MIN.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

namespace numfmt_detail {

// |x| (finite, not 0) correctly rounded to 18 significant digits: value
// holds them (10^17 <= value < 10^18) and |x| ~ value x 10^(exponent - 17).
void EighteenDigitsByText(double x, uint64_t& value, int& exponent) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, kSignificant - 1);
  // buf: "d.ddddddddddddddddde[+-]xx[x]"
  value = static_cast<uint64_t>(buf[0] - '0');
  for (int i = 2; i < kSignificant + 1; ++i) value = value * 10 + static_cast<uint64_t>(buf[i] - '0');
  std::from_chars(buf + kSignificant + 2 + (buf[kSignificant + 2] == '+'), res.ptr, exponent);
}

// The same for 1E-4 <= |x| < 1E15 (every coefficient and dissimilarity of
// the clustering files but the tiniest) in integer arithmetic: |x| = m / 2^s
// with s > 0, so the digits are floor(m x 10^k / 2^s), exact in 128 bits
// for k <= 22. False, leaving the text conversion to decide, outside that
// range and on an exact tie (which the text conversion rounds to even).
bool EighteenDigitsByInteger(double x, uint64_t& value, int& exponent) {
  const double a = std::fabs(x);
  if (!(a >= 1e-4 && a < 1e15)) return false;
  using U128 = unsigned __int128;
  static constexpr auto kPow10 = [] {
    std::array<U128, 23> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
  }();
  int binary = 0;
  const auto m = static_cast<uint64_t>(std::ldexp(std::frexp(a, &binary), 53));
  const int s = 53 - binary;  // 3 .. 66 in this range
  // floor(log10 a) is this or one more (78913 / 2^18 ~ log10 2).
  int e10 = ((binary - 1) * 78913) >> 18;
  U128 product = static_cast<U128>(m) * kPow10[static_cast<std::size_t>(17 - e10)];
  U128 q = product >> s;
  if (q >= kPow10[18]) {
    ++e10;
    product = static_cast<U128>(m) * kPow10[static_cast<std::size_t>(17 - e10)];
    q = product >> s;
  }
  const U128 rest = product - (q << s);
  const U128 half = static_cast<U128>(1) << (s - 1);
  if (rest == half) return false;
  if (rest > half) ++q;
  if (q == kPow10[18]) {
    q = kPow10[17];
    ++e10;
  }
  value = static_cast<uint64_t>(q);
  exponent = e10;
  return true;
}

// The general format of a finite, non-zero x at `out` (room for
// kGeneralMaxChars); returns the end. |x| is converted to 18 significant
// digits first and those are rounded half up to 15, as the extended-precision
// conversion did: rounding the binary value to 15 digits at once would differ
// where the 18 digits end in 5 followed by zeros.
char* WriteGeneralDigits(char* out, double x) {
  uint64_t value = 0;
  int exponent = 0;
  if (!EighteenDigitsByInteger(x, value, exponent)) EighteenDigitsByText(x, value, exponent);
  // 18 digits -> 15: the last three decide, 500 and more round up.
  constexpr uint64_t kTop = 1'000'000'000'000'000;  // 10^15
  uint64_t digits = value / 1000 + (value % 1000 >= 500 ? 1 : 0);
  if (digits == kTop) {
    digits = kTop / 10;
    ++exponent;
  }
  char text[16];
  int n = 15;
  for (int i = 14; i >= 0; --i) {
    text[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  while (n > 1 && text[n - 1] == '0') --n;

  char* p = out;
  if (x < 0) *p++ = '-';
  if (exponent >= 15 || exponent < -5) {
    *p++ = text[0];
    if (n > 1) {
      *p++ = '.';
      p = std::copy(text + 1, text + n, p);
    }
    *p++ = 'E';
    return std::to_chars(p, out + kGeneralMaxChars, exponent).ptr;
  }
  if (exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -exponent - 1, '0');
    return std::copy(text, text + n, p);
  }
  const int whole = exponent + 1;
  if (n <= whole) {
    p = std::copy(text, text + n, p);
    return std::fill_n(p, whole - n, '0');
  }
  p = std::copy(text, text + whole, p);
  *p++ = '.';
  return std::copy(text + whole, text + n, p);
}

}  // namespace numfmt_detail

char* WriteGeneral(char* out, double x) {
  if (x == 0) {
    *out = '0';
    return out + 1;
  }
  if (!std::isfinite(x)) {
    const std::string text = numfmt_detail::NotANumber(x);
    return std::copy(text.begin(), text.end(), out);
  }
  return numfmt_detail::WriteGeneralDigits(out, x);
}

void AppendGeneral(std::string& out, double x) {
  char buf[kGeneralMaxChars];
  out.append(buf, WriteGeneral(buf, x));
}

std::string FormatGeneral(double x) {
  char buf[kGeneralMaxChars];
  return std::string(buf, WriteGeneral(buf, x));
}

}  // namespace lexi
