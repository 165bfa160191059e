/*
 * Ranks keywords, the features, by how strongly their presence separates the classes, and lets a
 * grid select a subset of them. A feature-by-class table of case counts, either built by
 * BuildFeatureClassMatrix or reused through OccurrenceMatrixFor, is gathered by FeatureInputFor
 * together with class sizes and labels. The FeatureSelection constructor computes each row's
 * statistics with FindStat, sorts the rows by Max Chi2 and ranks their Predict texts. The
 * selection methods then set each row's Selected flag, which Weights, ContrastAll, FindFreq and
 * VisibleRows read back. contrast_ is a k x k scratch matrix that SelectBalanced and ContrastAll
 * each clear before they use it.
 */
#include "classify/FeatureSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "analysis/AssociationStatistics.h"
#include "analysis/Crosstab.h"
#include "classify/NaiveBayes.h"
#include "engine/CaseRecords.h"
#include "engine/HostVariables.h"
#include "engine/NumberFormat.h"
#include "engine/Probability.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"

namespace lexi {
namespace featsel {

// A number as the grid shows it with `decimals` decimals, read back.
double Shown(double x, int decimals) { return std::strtod(FormatFixed(x, decimals).c_str(), nullptr); }

// Decimals of the grid's number columns 2..6.
constexpr int kColumnDecimals[] = {2, 2, 2, 2, 4};

// The upper-tail normal quantile of q: a rational start, then steps of
// 0.0001 up and down against the normal tail.
double UpperQuantile(double q) {
  // q must lie strictly between 0 and 1, or the logarithm is not finite.
  const double t = std::sqrt(-2 * std::log(q));
  // The rational start is then moved in steps of 0.0001 until NormalTailProb at z brackets q, so
  // the result is exact only to that step. For example, q = 0.025 lands near 1.96.
  double z = t - (2.30753 + 0.27061 * t) / (1 + 0.99229 * t + 0.04481 * t * t);
  while (q <= NormalTailProb(z + 0.0001)) z += 0.0001;
  while (NormalTailProb(z - 0.0001) <= q) z -= 0.0001;
  return z;
}

// The biserial coefficient of a 2 x 2 table of total n with a cases in
// the feature's best class.
double Biserial(double maxChi2, double a, double n) {
  if (n <= 0 || a <= 0 || a >= n) return 0;  // q would be 0: no quantile
  const double phi = std::sqrt(maxChi2 / n);
  const double p = a / n;
  // q is the smaller tail, p or 1 - p, and p = 0.5 is taken as 0.49. For example, a = 30 and n =
  // 100 give p = 0.3 and q = 0.3.
  const double q = p == 0.5 ? 0.49 : 0.5 - std::abs(0.5 - p);
  const double z = UpperQuantile(q);
  const double density = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
  // phi is rescaled by sqrt(p(1 - p)) over the normal density at z. For example, maxChi2 = 4 with
  // n = 100 gives phi = 0.2.
  return std::sqrt(p * (1 - p)) * phi / density;
}

}  // namespace featsel

// ------------------------------------------------------------ The matrix

FeatureClassInput FeatureInputFor(const StringList& keywordList, const CrosstabState& crosstab,
                                  const VariableInfoList* variables, const std::string& classVariable,
                                  double validCases, const CrosstabTable* matrix) {
  FeatureClassInput in;
  in.Matrix = matrix;
  in.ValidCases = validCases;
  for (int i = 0; i < keywordList.Count(); ++i) {
    in.FeatureNames.push_back(keywordList.Strings(i));
    // Column 2 of the keyword list gives each feature's case count, and column 2 of CrossGroupList
    // gives each class's size.
    in.FeatureCases.push_back(keywordList.GetValue(i, 2));
  }
  const std::vector<CrossGroup>& groups = crosstab.Groups.groups;
  for (size_t j = 0; j < groups.size(); ++j) {
    const CrossGroup& g = groups[j];
    in.ClassCases.push_back(crosstab.CrossGroupList.GetValue(static_cast<int>(j), 2));
    // A value label is looked up only when variables are given and the group has a value.
    // Otherwise the group's own label is used.
    in.ClassLabels.push_back(variables && !g.value.IsEmpty() ? variables->ValueLabelText(g.label, classVariable)
                                                              : g.label);
  }
  return in;
}

const CrosstabTable* OccurrenceMatrixFor(const CrosstabState& crosstab, const CrosstabChoices& choices,
                                         const StringList& keywordList) {
  // The crosstab's matrix is reused only when it counts occurrences, is ready, and has rows that
  // match the keyword list name for name and in order. Anything else returns null.
  if (!choices.Occurrence() || !crosstab.CrosstabReady || !crosstab.CrosstabMatrix) return nullptr;
  const std::vector<std::string>& rows = crosstab.RowLabels();
  if (static_cast<int>(rows.size()) != keywordList.Count() ||
      crosstab.CrosstabMatrix->RowCount() != keywordList.Count())
    return nullptr;
  for (int i = 0; i < keywordList.Count(); ++i)
    if (rows[static_cast<size_t>(i)] != keywordList.Strings(i)) return nullptr;
  return crosstab.CrosstabMatrix.get();
}

// Counts, for each feature and class, the cases in which the feature appears at least once. Table
// rows and columns are 1-based.
FeatureClassMatrix BuildFeatureClassMatrix(const CaseRecordStore& store, const CrossGroups& classes,
                                           const StringList& keywordList, UiServices* ui) {
  const int features = keywordList.Count();
  const int k = static_cast<int>(classes.groups.size());
  FeatureClassMatrix result;
  result.Matrix = std::make_unique<CrosstabTable>(features, k, CrosstabTable::Storage::Dense);
  CrosstabTable& m = *result.Matrix;
  // rowOf maps a keyword id in the store to its position in keywordList, or to a negative value
  // when the keyword is absent from the list.
  const std::vector<int32_t> rowOf =
      store.KeywordPositions([&](std::string_view t) { return keywordList.IndexOf(t); });
  // lastCase[feature] = the last case that counted it, + 1.
  std::vector<uint32_t> lastCase(static_cast<size_t>(features), 0);
  const uint64_t records = store.RowCount();
  uint64_t walked = 0;
  store.ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
    for (const KeywordRow& row : rows) {
      // A stop sets Stopped, and returning false ends the walk, leaving the matrix partly filled.
      if (ui && ui->StopRequested()) {
        result.Stopped = true;
        return false;
      }
      // Progress is shown every 50 keyword rows, as a share of all the rows in the store.
      if (ui && ++walked % 50 == 0) {
        ui->ShowProgress(100.0 * static_cast<double>(walked) / static_cast<double>(records));
        ui->ProcessEvents();
      }
      const int f = row.keyword < rowOf.size() ? rowOf[row.keyword] : -1;
      const int c = classes.ColumnOf(ci, row);
      if (f < 0 || f >= features || c < 0 || c >= k) continue;
      // ci + 1 is stored so that the initial 0 never equals a real case. A feature found three
      // times in case 7 is counted only once.
      if (lastCase[static_cast<size_t>(f)] == ci + 1) continue;
      lastCase[static_cast<size_t>(f)] = ci + 1;
      m.Add(f + 1, c + 1, 1.0);
    }
    return true;
  });
  m.Finish();
  return result;
}

