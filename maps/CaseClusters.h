#pragma once
// Case clustering: the similarity of the cases of the last word count, the
// cosine of their keyword frequencies weighted by inverse document
// frequency, then the agglomeration and the work files of a keyword run.
//
// The items are the valid cases of the case table by record number, each
// one of them, also a case left without keyword rows by "Cleaning word
// list" (it has 0 to every other case). A case is named "#" + record
// number, or, with a label variable, the value-label text of the record's
// value in the data file, " #" and the record number (a record whose value
// cannot be read is named "#" + record number). Keyword k's value in a case
// is the sum of its rows' frequencies there, times ln(N / df) with N the
// number of valid cases and df the keyword's number of cases (slot 2 of
// `KeywordFreqList`; left unweighted when that cannot be computed).
// `CaseVectorNorm` is taken over the positive values, `CaseCosine` is the
// dot product over the two norms (0 when a norm is 0), the diagonal 1.
//
// Case vectors are sparse, each holding its own keywords, and the pairs are
// summed through an inverted index of the keywords, so the cost follows the
// pairs of cases that share a keyword, never cases x keywords.
// `KeywordFreqList` is only read: the keywords' order by frequency is a
// private copy, so the crosstab's rows keep their labels.
#include <string>

#include "engine/HostVariables.h"
#include "maps/KeywordClusters.h"
#include "platform/RecordOrder.h"

namespace lexi {

// The window refuses case clustering above this many valid cases; the run
// refuses more before it allocates anything.
inline constexpr int kMaxClusterCases = 5000;

struct CaseClusterInput {
  // State, TempFolder, Teststat and Ui as for a keyword run (Options and
  // ClusterVariant are not read: a case run always compares by cosine and
  // merges the largest first).
  KeywordClusterInput Run;
  // The window's `VarList`: a variable of the data file, or empty for
  // "<none>".
  std::string LabelVariable;
  // Its value labels, and the data module's `Table1` the values are read
  // from (needed only with a label variable).
  const VariableInfoList* Variables = nullptr;
  XbaseTable* Table1 = nullptr;
};

// One sparse case vector: keyword columns ascending, with their values.
struct CaseVector {
  std::vector<int32_t> columns;
  std::vector<double> values;
  double norm = 0;
};

// `CaseVectorNorm`: the square root of the sum of the squares of the
// positive values.
double CaseVectorNorm(const CaseVector& v);
// `CaseCosine`: the dot product over the two norms; 0 when it cannot be
// divided.
double CaseCosine(const CaseVector& a, const CaseVector& b);

// Every pair's cosine into similarity (n x n, the diagonal 1), through an
// inverted index of the columns. Progress p x 100 / n per case; false when
// stopped.
bool CaseCosines(const std::vector<CaseVector>& cases, int columnCount, SingleMatrix& similarity, EventPump& pump);

// The case run. ItemNames are in item order (record number), ItemValues
// the word totals; WordList holds the names sorted by name.
KeywordClusterResult ComputeCaseClusters(const CaseClusterInput& input);

}  // namespace lexi
