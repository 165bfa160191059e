// The agreement pass of the crosstab by text variables: for every keyword,
// its values in each case and text variable (the rows of its
// `CaseValueMatrix`) gathered in two rounds over the records, then the
// chosen coefficient into the keyword's statistic slot and the grid's last
// column.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "analysis/AgreementStatistics.h"
#include "analysis/Crosstab.h"
#include "engine/NumberFormat.h"

namespace lexi {

namespace crosstab_agreement_impl {

// Slot 3 of a missing coefficient: -99 x 10,000.
constexpr double kMissingSlot = -990000;

}  // namespace crosstab_agreement_impl

std::string CrosstabState::AgreementText(double value) const {
  if (agreeType_ == static_cast<int>(AgreementType::PctAgreement))
    return FormatNumber(8, agreementDecimals_, value, dropLeadingZero_) + "%";
  return FormatNumber(9, 3, value, dropLeadingZero_);
}

void CrosstabState::AgreementPass(const CrosstabInput& in, const CrosstabChoices& ch) {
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

  // The keyword's value in each text variable of a case: 1 when it has a
  // record there ("Case occurrence"), else its records' frequencies summed.
  // fn(row, values) gets them for every keyword that has a record in the
  // case, case by case.
  std::vector<int32_t> slotOf(static_cast<size_t>(K), -1);
  std::vector<int32_t> slotRow;
  std::vector<double> slotValues;
  auto forEachKeywordInCase = [&](const std::function<void(int32_t row, const double* values)>& fn) {
    store.ForEachCase([&](uint32_t, std::span<const KeywordRow> rows) {
      for (const KeywordRow& row : rows) {
        const int32_t r = rowOf[row.keyword];
        if (r < 0 || row.textVar < 1 || row.textVar > T) continue;
        int32_t& slot = slotOf[static_cast<size_t>(r)];
        if (slot < 0) {
          slot = static_cast<int32_t>(slotRow.size());
          slotRow.push_back(r);
          slotValues.resize(slotValues.size() + static_cast<size_t>(T), 0.0);
        }
        double& cell = slotValues[static_cast<size_t>(slot) * static_cast<size_t>(T) + row.textVar - 1];
        cell = occurrence ? 1.0 : cell + row.frequency;
      }
      for (size_t i = 0; i < slotRow.size(); ++i) {
        fn(slotRow[i], slotValues.data() + i * static_cast<size_t>(T));
        slotOf[static_cast<size_t>(slotRow[i])] = -1;
      }
      slotRow.clear();
      slotValues.clear();
      return true;
    });
  };

  // Two rounds over the records (the categories and the column means, then
  // the counts and sums), so that no keyword's values need to be kept.
  std::vector<char> wanted(static_cast<size_t>(K), 0);
  for (int r = 0; r < K; ++r)
    wanted[static_cast<size_t>(r)] =
        std::nearbyint(store.GetWordTotal(rowLabels_[static_cast<size_t>(r)], ch.ValueKind)) != 0;
  std::vector<AgreementAccumulator> acc(static_cast<size_t>(K));
  for (AgreementAccumulator& a : acc) a.Reset(n, T);
  forEachKeywordInCase([&](int32_t r, const double* values) {
    if (wanted[static_cast<size_t>(r)]) acc[static_cast<size_t>(r)].Survey(values);
  });
  for (AgreementAccumulator& a : acc) a.EndSurvey();
  forEachKeywordInCase([&](int32_t r, const double* values) {
    if (wanted[static_cast<size_t>(r)]) acc[static_cast<size_t>(r)].Add(values);
  });

  for (int r = 0; r < K; ++r) {
    KeywordStatistic& s = rowStatistics_[static_cast<size_t>(r)];
    s = KeywordStatistic{};
    const int index = ListIndexOf(list, r);
    if (!wanted[static_cast<size_t>(r)]) {
      // A total that rounds to 0: no coefficient, P = 1.
      if (index >= 0) {
        list.SetValue(index, 3, 0);
        list.SetValue(index, 4, 10000000);
      }
      continue;
    }
    const double v = acc[static_cast<size_t>(r)].Statistic(agreeType_);
    if (v != MissingValue) {
      s.HasValue = true;
      s.Value = v;
    }
    // Slot 4 keeps what it holds.
    if (index >= 0) list.SetValue(index, 3, s.HasValue ? std::nearbyint(v * 10000) : crosstab_agreement_impl::kMissingSlot);
  }
}

}  // namespace lexi
