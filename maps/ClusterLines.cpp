/*
 * Parses and validates the two text layouts a clustering is read from, returning either the
 * content or nullopt with a message naming the 1-based line at fault. The cluster file is checked
 * as a whole: the count line fixes how many lines must follow, and every merge line must hold two
 * in-range item numbers before any content is returned. Step lines are checked one at a time by
 * splitting on exactly two TABs. Small helpers trim spaces and CRs and insist that a number fills
 * its whole field.
 */
#include "maps/ClusterLines.h"

#include <charconv>
#include <cmath>

namespace lexi {

namespace clusterlines_impl {

// Only spaces and CRs are stripped, so a line carrying a stray CR from a CRLF file still parses.
// TABs are kept because they separate fields.
std::string_view TrimLineBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(" \r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \r");
  return s.substr(first, last - first + 1);
}

// A whole number that is the whole (trimmed) text.
bool ReadWhole(std::string_view s, long long& value) {
  s = TrimLineBlanks(s);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars rejects a leading '+' and reports overflow as an error, so "+3" or a count beyond
  // long long fails. The end check refuses trailing text such as "3x".
  return ec == std::errc() && end == s.data() + s.size();
}

bool ReadNumber(std::string_view s, double& value) {
  s = TrimLineBlanks(s);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars accepts "inf" and "nan"; isfinite then refuses them.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

std::string LineError(const char* what, size_t line, const std::string& fault) {
  return std::string(what) + " line " + std::to_string(line) + ": " + fault;
}

}  // namespace clusterlines_impl

std::optional<ClusterFileContent> ReadClusterFileLines(const std::vector<std::string>& lines, std::string& error) {
  using namespace clusterlines_impl;
  constexpr const char* kWhat = "cluster file";
  long long n = 0;
  if (lines.empty()) {
    error = "the cluster file is empty";
    return std::nullopt;
  }
  if (!ReadWhole(lines[0], n) || n < 1) {
    error = LineError(kWhat, 1, "\"" + lines[0] + "\" is not an item count of at least 1");
    return std::nullopt;
  }
  // n names and n - 1 merge lines follow the count.
  if (static_cast<long long>(lines.size()) != 2 * n) {
    // For a count of 3 the file must have exactly 6 lines: the count, three names and two merges.
    error = LineError(kWhat, 1,
                      "the count " + std::to_string(n) + " needs " + std::to_string(2 * n) +
                          " lines (the count, the names and one line a step), the file has " +
                          std::to_string(lines.size()));
    return std::nullopt;
  }
  ClusterFileContent content;
  content.count = static_cast<int>(n);
  content.leafNames.assign(lines.begin() + 1, lines.begin() + 1 + n);
  content.merges.reserve(static_cast<size_t>(n - 1));
  for (size_t i = static_cast<size_t>(n) + 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The space is searched for in the trimmed text, the same view both halves are cut from. Extra
    // spaces before the second number are then trimmed away by ReadWhole.
    const size_t space = TrimLineBlanks(line).find(' ');
    const std::string_view trimmed = TrimLineBlanks(line);
    long long a = 0, b = 0;
    if (space == std::string_view::npos || !ReadWhole(trimmed.substr(0, space), a) ||
        !ReadWhole(trimmed.substr(space + 1), b)) {
      // i is 0-based, so i + 1 is the line number shown.
      error = LineError(kWhat, i + 1, "\"" + line + "\" is not two item numbers");
      return std::nullopt;
    }
    for (const long long item : {a, b}) {
      if (item < 1 || item > n) {
        error = LineError(kWhat, i + 1,
                          "item number " + std::to_string(item) + " is outside 1.." + std::to_string(n));
        return std::nullopt;
      }
    }
    content.merges.emplace_back(static_cast<int>(a), static_cast<int>(b));
  }
  return content;
}

std::optional<ClusterStep> ReadClusterStepLine(const std::string& line, size_t lineNumber, std::string& error) {
  using namespace clusterlines_impl;
  const size_t tab1 = line.find('\t');
  const size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
  ClusterStep step;
  // This fails on a third TAB, a missing second TAB, or a tail after the second TAB that is not a
  // finite number. The names between the TABs are not checked and may be empty;
  // "alpha\tbeta\t0.75" gives a "alpha", b "beta" and value 0.75.
  if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos ||
      !ReadNumber(std::string_view(line).substr(tab2 + 1), step.value)) {
    error = LineError("step", lineNumber, "\"" + line + "\" is not two names and a number separated by TABs");
    return std::nullopt;
  }
  step.a = line.substr(0, tab1);
  step.b = line.substr(tab1 + 1, tab2 - tab1 - 1);
  return step;
}

}  // namespace lexi
