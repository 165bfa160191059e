#pragma once
// Batch experiments: a list of classification runs, each a combination of
// method, value kind, weighting, selection statistic and test method, run
// once for every number of features of a list.
//
// Each row keeps the settings it was added with as a value; the table's
// texts are made from it. The parse of those texts (ParseBatchRowTexts)
// gives the same settings back.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// The items of the dialog's boxes, in box order.
inline constexpr std::array<std::string_view, 2> kBatchMethods{"Naive Bayes", "K-Nearest Neighbour"};
inline constexpr std::array<std::string_view, 4> kBatchValueKinds{"Case occurrence", "Keyword frequency",
                                                                  "Percentage of words", "Percentage of keywords"};
inline constexpr std::array<std::string_view, 4> kBatchWeightings{"None", "x IDF", "Chi-square", "Max-chi2"};
inline constexpr std::array<std::string_view, 3> kBatchStatistics{"Global chi-square", "Max chi-square",
                                                                  "Max Biserial r"};
inline constexpr std::array<std::string_view, 5> kBatchTestMethods{
    "Leave one out", "20 folds crossvalidation", "10 folds crossvalidation", "5 folds crossvalidation",
    "External data"};
inline constexpr std::string_view kDefaultQuantities = "20 60 100 200 400 600 800 1000 1500 2000 2500";
inline constexpr std::array<std::string_view, 7> kBatchHeaders{
    "Method", "Parameters", "Nb Features", "Selection method", "Testing method", "Executed", ""};

// What "Executed" holds: empty until the row has run.
inline constexpr std::string_view kExecutedYes = "Yes";
inline constexpr std::string_view kExecutedStopped = "Stopped";
inline constexpr std::string_view kExecutedError = "Error";

struct BatchRowSettings {
  int Method = 0;      // 0 naive Bayes, 1 k nearest neighbours
  int K = 30;
  int ValueKind = 0;
  int Weighting = 0;
  int Statistic = 0;   // the selection statistic
  std::string Quantities{kDefaultQuantities};
  bool Cycle = false;         // "Cycle through classes" (hidden)
  bool Optimization = false;  // "Optimization"
  bool Contrast = false;      // the hidden second "Optimization"
  int TestMethod = 1;         // an item of kBatchTestMethods
  bool operator==(const BatchRowSettings&) const = default;
};

struct BatchRow {
  BatchRowSettings Settings;
  std::string Executed;  // "", "Yes", "Stopped" or "Error"
  std::string Duration;  // whole seconds + "s", once shown
  std::string Message;   // the first error of a row marked "Error"
};

// Columns 0 to 4 of a row.
std::array<std::string, 5> BatchRowTexts(const BatchRowSettings& settings);
// The reading of columns 0 to 4 by the rules of the batch run: the first
// letter of column 0 in "NKLD" gives the method, a number between
// parentheses K; "x IDF", "x CHI" or "x MAX" in column 1 the weighting and
// "Case", "frequency" or "of words" the value kind; column 3 the statistic
// ("G..." global, "chi" max, else biserial) and its boxes ("cycle", "(opt",
// " /O"); column 4 the test method by its text (-1 when none has it).
BatchRowSettings ParseBatchRowTexts(const std::array<std::string, 5>& texts);

// The progress prefix of a row: columns 0, 1 and 3.
std::string BatchPrefix(const BatchRowSettings& settings);
// The status shown while one number of features runs.
std::string BatchCountStatus(const std::string& prefix, int count);

// The numbers of features of a list: the trimmed text split at spaces, at
// most 100 fields, each distinct number once in order of first appearance.
// Fields that are not whole numbers are left out.
std::vector<int> FeatureCounts(std::string_view text);
// What `QuantityList` accepts: digits and control characters up to the space.
bool QuantityKeyAccepted(char c);
// The duration column: whole seconds + "s".
std::string DurationText(double seconds);

}  // namespace lexi