// ------------------------------------------------------------ One feature

FeatureRow FindStat(const FeatureClassInput& in, int feature) {
  FeatureRow row;
  row.Feature = feature;
  const int k = in.ClassCount();
  const double n = in.ValidCases;
  const double df = in.FeatureCases[static_cast<size_t>(feature)];
  std::vector<double> observed(static_cast<size_t>(k));
  for (int j = 0; j < k; ++j) observed[static_cast<size_t>(j)] = in.Matrix->Get(feature + 1, j + 1);
  // For example, with n = 100 and df = 20, a class of nj = 50 expects e1 = 10 and e0 = 40. An
  // observed o = 15 adds 2.5 + 0.625 to chi2.
  const bool degenerate = df <= 0 || df >= n;  // an expected count would be 0

  // 1. The global chi-square over presence / absence by class.
  double chi2 = 0;
  if (!degenerate)
    for (int j = 0; j < k; ++j) {
      const double nj = in.ClassCases[static_cast<size_t>(j)], o = observed[static_cast<size_t>(j)];
      const double e1 = nj / n * df, e0 = nj / n * (n - df);
      chi2 += (o - e1) * (o - e1) / e1 + ((nj - o) - e0) * ((nj - o) - e0) / e0;
    }
  row.GlobalChi2 = chi2;
  // A zero chi-square, which includes every degenerate feature, gets p = 1 without a call to
  // ChiSquareProb.
  row.GlobalP = chi2 == 0 ? 1 : ChiSquareProb(k - 1, chi2);

  // 2. and 3. The per-mille of each class and the best class (a later equal
  // share is a tie).
  int best = -1;
  double bestShare = 0;
  for (int j = 0; j < k; ++j) {
    const double nj = in.ClassCases[static_cast<size_t>(j)], o = observed[static_cast<size_t>(j)];
    // The share is taken of the class's cases, not as a raw count, so a small class can be the
    // best one. An empty class gets a share of 0.
    const double share = nj > 0 ? o / nj : 0;
    // The per-mille is rounded as the grid shows it, with 0 decimals.
    row.PerMille.push_back(static_cast<int>(featsel::Shown(share * 1000, 0)));
    const double percent = share * 100;
    // An equal share adds its class to PredictClasses, in class order, so the Predict text joins
    // tied labels with " & ".
    if (best < 0 || percent > bestShare) {
      best = j;
      bestShare = percent;
      row.PredictClasses.assign(1, j);
    } else if (percent == bestShare) {
      row.PredictClasses.push_back(j);
    }
  }
  for (size_t i = 0; i < row.PredictClasses.size(); ++i)
    row.Predict += (i ? " & " : "") + in.ClassLabels[static_cast<size_t>(row.PredictClasses[i])];
  // best stays -1 only when there are no classes, and the row then keeps empty statistics.
  if (best < 0) return row;

  // 4. The best class against the rest.
  const double a = std::round(observed[static_cast<size_t>(best)]);
  // The 2 x 2 table is a, the best class with the feature; b, the best class without it; c, the
  // other classes with it; and d, the rest, each rounded to whole cases. For example, n = 100, df
  // = 20 and a best class of 50 with 15 give a = 15, b = 35, c = 5 and d = 45, whose sum n is
  // passed to Biserial.
  const double b = std::round(in.ClassCases[static_cast<size_t>(best)] - a);
  const double c = std::round(df - a);
  const double d = std::round(n - a - b - c);
  if (!degenerate) {
    row.MaxChi2 = ChiSquare2x2(static_cast<int64_t>(a), static_cast<int64_t>(b), static_cast<int64_t>(c),
                               static_cast<int64_t>(d));
    row.MaxP = ChiSquareProb(1, row.MaxChi2);
  }
  // 5. The biserial coefficient.
  if (!degenerate) row.Biserial = featsel::Biserial(row.MaxChi2, a, a + b + c + d);
  return row;
}

