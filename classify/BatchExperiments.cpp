/*
 * Turns a batch row's settings into its five table texts, reads such texts back, and splits the
 * list of feature counts a row runs over. BatchPrefix and BatchCountStatus build the progress
 * status from the same texts, so a change to BatchRowTexts also changes the status.
 * ParseBatchRowTexts looks for fixed pieces of those texts, so the two functions must change
 * together.
 */
#include "classify/BatchExperiments.h"

#include <algorithm>
#include <cmath>

#include "classify/ClassifierSettings.h"

namespace lexi {

namespace batch_impl {

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace batch_impl

std::array<std::string, 5> BatchRowTexts(const BatchRowSettings& s) {
  std::array<std::string, 5> t;
  // The .at lookups throw std::out_of_range when an index lies outside its item list, for example
  // a parsed Method of -1.
  t[0] = std::string(kBatchMethods.at(static_cast<size_t>(s.Method)));
  // Only k nearest neighbours shows K, e.g. "K-Nearest Neighbour (30)"; the parse reads K back
  // from between the parentheses.
  if (s.Method == 1) t[0] += " (" + std::to_string(s.K) + ")";
  t[1] = std::string(kBatchValueKinds.at(static_cast<size_t>(s.ValueKind)));
  static constexpr std::array<std::string_view, 4> weights{"", " x IDF", " x CHI", " x MAX"};
  t[1] += weights.at(static_cast<size_t>(s.Weighting));
  t[2] = s.Quantities;
  t[3] = std::string(kBatchStatistics.at(static_cast<size_t>(s.Statistic)));
  // Cycle is tested first, so at most one of the two marks is written.
  if (s.Cycle)
    t[3] += " (cycle)";
  else if (s.Optimization)
    t[3] += " (opt)";
  if (s.Contrast) t[3] += " /O";
  t[4] = std::string(kBatchTestMethods.at(static_cast<size_t>(s.TestMethod)));
  return t;
}

BatchRowSettings ParseBatchRowTexts(const std::array<std::string, 5>& t) {
  using batch_impl::Contains;
  BatchRowSettings s;
  // The method is the position of the first letter in "NKLD": 'N' gives 0 and 'K' gives 1; an
  // empty text or any other letter gives -1.
  const size_t method = t[0].empty() ? std::string::npos : std::string_view("NKLD").find(t[0][0]);
  s.Method = method == std::string::npos ? -1 : static_cast<int>(method);
  const size_t open = t[0].find('('), close = t[0].find(')');
  if (open != std::string::npos && close != std::string::npos && close > open)
    if (auto k = WholeNumberOf(std::string_view(t[0]).substr(open + 1, close - open - 1))) s.K = *k;
  s.Weighting = Contains(t[1], "x IDF") ? 1 : Contains(t[1], "x CHI") ? 2 : Contains(t[1], "x MAX") ? 3 : 0;
  s.ValueKind = Contains(t[1], "Case") ? 0 : Contains(t[1], "frequency") ? 1 : Contains(t[1], "of words") ? 2 : 3;
  s.Quantities = t[2];
  // Global is told by a leading 'G'. "Max chi-square" contains "chi" and gives 1, and anything
  // else, such as "Max Biserial r", gives 2.
  s.Statistic = !t[3].empty() && t[3][0] == 'G' ? 0 : Contains(t[3], "chi") ? 1 : 2;
  s.Cycle = Contains(t[3], "cycle");
  s.Optimization = Contains(t[3], "(opt");
  s.Contrast = Contains(t[3], " /O");
  s.TestMethod = -1;
  for (size_t i = 0; i < kBatchTestMethods.size(); ++i)
    if (t[4] == kBatchTestMethods[i]) s.TestMethod = static_cast<int>(i);
  return s;
}

std::string BatchPrefix(const BatchRowSettings& settings) {
  const auto t = BatchRowTexts(settings);
  return t[0] + " " + t[1] + " " + t[3];
}

std::string BatchCountStatus(const std::string& prefix, int count) {
  return "  " + prefix + " " + std::to_string(count) + "  ";
}

std::vector<int> FeatureCounts(std::string_view text) {
  std::vector<int> counts;
  size_t fields = 0, at = 0;
  // Fields that are not numbers still count toward the limit of 100. Example: "20 x 20 60" gives
  // {20, 60}, and negative numbers are dropped.
  while (at < text.size() && fields < 100) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    ++fields;
    if (auto n = WholeNumberOf(text.substr(at, end - at)); n && *n >= 0)
      if (std::find(counts.begin(), counts.end(), *n) == counts.end()) counts.push_back(*n);
    at = end;
  }
  return counts;
}

bool QuantityKeyAccepted(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Every byte up to and including the space passes, so backspace, tab and space are accepted
  // along with the digits.
  return u <= ' ' || (c >= '0' && c <= '9');
}

std::string DurationText(double seconds) {
  // Negative seconds show as "0s"; 12.9 shows as "12s".
  return std::to_string(static_cast<long long>(std::floor(std::max(0.0, seconds)))) + "s";
}

}  // namespace lexi
