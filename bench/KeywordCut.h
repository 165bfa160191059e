#pragma once
// What the keyword-clustering benches share: the keyword list cut to the
// most frequent words, and the keyword-by-case occurrence lists that
// bench/agglomeration_reference.py reads for scipy's clustering.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"

namespace lexi::bench {

// The clustering the window benches time: keywords, "Same case", Jaccard,
// not probabilistic.
inline void SameCaseJaccardKeywords(AnalysisOptions& options) {
  options.OccIndicator = 0;
  options.Coefficient = 0;
  options.isProbabilistic = false;
  options.ClusterWord = true;
}

// The K most frequent keywords (ties by text) as a keyword list.
inline FastStringList TopKeywords(const FastStringList& all, int k) {
  FastStringList byValue = all;
  byValue.SortByValue(1, false);
  FastStringList top;
  top.SetSorted(true);
  for (int i = 0; i < std::min(k, byValue.Count()); ++i) {
    const int at = top.Add(byValue.Strings(i));
    top.SetValue(at, 1, byValue.GetValue(i, 1));
    top.SetValue(at, 2, byValue.GetValue(i, 2));
  }
  return top;
}

inline void WriteOccurrenceMatrix(const std::filesystem::path& file, const RunState& state) {
  const CaseRecordStore& store = *state.CaseRecords;
  const FastStringList& items = state.KeywordFreqList;
  std::vector<std::vector<uint32_t>> cases(static_cast<size_t>(items.Count()));
  std::vector<int32_t> itemOf = store.KeywordPositions([&](std::string_view w) { return items.IndexOf(w); });
  uint32_t index = 0;
  store.ForEachCase(
      [&](uint32_t, std::span<const KeywordRow> rows) {
        for (const KeywordRow& r : rows) {
          const int32_t item = itemOf[r.keyword];
          if (item < 0) continue;
          std::vector<uint32_t>& list = cases[static_cast<size_t>(item)];
          if (list.empty() || list.back() != index) list.push_back(index);
        }
        ++index;
        return true;
      },
      CaseRecordStore::CaseOrder::RecordNumber);
  std::ofstream out(file, std::ios::binary);
  out << items.Count() << ' ' << store.CaseCount() << '\n';
  for (int i = 0; i < items.Count(); ++i) {
    out << items.Strings(i) << '\t';
    const auto& list = cases[static_cast<size_t>(i)];
    for (size_t k = 0; k < list.size(); ++k) out << (k ? " " : "") << list[k];
    out << '\n';
  }
}

}  // namespace lexi::bench