// The columns follow the grid: 0 is the selection flag, 1 the name, 2 to 6 the statistics with
// kColumnDecimals, 7 Predict, and 8 the per-mille values ended by tabs. Column 5 shows Contrast
// once ContrastAll has run.
std::string FeatureCellText(const FeatureClassInput& in, const FeatureRow& row, int col) {
  switch (col) {
    case 0:
      return row.Selected ? "Y" : "N";
    case 1:
      return in.FeatureNames[static_cast<size_t>(row.Feature)];
    case 2:
      return FormatFixed(row.GlobalChi2, 2);
    case 3:
      return FormatFixed(row.GlobalP, 2);
    case 4:
      return FormatFixed(row.MaxChi2, 2);
    case 5:
      return row.ContrastShown ? FormatFixed(row.Contrast, 4) : FormatFixed(row.MaxP, 2);
    case 6:
      return FormatFixed(row.Biserial, 4);
    case 7:
      return row.Predict;
    case 8: {
      std::string text;
      for (int v : row.PerMille) text += std::to_string(v) + "\t";
      return text;
    }
    default:
      return {};
  }
}

std::string SelectionLabelFor(const SelectionCriteria& criteria) {
  using Mode = SelectionCriteria::Mode;
  if (criteria.How == Mode::All) return "All";
  if (criteria.How == Mode::None) return "None";
  static const char* const kNames[] = {"Chi\xB2", "Max Chi\xB2", "Biserial"};
  // By indexes kNames, so the order of the Statistic enum must match the three names. For example,
  // cycling, optimization and 20 percent contrast append "-c opt-o20".
  std::string label = kNames[static_cast<int>(criteria.By)];
  if (criteria.CycleThroughClasses) label += "-c";
  if (criteria.Optimization) label += " opt";
  if (criteria.ContrastOptimization) label += "-o" + std::to_string(criteria.ContrastPercent);
  return label;
}

