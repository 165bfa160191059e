/*
 * Finds a retrieved hit in the plain text of its document and builds the code bookmark's name. The
 * paragraph and sentence columns of a hit row are read as digit strings. A paragraph is cut out by
 * counting line feeds. A sentence hit is found by comparing only upper-cased letters, then widened
 * by the hit's own characters before its first letter and after its last. The local date becomes a
 * day count with 30 December 1899 as day 0, and a code box's text is cut after its last backslash.
 */
#include "analysis/HitCoding.h"

#include <algorithm>
#include <ctime>

#include "platform/Cp1252.h"

namespace lexi {

namespace hit_coding {

// The letters of text, upper-cased, with the position of each.
struct Letters {
  std::string upper;
  std::vector<size_t> at;
};

// The positions in `at` map a match found in `upper` back to the original text; e.g. "a-B" gives
// upper "AB" and at {0, 2}.
Letters LettersOf(std::string_view text) {
  Letters l;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!cp1252::IsLetter(c)) continue;
    l.upper.push_back(static_cast<char>(cp1252::ToUpper(c)));
    l.at.push_back(i);
  }
  return l;
}

bool Contains(std::string_view text, std::string_view part) {
  const Letters a = LettersOf(text), b = LettersOf(part);
  // A part without letters (say "--") is matched byte for byte, and an empty part never matches.
  if (b.upper.empty()) return !part.empty() && text.find(part) != std::string_view::npos;
  return a.upper.find(b.upper) != std::string::npos;
}

bool IsWordCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return cp1252::IsLetter(u) || (u >= '0' && u <= '9');
}

// True when the run from first to last (inclusive) starts and ends at word
// boundaries of text.
bool WholeWords(std::string_view text, size_t first, size_t last) {
  // Digits count as word characters, so the "no" of "no2" is not a whole word either.
  if (first > 0 && IsWordCharacter(text[first - 1])) return false;
  return last + 1 >= text.size() || !IsWordCharacter(text[last + 1]);
}

// Days from 1 January 1970 of a Gregorian date; the year is shifted to start in March so the leap
// day falls last. E.g. (1970, 1, 1): y 1969, era 4, yoe 369, doy (153*10+2)/5 = 306, doe
// 134685+92-3+306 = 135080, and 4*146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}


}  // namespace hit_coding

std::optional<int64_t> HitNumber(std::string_view field) {
  int64_t v = 0;
  if (field.empty()) return std::nullopt;
  for (char c : field) {
    // Checking v before each multiply keeps v*10 within int64: a field whose value passes 10^12
    // before its last digit gives nothing.
    if (c < '0' || c > '9' || v > 1'000'000'000'000) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<TextSpan> ParagraphSpan(std::string_view text, int64_t paragraph) {
  if (paragraph < 1) return std::nullopt;
  size_t start = 0;
  // Paragraph p starts after the (p-1)th line feed; e.g. in "a\r\nb\r\nc" paragraph 2 starts at 3,
  // ends at the CR at 4, giving {3, 1}.
  for (int64_t p = 1; p < paragraph; ++p) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) return std::nullopt;
    start = lf + 1;
  }
  // The span stops at the first CR or LF, so the CR of a CR LF is never part of it.
  size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = text.size();
  return TextSpan{start, end - start};
}

std::optional<TextSpan> SelectSentenceInParagraph(std::string_view paragraph, std::string_view hit) {
  using namespace hit_coding;
  const Letters p = LettersOf(paragraph), h = LettersOf(hit);
  if (h.upper.empty()) {
    // An empty hit is never found; a hit without letters must occur byte for byte.
    const size_t at = hit.empty() ? std::string_view::npos : paragraph.find(hit);
    if (at == std::string_view::npos) return std::nullopt;
    return TextSpan{at, hit.size()};
  }
  // The hit's letters must make whole words of the paragraph: "No." is not
  // the "no" inside "cannot".
  size_t k = p.upper.find(h.upper);
  // Each candidate is tested at the original positions of its first and last letters; the search
  // resumes one letter further, so overlapping candidates are also tried.
  while (k != std::string::npos && !WholeWords(paragraph, p.at[k], p.at[k + h.upper.size() - 1]))
    k = p.upper.find(h.upper, k + 1);
  if (k == std::string::npos) return std::nullopt;
  size_t first = p.at[k], last = p.at[k + h.upper.size() - 1];
  // The hit's characters before its first letter and after its last (a
  // quote, the final full stop) belong to it when the paragraph has them.
  const size_t lead = h.at.front(), trail = hit.size() - 1 - h.at.back();
  // first >= lead keeps the substring from starting before the paragraph; the widening is taken
  // only when the paragraph holds the same bytes.
  if (first >= lead && paragraph.substr(first - lead, lead) == hit.substr(0, lead)) first -= lead;
  if (last + trail < paragraph.size() && paragraph.substr(last + 1, trail) == hit.substr(hit.size() - trail))
    last += trail;
  return TextSpan{first, last + 1 - first};
}

std::string HitVariable(const std::vector<std::string>& row, RetrievalUnit unit) {
  // The unit's numeric value plus one is the column's distance from the row's end, and at least
  // two columns (case and text) must come before it.
  const size_t back = static_cast<size_t>(unit) + 1;
  return row.size() >= back + 2 ? row[row.size() - back] : std::string();
}

std::optional<TextSpan> HitSpan(std::string_view text, RetrievalUnit unit, const std::vector<std::string>& row) {
  using namespace hit_coding;
  if (unit == RetrievalUnit::Documents) {
    if (text.empty()) return std::nullopt;
    return TextSpan{0, text.size()};
  }
  // A paragraph or sentence row holds at least case, text, variable and one number column.
  if (row.size() < 4) return std::nullopt;
  // A sentence row's paragraph column is second from the right; the sentence is then located by
  // its text, not by its sentence number.
  const size_t column = unit == RetrievalUnit::Paragraphs ? row.size() - 1 : row.size() - 2;
  const std::optional<int64_t> number = HitNumber(row[column]);
  if (!number) return std::nullopt;
  const std::optional<TextSpan> para = ParagraphSpan(text, *number);
  if (!para) return std::nullopt;
  const std::string_view paragraph = text.substr(para->Start, para->Length);
  // Column 1 holds the unit's text as the search stored it.
  const std::string& hit = row[1];
  if (unit == RetrievalUnit::Paragraphs) {
    if (!Contains(paragraph, hit)) return std::nullopt;
    return para;
  }
  std::optional<TextSpan> sentence = SelectSentenceInParagraph(paragraph, hit);
  if (!sentence) return std::nullopt;
  // The sentence span is relative to its paragraph; adding the paragraph's start makes it relative
  // to the whole text.
  sentence->Start += para->Start;
  return sentence;
}

int64_t DayNumber(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  using hit_coding::DaysFromCivil;
  // Subtracting the days of 30 December 1899 makes that date day 0, so 1 January 1900 is day 2.
  return DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) - DaysFromCivil(1899, 12, 30);
}

std::string CodeBookmarkName(std::string_view code, int64_t day, std::string_view user, int random) {
  return std::string(code) + ":" + std::to_string(day) + "&" + std::string(user) + "%" + std::to_string(random) +
         "\xA6";
}

std::string CodeOfBoxText(std::string_view text) {
  // A text without a backslash is returned whole; "A\B\C" gives "C".
  const size_t slash = text.rfind('\\');
  return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

}  // namespace lexi
