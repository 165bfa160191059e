#include "maps/CaseClusters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/UiHelpers.h"
#include "maps/ClusterRun.h"
#include "maps/ClusterWorkFiles.h"
#include "maps/Cooccurrence.h"

namespace lexi {

double CaseVectorNorm(const CaseVector& v) {
  double sum = 0;
  for (const double x : v.values)
    if (x > 0) sum += x * x;
  return std::sqrt(sum);
}

double CaseCosine(const CaseVector& a, const CaseVector& b) {
  double dot = 0;
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    if (a.values[i] == 0) continue;
    while (j < b.columns.size() && b.columns[j] < a.columns[i]) ++j;
    if (j < b.columns.size() && b.columns[j] == a.columns[i]) dot += a.values[i] * b.values[j];
  }
  const double denominator = a.norm * b.norm;
  if (!(denominator > 0)) return 0.0;
  const double s = dot / denominator;
  return std::isfinite(s) ? s : 0.0;
}

bool CaseCosines(const std::vector<CaseVector>& cases, int columnCount, SingleMatrix& similarity, EventPump& pump) {
  const int n = static_cast<int>(cases.size());
  // The postings of every column: the cases holding it, ascending, with
  // their values; where[c][k] is case c's place in the postings of its k-th
  // column, so a case meets only the cases after it.
  struct Posting {
    int32_t item;
    double value;
  };
  std::vector<std::vector<Posting>> postings(static_cast<std::size_t>(columnCount));
  std::vector<std::vector<uint32_t>> where(cases.size());
  for (int p = 0; p < n; ++p) {
    const CaseVector& v = cases[static_cast<std::size_t>(p)];
    where[static_cast<std::size_t>(p)].reserve(v.columns.size());
    for (std::size_t k = 0; k < v.columns.size(); ++k) {
      auto& list = postings[static_cast<std::size_t>(v.columns[k])];
      where[static_cast<std::size_t>(p)].push_back(static_cast<uint32_t>(list.size()));
      list.push_back({p, v.values[k]});
    }
  }
  std::vector<double> dot(static_cast<std::size_t>(n), 0.0);
  std::vector<char> met(static_cast<std::size_t>(n), 0);
  std::vector<int32_t> touched;
  for (int p = 0; p < n; ++p) {
    const CaseVector& v = cases[static_cast<std::size_t>(p)];
    touched.clear();
    for (std::size_t k = 0; k < v.columns.size(); ++k) {
      const double x = v.values[k];
      if (x == 0) continue;
      const auto& list = postings[static_cast<std::size_t>(v.columns[k])];
      for (std::size_t at = where[static_cast<std::size_t>(p)][k] + 1; at < list.size(); ++at) {
        const auto z = static_cast<std::size_t>(list[at].item);
        if (!met[z]) {
          met[z] = 1;
          touched.push_back(list[at].item);
        }
        dot[z] += x * list[at].value;
      }
    }
    float* row = similarity.RowCells(p + 1);
    row[p] = 1.0f;
    for (const int32_t z : touched) {
      double& cell = dot[static_cast<std::size_t>(z)];
      const double denominator = v.norm * cases[static_cast<std::size_t>(z)].norm;
      const double s = denominator > 0 ? cell / denominator : 0.0;
      const float stored = std::isfinite(s) ? static_cast<float>(s) : 0.0f;
      row[z] = stored;
      cell = 0;
      met[static_cast<std::size_t>(z)] = 0;
    }
    const double percent = (p + 1) * 100.0 / n;
    if (pump.Point([&] { ShowProgress(pump.Ui(), percent); })) return false;
  }
  MirrorUpperTriangle(similarity, n);
  return true;
}

namespace case_clusters_detail {

// The steps of one case run, in the order the run takes them.
class CaseRun {
 public:
  CaseRun(const CaseClusterInput& in, KeywordClusterResult& result, FastStringList& items)
      : in_(in), state_(*in.Run.State), ui_(*in.Run.Ui), pump_(ui_), result_(result), ClusterItems(items) {}

  bool Execute() {
    CheckCases();
    OrderKeywords();
    const bool walked = WalkRecords();
    FillItems();
    if (!walked) return false;
    WeightAndNorms();
    result_.SimilarityMatrix = SingleMatrix(n_, n_);
    if (!CaseCosines(vectors_, columnCount_, result_.SimilarityMatrix, pump_)) return false;
    vectors_.clear();
    result_.ItemValues.clear();
    for (int i = 0; i < n_; ++i) result_.ItemValues.push_back(ClusterItems.GetValue(i, 1));
    return CompleteClusteringRun(
        in_.Run, pump_, result_, ClusterItems.Lines(),
        [&](AtomicFileWriter& cross) { WriteCaseCrossCells(cross, result_.SimilarityMatrix, n_); }, false);
  }

 private:
  // The records must exist; too many cases are refused before anything is
  // allocated, and so is a label variable the data file does not have.
  void CheckCases() {
    if (!state_.CaseRecords)
      throw ClusterRunRefused("The last word count kept no keyword records per case. "
                              "Please recount the words with crosstab and clustering enabled.");
    const uint32_t cases = state_.CaseRecords->CaseCount();
    if (cases > static_cast<uint32_t>(kMaxClusterCases))
      throw ClusterRunRefused("Too many cases to cluster: the last word count has " + std::to_string(cases) +
                              " valid cases, and at most 5,000 can be clustered. "
                              "Select fewer cases and try again.");
    n_ = static_cast<int>(cases);
    if (in_.LabelVariable.empty()) return;
    std::optional<int> field;
    if (in_.Table1) field = in_.Table1->FieldRecord().FieldIndex(in_.LabelVariable);
    if (!field)
      throw ClusterRunRefused("The variable " + in_.LabelVariable +
                              " that should name the cases is not in the data file.");
    labelField_ = *field;
  }