// ------------------------------------------------------------ The grid

FeatureSelection::FeatureSelection(FeatureClassInput input, UiServices* ui) : input_(std::move(input)) {
  const int features = input_.FeatureCount();
  rows_.reserve(static_cast<size_t>(features));
  for (int i = 0; i < features; ++i) {
    // Progress is shown every 100 features.
    if (ui && i % 100 == 0) {
      ui->ShowProgress(100.0 * i / features);
      ui->ProcessEvents();
    }
    rows_.push_back(FindStat(input_, i));
    // The largest raw values are kept for Weights, which scales by them.
    largestGlobal_ = std::max(largestGlobal_, rows_.back().GlobalChi2);
    largestMax_ = std::max(largestMax_, rows_.back().MaxChi2);
  }
  // RankPredictTexts runs after every row's Predict is set, and its ranks do not depend on this
  // row order.
  SortByMaxChi2();
  const size_t k = static_cast<size_t>(input_.ClassCount());
  // contrast_ is laid out by rows: the cell for classes (i, j) is at i * k + j.
  contrast_.assign(k * k, 0);
  RankPredictTexts();
}

// predictRank_ is indexed by feature number, not row position, so it stays valid whatever order
// the rows are in.
void FeatureSelection::RankPredictTexts() {
  // The rows hold few distinct Predict texts: each is collated once.
  std::vector<const std::string*> texts;
  // The string_view keys point into the rows' own Predict strings, which must not move while slot
  // is in use.
  std::unordered_map<std::string_view, int> slot;
  for (const FeatureRow& row : rows_)
    if (slot.emplace(row.Predict, static_cast<int>(texts.size())).second) texts.push_back(&row.Predict);
  std::vector<std::string> keys;
  keys.reserve(texts.size());
  for (const std::string* t : texts) keys.push_back(UserLocaleKey(*t));
  std::vector<int> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  std::vector<int> rankOfText(texts.size(), 0);
  // Equal collation keys share a rank. For example, sorted keys "a", "a", "b" get ranks 0, 0 and
  // 1.
  for (size_t i = 1; i < order.size(); ++i) {
    const auto& prev = keys[static_cast<size_t>(order[i - 1])];
    const auto& cur = keys[static_cast<size_t>(order[i])];
    rankOfText[static_cast<size_t>(order[i])] = rankOfText[static_cast<size_t>(order[i - 1])] + (prev == cur ? 0 : 1);
  }
  predictRank_.assign(rows_.size(), 0);
  for (const FeatureRow& row : rows_)
    predictRank_[static_cast<size_t>(row.Feature)] = rankOfText[static_cast<size_t>(slot.at(row.Predict))];
}

// The feature number breaks ties, so rows with equal Max Chi2 keep ascending feature order under
// the descending statistic.
void FeatureSelection::SortByMaxChi2() {
  std::stable_sort(rows_.begin(), rows_.end(), [](const FeatureRow& x, const FeatureRow& y) {
    if (x.MaxChi2 != y.MaxChi2) return x.MaxChi2 > y.MaxChi2;
    return x.Feature < y.Feature;
  });
}

int FeatureSelection::SelectedCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const FeatureRow& r) { return r.Selected; }));
}

std::string FeatureSelection::CountLabel() const {
  return "Selection: " + std::to_string(SelectedCount()) + " of " + std::to_string(rows_.size()) + " features";
}

std::vector<bool> FeatureSelection::SelectedByFeature() const {
  std::vector<bool> selected(static_cast<size_t>(input_.FeatureCount()), false);
  for (const FeatureRow& r : rows_) selected[static_cast<size_t>(r.Feature)] = r.Selected;
  return selected;
}

// r is a row position in the current order, not a feature number. Any toggle marks the selection
// as edited by hand.
void FeatureSelection::ToggleRow(int r) {
  FeatureRow& row = rows_[static_cast<size_t>(r)];
  row.Selected = !row.Selected;
  handEdited_ = true;
}

void FeatureSelection::SelectAll() {
  for (FeatureRow& r : rows_) r.Selected = true;
  label_ = "All";
  handEdited_ = false;
}

