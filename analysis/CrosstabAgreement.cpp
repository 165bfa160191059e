// The agreement pass of the crosstab by text variables: for every keyword,
// its value in each case and text variable (`CaseValueMatrix`), then the
// chosen coefficient into the keyword's statistic slot and the grid's last
// column.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "analysis/AgreementStatistics.h"
#include "analysis/Crosstab.h"
#include "analysis/GroupByRow.h"
#include "engine/NumberFormat.h"

namespace lexi {

namespace crosstab_agreement_impl {

// A keyword's value in one case and text variable.
struct CaseEntry {
  int32_t row;       // 0-based row of the table
  uint16_t textVar;  // 1-based
  uint32_t caseIndex;
  double value;
};

// Slot 3 of a missing coefficient: -99 x 10,000.
constexpr double kMissingSlot = -990000;

}  // namespace crosstab_agreement_impl

std::string CrosstabState::AgreementText(double value) const {
  if (agreeType_ == static_cast<int>(AgreementType::PctAgreement))
    return FormatNumber(8, agreementDecimals_, value, dropLeadingZero_) + "%";
  return FormatNumber(9, 3, value, dropLeadingZero_);
}

void CrosstabState::AgreementPass(const CrosstabInput& in, const CrosstabChoices& ch) {
  using crosstab_agreement_impl::CaseEntry;
  const CaseRecordStore& store = *in.Store;
  StringList& list = *in.KeywordFreqList;
  const int K = static_cast<int>(rowLabels_.size());
  const int T = store.GetLayout().textVarCount;
  const uint32_t n = store.CaseCount();
  const bool occurrence = ch.Occurrence();
  agreementDecimals_ = std::clamp(ch.PctDecimals, 0, 15);

  // Keyword id -> row of the table as built.
  std::unordered_map<std::string_view, int> rowByText;
  for (int r = 0; r < K; ++r) rowByText.emplace(rowLabels_[static_cast<size_t>(r)], r);
  const std::vector<int32_t> rowOf = store.KeywordPositions([&](std::string_view t) {
    const auto it = rowByText.find(t);
    return it == rowByText.end() ? -1 : it->second;
  });

  // One pass over the records: per case, the value of each (keyword, text
  // variable): 1 when it has a record there ("Case occurrence"), else its
  // records' frequencies summed.
  std::vector<CaseEntry> entries, inCase;
  entries.reserve(static_cast<size_t>(std::min<uint64_t>(store.RowCount(), uint64_t{1} << 28)));
  store.ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
    inCase.clear();
    for (const KeywordRow& row : rows) {
      const int32_t r = rowOf[row.keyword];
      if (r < 0 || row.textVar < 1 || row.textVar > T) continue;
      inCase.push_back(CaseEntry{r, row.textVar, ci, occurrence ? 1.0 : row.frequency});
    }
    std::stable_sort(inCase.begin(), inCase.end(), [](const CaseEntry& a, const CaseEntry& b) {
      return a.row != b.row ? a.row < b.row : a.textVar < b.textVar;
    });
    for (const CaseEntry& e : inCase) {
      if (!entries.empty() && entries.back().caseIndex == ci && entries.back().row == e.row &&
          entries.back().textVar == e.textVar) {
        if (!occurrence) entries.back().value += e.value;
      } else {
        entries.push_back(e);
      }
    }
    return true;
  });
  // Grouped by row, each row's entries in case order.
  std::vector<size_t> start;
  std::vector<CaseEntry> byRow;
  GroupByRow(
      entries, static_cast<size_t>(K), [](const CaseEntry& e) { return e.row; },
      [](const CaseEntry& e) { return e; }, byRow, start);

  CaseValueMatrix matrix;
  for (int r = 0; r < K; ++r) {
    KeywordStatistic& s = rowStatistics_[static_cast<size_t>(r)];
    s = KeywordStatistic{};
    const int index = ListIndexOf(list, r);
    const double total = store.GetWordTotal(rowLabels_[static_cast<size_t>(r)], ch.ValueKind);
    if (std::nearbyint(total) == 0) {
      if (index >= 0) {
        list.SetValue(index, 3, 0);
        list.SetValue(index, 4, 10000000);
      }
      continue;
    }
    matrix.Reset(n, T);
    for (size_t i = start[static_cast<size_t>(r)]; i < start[static_cast<size_t>(r) + 1]; ++i)
      matrix.RowValues(byRow[i].caseIndex)[byRow[i].textVar - 1] = byRow[i].value;
    const double v = AgreementStatistic(agreeType_, matrix);
    if (v != MissingValue) {
      s.HasValue = true;
      s.Value = v;
    }
    // Slot 4 keeps what it holds.
    if (index >= 0) list.SetValue(index, 3, s.HasValue ? std::nearbyint(v * 10000) : crosstab_agreement_impl::kMissingSlot);
  }
}

}  // namespace lexi
