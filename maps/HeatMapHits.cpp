/*
 * Finds the keyword records behind the selected heat-map cells. It first builds flag tables of the
 * selected keyword ids and column numbers, then walks the store's cases once and keeps each record
 * whose keyword and column are both flagged. HitValueText and HitVariableText then give the texts
 * of the hit list's rows.
 */
#include "maps/HeatMapHits.h"

#include "engine/CaseRecords.h"
#include "engine/HostVariables.h"

namespace lexi {

std::vector<HeatHit> FindHeatHits(const CaseRecordStore& store, const CrossGroups& groups,
                                  const std::vector<std::string>& keywords, const std::vector<int>& columns) {
  std::vector<HeatHit> hits;
  // Membership tests by id and column: one look-up per record.
  std::vector<char> keywordOn(store.KeywordCount(), 0);
  // Unknown keywords and out-of-range columns set no flag, so a selection made only of those
  // leaves these false.
  bool anyKeyword = false;
  for (const std::string& k : keywords) {
    if (auto id = store.KeywordId(k)) {
      keywordOn[*id] = 1;
      anyKeyword = true;
    }
  }
  std::vector<char> columnOn(groups.groups.size(), 0);
  bool anyColumn = false;
  for (int c : columns) {
    if (c >= 0 && static_cast<size_t>(c) < columnOn.size()) {
      columnOn[static_cast<size_t>(c)] = 1;
      anyColumn = true;
    }
  }
  // When no keyword or no column is selected, the method returns without walking the store.
  if (!anyKeyword || !anyColumn) return hits;
  auto selected = [&](int column) {
    return column >= 0 && static_cast<size_t>(column) < columnOn.size() && columnOn[static_cast<size_t>(column)];
  };
  store.ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
    // A case whose group is not selected has no hit (except by text variable,
    // where the group is the record's own).
    if (!groups.byTextVariable && !selected(groups.ColumnOf(ci, KeywordRow{}))) return true;
    for (const KeywordRow& r : rows) {
      if (!keywordOn[r.keyword]) continue;
      // Each record's own column is checked too, which matters when grouping is by text variable.
      const int column = groups.ColumnOf(ci, r);
      if (!selected(column)) continue;
      hits.push_back(HeatHit{ci, store.RecordNumber(ci), r.keyword, r.textVar, column});
    }
    return true;
  });
  return hits;
}

std::string HitVariableText(const HitTextSource& source, const HeatHit& hit) {
  // A textVar of 0 is read as the first variable. A number past the end of the list comes back as
  // digits: 3 with two names gives "3".
  const size_t t = hit.textVar >= 1 ? hit.textVar - 1u : 0u;
  return t < source.textVariables.size() ? source.textVariables[t] : std::to_string(hit.textVar);
}

std::string HitValueText(const HitTextSource& source, const HeatHit& hit) {
  if (source.groups && source.groups->byTextVariable) return HitVariableText(source, hit);
  // crossWithIndex 2 means the first cross value of the case (index 0). Anything below 2, or past
  // crossVarCount, gives an empty text.
  const int J = source.groups ? source.groups->crossWithIndex : 0;
  if (!source.store || J < 2 || J - 2 >= source.store->GetLayout().crossVarCount) return {};
  const CrossValue& value = source.store->CaseCrossValue(hit.caseIndex, J - 2);
  if (value.IsEmpty()) return "Missing";
  const std::string text = value.Text();
  return source.variables ? source.variables->ValueLabelText(text, source.crossVariable) : text;
}

std::string HitListCaption(size_t hits) { return "List of hits - (" + std::to_string(hits) + " hits)"; }

}  // namespace lexi