void FeatureSelection::UnselectAll() {
  for (FeatureRow& r : rows_) r.Selected = false;
  label_ = "None";
  handEdited_ = false;
}

void FeatureSelection::SelectFeatures(const SelectionCriteria& criteria) {
  using Mode = SelectionCriteria::Mode;
  handEdited_ = false;
  if (criteria.How == Mode::All) return SelectAll();
  if (criteria.How == Mode::None) return UnselectAll();
  label_ = SelectionLabelFor(criteria);
  // When Count covers every row, all rows are selected without ranking, and the criteria's label
  // is kept.
  if (criteria.Count >= static_cast<int>(rows_.size())) {
    for (FeatureRow& r : rows_) r.Selected = true;
    return;
  }
  if (criteria.Optimization)
    SelectBalanced(criteria);
  else
    SelectBest(criteria);
}

// Ascending by the statistic as the grid shows it, then the Predict text in
// the word lists' order, then feature order: for these non-negative values
// the order of the right-aligned text keys.
std::vector<int> FeatureSelection::Ranked(SelectionCriteria::Statistic statistic) const {
  // By picks every other grid column: statistic 0 is column 2, 1 is column 4 and 2 is column 6,
  // with 2, 2 and 4 decimals.
  const int col = 2 + 2 * static_cast<int>(statistic);
  const int decimals = featsel::kColumnDecimals[col - 2];
  struct Key {
    double value;
    int row;
  };
  std::vector<Key> keys;
  keys.reserve(rows_.size());
  for (size_t r = 0; r < rows_.size(); ++r) {
    const FeatureRow& row = rows_[r];
    const double value = col == 2 ? row.GlobalChi2 : col == 4 ? row.MaxChi2 : row.Biserial;
    // Values are compared as the grid shows them, so 3.141 and 3.144 tie at 3.14 and are then
    // ordered by Predict and by feature.
    keys.push_back({featsel::Shown(value, decimals), static_cast<int>(r)});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
    if (x.value != y.value) return x.value < y.value;
    const FeatureRow &rx = rows_[static_cast<size_t>(x.row)], &ry = rows_[static_cast<size_t>(y.row)];
    const int px = predictRank_[static_cast<size_t>(rx.Feature)], py = predictRank_[static_cast<size_t>(ry.Feature)];
    if (px != py) return px < py;
    return rx.Feature < ry.Feature;
  });
  std::vector<int> ranked;
  ranked.reserve(keys.size());
  for (const Key& key : keys) ranked.push_back(key.row);
  return ranked;
}

void FeatureSelection::SelectBest(const SelectionCriteria& criteria) {
  const std::vector<int> ranked = Ranked(criteria.By);
  // Ranked is ascending, so the last Count positions are chosen. For example, 10 rows with Count 3
  // select positions 7, 8 and 9. SelectFeatures has already handled a Count at or above the row
  // count, and a negative Count selects nothing.
  const size_t firstChosen = ranked.size() - static_cast<size_t>(std::max(0, criteria.Count));
  for (size_t i = 0; i < ranked.size(); ++i) rows_[static_cast<size_t>(ranked[i])].Selected = i >= firstChosen;
}

// Adds the feature's per-mille differences of every class pair i < j to
// cell (i, j) and, unless upperOnly, to the diagonal cells (i, i) and (j, j).
void FeatureSelection::AddContrast(const FeatureRow& row, bool upperOnly) {
  const int k = input_.ClassCount();
  for (int i = 0; i < k; ++i)
    for (int j = i + 1; j < k; ++j) {
      // The per-mille values are ints, so the difference is exact. For example, 300 and 100 add
      // 200.
      const double d = std::abs(row.PerMille[static_cast<size_t>(i)] - row.PerMille[static_cast<size_t>(j)]);
      contrast_[static_cast<size_t>(i * k + j)] += d;
      if (upperOnly) continue;
      contrast_[static_cast<size_t>(i * k + i)] += d;
      contrast_[static_cast<size_t>(j * k + j)] += d;
    }
}

