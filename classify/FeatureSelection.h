#pragma once
// The features of a classification model and their selection.
//
// Features are the items of the keyword list in its order (feature i is
// item i); classes are the column groups of the crosstab by the class
// variable. From the feature-by-class matrix (cases of each class holding
// the feature) every feature gets its association with the classes: the
// global chi-square over the 2 x k presence table, the chi-square of its
// best class against the rest, the biserial coefficient, the class(es) it
// predicts and the per-mille of each class's cases that hold it. The
// selection (by hand, all, none, the n best by a statistic, or the
// class-balanced choice "Optimization") and the per-feature weights follow
// from these rows.
//
// Where this differs from a literal reading of the rules, on purpose:
//  - the weights live in an array of their own, indexed by feature; the
//    keyword list's slot 5 keeps the dictionary order for the frequency and
//    crosstab pages;
//  - a feature's predicted classes are kept as class indices, so that a
//    class label that begins another ("A", "A B") or that ends the Predict
//    text is matched exactly, by the selection and by the class filter;
//  - a feature held by no case (df = 0) or by every case (df = N) has
//    chi-square 0, P 1, max chi-square 0, P 1 and biserial 0; its "x IDF"
//    weight is 0 for df = 0, and a largest chi-square of 0 makes the
//    chi-square weights 0;
//  - "Optimization" ends when every class is closed, with fewer features
//    selected than asked, and a class's search position never points past
//    the end of the list that other classes shortened.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CrosstabTable.h"

namespace lexi {

class CaseRecordStore;
class StringList;
class UiServices;
class VariableInfoList;
struct CrossGroups;
class CrosstabState;
struct CrosstabChoices;

// What the statistics read: the feature-by-class matrix (features x classes,
// 1-based like every matrix) and the counts around it.
struct FeatureClassInput {
  const CrosstabTable* Matrix = nullptr;
  double ValidCases = 0;                  // N, the cases of the last count
  std::vector<double> ClassCases;         // n_j, slot 2 of each class group
  std::vector<std::string> ClassLabels;   // the value labels of the classes
  std::vector<double> FeatureCases;       // df_i, slot 2 of each feature
  std::vector<std::string> FeatureNames;  // the keyword texts
  int ClassCount() const { return static_cast<int>(ClassCases.size()); }
  int FeatureCount() const { return static_cast<int>(FeatureCases.size()); }
};

// The input of the dialog as it opens: the keyword list's items (their
// text and slot 2), the crosstab's class groups (`CrossGroupList` slot 2,
// labelled by the class variable's value labels, "Missing" for the empty
// value) and N = the valid cases of the last count. matrix is the
// feature-by-class matrix (the crosstab's own or one built for the dialog).
FeatureClassInput FeatureInputFor(const StringList& keywordList, const CrosstabState& crosstab,
                                  const VariableInfoList* variables, const std::string& classVariable,
                                  double validCases, const CrosstabTable* matrix);

// The crosstab's own matrix when it is the feature-by-class matrix: a
// complete "Case occurrence" table whose rows are the keyword list's items
// in their order. nullptr otherwise (the caller builds its own).
const CrosstabTable* OccurrenceMatrixFor(const CrosstabState& crosstab, const CrosstabChoices& choices,
                                         const StringList& keywordList);

// The feature-by-class matrix from the per-case records: cell (i + 1, j + 1)
// = the cases of class j holding feature i (a keyword counts once per case;
// cases whose group was left out, and words that are not features, add
// nothing). Progress every 50 records on ui; a Stop ends it early and
// `stopped` says so (the matrix then holds the cases walked so far).
struct FeatureClassMatrix {
  std::unique_ptr<CrosstabTable> Matrix;
  bool Stopped = false;
};
FeatureClassMatrix BuildFeatureClassMatrix(const CaseRecordStore& store, const CrossGroups& classes,
                                           const StringList& keywordList, UiServices* ui);

// One row of the feature grid: the statistics of a feature.
struct FeatureRow {
  int Feature = 0;       // index in the keyword list
  bool Selected = true;  // column 0, "Y" / "N"
  double GlobalChi2 = 0, GlobalP = 1;
  double MaxChi2 = 0, MaxP = 1;
  double Biserial = 0;
  std::string Predict;               // best class label, then " & " + each tied label
  std::vector<int> PredictClasses;   // the same classes as indices, in class order
  std::vector<int> PerMille;         // per class, the per-mille as shown (whole numbers)
  // "Contrast all" replaces column 5 with its contrast value (4 decimals).
  bool ContrastShown = false;
  double Contrast = 0;
};

// The statistics of one feature (columns 2 to 8 of its row).
FeatureRow FindStat(const FeatureClassInput& input, int feature);

// The texts of a row's cells, as the grid shows them: 0 "Y"/"N", 1 the
// name, 2..6 the numbers (2, 2, 2, 2 and 4 decimals; column 5 with 4 once
// "Contrast all" ran), 7 the Predict text, 8 the per-mille, each followed
// by a TAB.
std::string FeatureCellText(const FeatureClassInput& input, const FeatureRow& row, int col);

// The criteria of the selection dialog.
struct SelectionCriteria {
  enum class Mode { All, Select, None };
  enum class Statistic { GlobalChi2 = 0, MaxChi2 = 1, Biserial = 2 };  // items of the statistic box
  Mode How = Mode::Select;
  int Count = 10;
  Statistic By = Statistic::GlobalChi2;
  bool CycleThroughClasses = false;   // hidden box: only its label part "-c"
  bool Optimization = false;          // the class-balanced selection, label " opt"
  bool ContrastOptimization = false;  // hidden box: only its label part "-o" + percentage
  int ContrastPercent = 10;
};

// Items of the weighting box.
enum class FeatureWeighting { None = 0, Idf = 1, ChiSquare = 2, MaxChi2 = 3 };

// One bar of the feature's chart: a class's share of cases holding it.
struct ClassShare {
  std::string Label;
  double Percent = 0;
  bool Predicted = false;  // drawn red
};

class FeatureSelection {
 public:
  // Fills the rows in feature order (progress every 100 features on ui,
  // which may be null), every row "Y", keeps the largest chi-squares, sorts
  // the rows by the max chi-square descending and sets the label "All".
  explicit FeatureSelection(FeatureClassInput input, UiServices* ui = nullptr);