  // A private order of the keywords, by frequency descending, ties by
  // text: a keyword id's column, -1 for a word that is no keyword.
  void OrderKeywords() {
    const FastStringList& keywords = state_.KeywordFreqList;
    std::vector<int> order(static_cast<std::size_t>(keywords.Count()));
    for (int i = 0; i < keywords.Count(); ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const double va = keywords.GetValue(a, 1), vb = keywords.GetValue(b, 1);
      if (va != vb) return va > vb;
      return keywords.Strings(a) < keywords.Strings(b);
    });
    std::vector<int32_t> columnOfEntry(order.size());
    weights_.assign(order.size(), 1.0);
    const double N = static_cast<double>(state_.ValidCaseCount);
    for (std::size_t c = 0; c < order.size(); ++c) {
      columnOfEntry[static_cast<std::size_t>(order[c])] = static_cast<int32_t>(c);
      // ln(N / df); a keyword whose weight cannot be computed stays
      // unweighted.
      const double df = keywords.GetValue(order[c], 2);
      const double w = N > 0 && df > 0 ? std::log(N / df) : 1.0;
      weights_[c] = std::isfinite(w) ? w : 1.0;
    }
    columnCount_ = static_cast<int>(order.size());
    columnOf_ = state_.CaseRecords->KeywordPositions([&](std::string_view w) {
      const int at = keywords.IndexOf(w);
      return at < 0 ? -1 : columnOfEntry[static_cast<std::size_t>(at)];
    });
  }

  // The cases by record number: their names and their raw keyword sums.
  bool WalkRecords() {
    const CaseRecordStore& store = *state_.CaseRecords;
    vectors_.reserve(static_cast<std::size_t>(n_));
    std::vector<std::pair<int32_t, double>> cells;
    return WalkCasesWithProgress(store, pump_, [&](uint32_t caseIndex, std::span<const KeywordRow> rows) {
      const uint32_t recNo = store.RecordNumber(caseIndex);
      AddName(CaseName(recNo), store.WordTotal(caseIndex), recNo);
      cells.clear();
      for (const KeywordRow& r : rows) {
        const int32_t column = columnOf_[r.keyword];
        if (column < 0) {
          ReportUnplaced(recNo, store.KeywordText(r.keyword));
          continue;
        }
        cells.emplace_back(column, r.frequency);
      }
      std::sort(cells.begin(), cells.end());
      CaseVector& v = vectors_.emplace_back();
      for (const auto& [column, frequency] : cells) {
        if (!v.columns.empty() && v.columns.back() == column) {
          v.values.back() += frequency;
        } else {
          v.columns.push_back(column);
          v.values.push_back(frequency);
        }
      }
    });
  }

  // "#" + record number, or the label of the record's value, " #" and the
  // record number; a record that cannot be read keeps the plain form.
  std::string CaseName(uint32_t recNo) {
    const std::string number = "#" + std::to_string(recNo);
    if (labelField_ < 0) return number;
    try {
      const XbaseRecord& record = in_.Table1->GoTo(recNo);
      const std::string value = CrossValue::FromXValue(record.FieldValue(labelField_)).Text();
      const std::string label = in_.Variables ? in_.Variables->ValueLabelText(value, in_.LabelVariable) : value;
      return label + " " + number;
    } catch (const std::exception&) {
      return number;
    }
  }

  // Every name ends in " #" or "#" and its own record number, so no two
  // cases share one.
  void AddName(std::string name, double wordTotal, uint32_t recNo) {
    names_.push_back(std::move(name));
    wordTotals_.push_back(wordTotal);
    recNos_.push_back(recNo);
  }

  // A keyword row whose word is no keyword any more is skipped; the first
  // one of the run is told, never one message per row.
  void ReportUnplaced(uint32_t recNo, const std::string& word) {
    if (unplacedTold_) return;
    unplacedTold_ = true;
    ShowInformation(ui_, std::to_string(recNo) + " " + word);
  }

  // ClusterItems in the order the cases were met: slot 1 the word total,
  // slot 3 the record number.
  void FillItems() {
    ClusterItems.Clear();
    ClusterItems.SetSorted(false);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const int at = ClusterItems.Add(names_[i]);
      ClusterItems.SetValue(at, 1, wordTotals_[i]);
      ClusterItems.SetValue(at, 3, recNos_[i]);
    }
  }

  void WeightAndNorms() {
    for (CaseVector& v : vectors_) {
      for (std::size_t k = 0; k < v.columns.size(); ++k)
        if (v.values[k] != 0) v.values[k] *= weights_[static_cast<std::size_t>(v.columns[k])];
      v.norm = CaseVectorNorm(v);
    }
  }

  const CaseClusterInput& in_;
  RunState& state_;
  UiServices& ui_;
  EventPump pump_;
  KeywordClusterResult& result_;
  FastStringList& ClusterItems;
  int n_ = 0;
  int labelField_ = -1;
  int columnCount_ = 0;
  std::vector<int32_t> columnOf_;  // by keyword id
  std::vector<double> weights_;    // by column
  std::vector<CaseVector> vectors_;
  std::vector<std::string> names_;
  std::vector<double> wordTotals_;
  std::vector<uint32_t> recNos_;
  bool unplacedTold_ = false;
};

}  // namespace case_clusters_detail

KeywordClusterResult ComputeCaseClusters(const CaseClusterInput& in) {
  return RunClustering(in.Run, WordListOrder::ByName, [&](KeywordClusterResult& result, FastStringList& items) {
    case_clusters_detail::CaseRun run(in, result, items);
    return run.Execute();
  });
}

}  // namespace lexi