// The class-balanced selection: the class whose chosen features contrast it
// least from the others takes the next feature it predicts, searching the
// ranking from the top down.
void FeatureSelection::SelectBalanced(const SelectionCriteria& criteria) {
  // Every earlier selection is cleared, and a class-balanced pick is built from scratch over the
  // ranking.
  for (FeatureRow& r : rows_) r.Selected = false;
  std::vector<int> keys = Ranked(criteria.By);
  const int k = input_.ClassCount();
  std::fill(contrast_.begin(), contrast_.end(), 0.0);
  std::vector<bool> open(static_cast<size_t>(k), true);
  // Each class's search starts at the end of the ascending list, which is the best-ranked row.
  std::vector<int> searchFrom(static_cast<size_t>(k), static_cast<int>(keys.size()) - 1);
  // bonus is added to the chosen class's diagonal on each turn, so the same class does not keep
  // winning. For example, k = 3 with ContrastPercent 20 gives 2 * 20 * 10 = 400.
  const double bonus = (k - 1) * criteria.ContrastPercent * 10.0;
  int selected = 0;
  while (selected < criteria.Count) {
    int cls = -1;
    // The open class with the smallest diagonal total is chosen, and a tie goes to the lowest
    // class index.
    for (int j = 0; j < k; ++j)
      if (open[static_cast<size_t>(j)] &&
          (cls < 0 || contrast_[static_cast<size_t>(j * k + j)] < contrast_[static_cast<size_t>(cls * k + cls)]))
        cls = j;
    if (cls < 0) break;  // every class closed: fewer features than asked
    contrast_[static_cast<size_t>(cls * k + cls)] += bonus;
    // Other classes' removals may have moved the end of the list below the
    // remembered position.
    int pos = std::min(searchFrom[static_cast<size_t>(cls)], static_cast<int>(keys.size()) - 1);
    // The search walks down to the best remaining row that predicts cls. A tied row that predicts
    // several classes can be taken by any of them.
    while (pos >= 0) {
      const std::vector<int>& predicted = rows_[static_cast<size_t>(keys[static_cast<size_t>(pos)])].PredictClasses;
      if (std::find(predicted.begin(), predicted.end(), cls) != predicted.end()) break;
      --pos;
    }
    if (pos < 0) {
      open[static_cast<size_t>(cls)] = false;
      continue;
    }
    FeatureRow& row = rows_[static_cast<size_t>(keys[static_cast<size_t>(pos)])];
    row.Selected = true;
    ++selected;
    AddContrast(row, false);
    // The chosen key is erased, so no other class can take it again, and the later entries shift
    // down by one.
    keys.erase(keys.begin() + pos);
    // This class's next search resumes here, because the rows above were already passed over for
    // it.
    searchFrom[static_cast<size_t>(cls)] = pos;
    // At position 0 nothing lower is left, so the class is closed.
    if (pos == 0) open[static_cast<size_t>(cls)] = false;
  }
}

// ------------------------------------------------------------ Weights

std::vector<double> FeatureSelection::Weights(FeatureWeighting weighting) const {
  // All weights default to 1, which None keeps.
  const int features = input_.FeatureCount();
  std::vector<double> weights(static_cast<size_t>(features), 1.0);
  switch (weighting) {
    case FeatureWeighting::None:
      break;
    case FeatureWeighting::Idf:
      for (int i = 0; i < features; ++i) {
        const double df = input_.FeatureCases[static_cast<size_t>(i)];
        // The Idf weight is ln(ValidCases / df). For example, 1000 cases with df = 100 give about
        // 2.30, and a feature found in no case weighs 0.
        weights[static_cast<size_t>(i)] = df > 0 ? static_cast<double>(FastLn(input_.ValidCases / df)) : 0;
      }
      break;
    case FeatureWeighting::ChiSquare:
    case FeatureWeighting::MaxChi2: {
      const bool global = weighting == FeatureWeighting::ChiSquare;
      const double largest = global ? largestGlobal_ : largestMax_;
      for (const FeatureRow& r : rows_) {
        // The value shown with 2 decimals is divided by the largest raw value, so the top feature
        // weighs about 1.
        const double shown = featsel::Shown(global ? r.GlobalChi2 : r.MaxChi2, 2);
        weights[static_cast<size_t>(r.Feature)] = largest > 0 ? shown / largest : 0;
      }
      break;
    }
  }
  return weights;
}

// ------------------------------------------------------------ Contrast, chart, filter