  const FeatureClassInput& Input() const { return input_; }
  // The rows in grid order.
  const std::vector<FeatureRow>& Rows() const { return rows_; }
  double LargestGlobalChi2() const { return largestGlobal_; }
  double LargestMaxChi2() const { return largestMax_; }
  const std::string& SelectionLabel() const { return label_; }
  bool HandEdited() const { return handEdited_; }
  int SelectedCount() const;
  // "Selection: " + selected + " of " + features + " features".
  std::string CountLabel() const;

  // OK of the selection dialog.
  void SelectFeatures(const SelectionCriteria& criteria);
  // A click in the selection column of grid row r (0-based).
  void ToggleRow(int r);
  // "Select all" / "Unselect all": every row, hidden ones too.
  void SelectAll();
  void UnselectAll();
  // Whether each feature (indexed by feature) is selected: what the
  // learning and test passes read.
  std::vector<bool> SelectedByFeature() const;

  // The weight of every feature (indexed by feature) for a weighting.
  std::vector<double> Weights(FeatureWeighting weighting) const;

  // "Contrast all": rebuilds the contrast matrix over the selected rows,
  // sets column 5 of every row and returns the message text.
  std::string ContrastAll();
  // The contrast matrix (classes x classes, row-major) of the last
  // selection with "Optimization" or "Contrast all".
  const std::vector<double>& ContrastMatrix() const { return contrast_; }

  // The bars of grid row r: one per class, ascending by share.
  std::vector<ClassShare> FindFreq(int r) const;
  // "Percentage of cases with " + feature.
  std::string ChartTitle(int r) const;

  // The class filter's items: "<all classes>", "<selected>", then the labels.
  std::vector<std::string> FilterItems() const;
  // The grid rows (0-based, in grid order) that filter item `item` shows.
  std::vector<int> VisibleRows(int item) const;

 private:
  void SortByMaxChi2();
  void SelectBest(const SelectionCriteria& criteria);
  void SelectBalanced(const SelectionCriteria& criteria);
  // The grid rows ranked ascending by the statistic as shown.
  std::vector<int> Ranked(SelectionCriteria::Statistic statistic) const;
  void AddContrast(const FeatureRow& row, bool upperOnly);

  FeatureClassInput input_;
  std::vector<FeatureRow> rows_;
  double largestGlobal_ = 0, largestMax_ = 0;
  std::string label_ = "All";
  bool handEdited_ = false;
  std::vector<double> contrast_;
  // Per feature, the place of its Predict text in the word lists' order
  // (equal texts in that order share a place): the ranking's tie-break
  // without a collation per comparison.
  std::vector<int> predictRank_;
  void RankPredictTexts();
};

// The label a criteria gives: "All", "None", or "Chi²", "Max Chi²" or
// "Biserial" followed by "-c", " opt" and "-o" + the percentage.
std::string SelectionLabelFor(const SelectionCriteria& criteria);

}  // namespace lexi
