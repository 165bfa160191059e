#pragma once
// Correspondence analysis of the keyword-by-group crosstab: eigenvalues,
// standard coordinates of groups and keywords, the keywords' principal
// coordinates, and the text report of the statistics page.
//
// One decomposition of the standardised residuals (P - r cᵀ) / sqrt(r cᵀ) on
// its smaller side gives every axis; the other side follows by the
// transition formula, so a table of 5,000 keywords costs no 5,000 x 5,000
// decomposition.
#include <string>
#include <vector>

#include "engine/UiServices.h"
#include "maps/HugeArrays.h"

namespace lexi {

enum class CorrespondenceRoute { Automatic, Full, Lanczos };

// From this size of the table's smaller side on, the automatic route finds
// the few axes by Lanczos iterations on the residuals instead of a full
// decomposition of their cross-product.
constexpr int kCorrespondenceLanczosFrom = 200;

struct CorrespondenceResult {
  bool ok = false;                  // false: refused table or solver failure (message shown)
  int axes = 0;                     // min(groups - 1, keywords - 1, 3), at least 0
  std::vector<double> eigenvalues;  // axis k: the k-th largest non-trivial eigenvalue
  double totalInertia = 0;          // the sum of every non-trivial eigenvalue
  T2dMatrix columnCoordinates;      // groups x axes: standard coordinates
  T2dMatrix rowPrincipal;           // keywords x axes: principal coordinates
  T2dMatrix rowCoordinates;         // keywords x axes: standard coordinates
  std::vector<std::string> report;  // the statistics page, line by line
};

// Analyses counts (keywords x groups). Each axis points so that the group
// with the largest absolute standard coordinate (the first of equals) is
// positive. Refused, with a message through ShowError and no coordinates: a
// negative, NaN or infinite count; a keyword or group whose counts are all
// 0 ("ALL VALUES IN ROW I ARE 0: PLS. REMOVE", once). With fewer than two
// keywords or two groups there is no axis and the report holds only its
// headings. The labels name the report's lines (keyword names; group values
// through the value labels).
CorrespondenceResult ComputeCorrespondence(const T2dMatrix& counts, const std::vector<std::string>& keywordLabels,
                                           const std::vector<std::string>& groupLabels, UiServices& ui,
                                           CorrespondenceRoute route = CorrespondenceRoute::Automatic);

// The report's blocks: the eigenvalue table, and one block of coordinates
// under "VARIABLES COORDINATES" or "WORDS/CATEGORIES COORDINATES".
void ReportEigenvalues(std::vector<std::string>& lines, const std::vector<double>& eigenvalues, double totalInertia);
void ReportCoordinates(std::vector<std::string>& lines, const std::string& heading,
                       const std::vector<std::string>& labels, const T2dMatrix& coordinates);

}  // namespace lexi