std::string FeatureSelection::ContrastAll() {
  const int k = input_.ClassCount();
  std::fill(contrast_.begin(), contrast_.end(), 0.0);
  const int selected = SelectedCount();
  // Only the upper cells are filled here, so the diagonal stays 0.
  for (const FeatureRow& r : rows_)
    if (r.Selected) AddContrast(r, true);
  std::string message;
  for (int i = 0; i < k; ++i) {
    message += PadRight(input_.ClassLabels[static_cast<size_t>(i)], 15) + "\t";
    for (int j = 0; j < k; ++j) {
      const double cell = contrast_[static_cast<size_t>(i * k + j)];
      // Each cell is the pair's summed per-mille difference times 100 divided by the number of
      // selected features, or 0 when nothing is selected.
      message += FormatFixed(selected > 0 ? cell * 100 / selected : 0, 3) + "\t";
    }
    if (i + 1 < k) message += "\n";
  }
  // For each row, the pair totals are taken with the row's own differences added and scaled by s =
  // 1 / (selected + 1). Contrast is the sum of the squared deviations of those values from their
  // mean m. With fewer than two classes, pairs is 0 and Contrast stays 0.
  const double s = 1.0 / (selected + 1);
  const double pairs = k * (k - 1) / 2.0;
  for (FeatureRow& r : rows_) {
    double sum = 0;
    for (int i = 0; i < k; ++i)
      for (int j = i + 1; j < k; ++j)
        sum += contrast_[static_cast<size_t>(i * k + j)] +
               std::abs(r.PerMille[static_cast<size_t>(i)] - r.PerMille[static_cast<size_t>(j)]);
    const double m = pairs > 0 ? s * sum / pairs : 0;
    double value = 0;
    for (int i = 0; i < k; ++i)
      for (int j = i + 1; j < k; ++j) {
        const double x = s * (contrast_[static_cast<size_t>(i * k + j)] +
                              std::abs(r.PerMille[static_cast<size_t>(i)] - r.PerMille[static_cast<size_t>(j)])) -
                         m;
        value += x * x;
      }
    r.Contrast = value;
    r.ContrastShown = true;
  }
  return message;
}

// r is a row position. The bars come back ascending, with class order kept among equal shown
// shares.
std::vector<ClassShare> FeatureSelection::FindFreq(int r) const {
  const FeatureRow& row = rows_[static_cast<size_t>(r)];
  const int k = input_.ClassCount();
  std::vector<ClassShare> bars;
  for (int j = 0; j < k; ++j) {
    const double nj = input_.ClassCases[static_cast<size_t>(j)];
    ClassShare bar;
    bar.Label = input_.ClassLabels[static_cast<size_t>(j)];
    // Percent is the share of the class's cases that contain the feature, and a class without
    // cases shows 0.
    bar.Percent = nj > 0 ? input_.Matrix->Get(row.Feature + 1, j + 1) / nj * 100 : 0;
    bar.Predicted =
        std::find(row.PredictClasses.begin(), row.PredictClasses.end(), j) != row.PredictClasses.end();
    bars.push_back(std::move(bar));
  }
  // Ascending by the share as it is shown (2 decimals).
  std::stable_sort(bars.begin(), bars.end(), [](const ClassShare& x, const ClassShare& y) {
    return featsel::Shown(x.Percent, 2) < featsel::Shown(y.Percent, 2);
  });
  return bars;
}

std::string FeatureSelection::ChartTitle(int r) const {
  return "Percentage of cases with " + input_.FeatureNames[static_cast<size_t>(rows_[static_cast<size_t>(r)].Feature)];
}

// Item 0 shows every row, item 1 the selected rows, and item 2 + j the rows that predict class j,
// matching what VisibleRows reads.
std::vector<std::string> FeatureSelection::FilterItems() const {
  std::vector<std::string> items{"<all classes>", "<selected>"};
  items.insert(items.end(), input_.ClassLabels.begin(), input_.ClassLabels.end());
  return items;
}

// Returns row positions in the current order. An item past the last class shows no rows.
std::vector<int> FeatureSelection::VisibleRows(int item) const {
  std::vector<int> visible;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const FeatureRow& row = rows_[r];
    bool shown = true;
    if (item == 1) {
      shown = row.Selected;
    } else if (item >= 2) {
      const int cls = item - 2;
      shown = std::find(row.PredictClasses.begin(), row.PredictClasses.end(), cls) != row.PredictClasses.end();
    }
    if (shown) visible.push_back(static_cast<int>(r));
  }
  return visible;
}

}  // namespace lexi
