#pragma once
// The hits behind the selected cells of the heat map without the window:
// the per-case keyword records whose keyword is one of the selected rows
// and whose group is one of the selected columns (rows and columns combine
// freely), and the texts of the hit list's rows.
//
// A record's group is the column the crosstab build gives it (the typed
// groups of `CrossGroups`), compared with the selected columns themselves:
// no value is mapped back from a heading, so labelled and unlabelled
// values, and the text variables of "<variables>", are matched alike.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class CaseRecordStore;
class VariableInfoList;
struct CrossGroups;

// One hit: a keyword record of a case.
struct HeatHit {
  uint32_t caseIndex = 0;  // in the store's case table
  uint32_t recNo = 0;
  uint32_t keyword = 0;    // the store's keyword id
  uint16_t textVar = 1;    // 1-based text variable of the record
  int32_t column = -1;     // 0-based crosstab column of the record
};

// The hits, in the store's reading order (case by case, and within a case
// in stored row order), in memory and disk mode alike. keywords: the rows'
// keywords; columns: 0-based columns of `groups`. Keywords the store does
// not know and columns out of range select nothing.
std::vector<HeatHit> FindHeatHits(const CaseRecordStore& store, const CrossGroups& groups,
                                  const std::vector<std::string>& keywords, const std::vector<int>& columns);

// What the rows of the hit list show.
struct HitTextSource {
  const CaseRecordStore* store = nullptr;
  const CrossGroups* groups = nullptr;
  const VariableInfoList* variables = nullptr;  // value labels (none: values as they are)
  std::string crossVariable;                    // the cross variable's name ("" for "<variables>")
  std::vector<std::string> textVariables;       // in command-line order
};

// The value column of a hit: for a cross variable `ValueLabelText` of the
// case's value ("Missing" for an empty one); for "<variables>" the name of
// the record's text variable.
std::string HitValueText(const HitTextSource& source, const HeatHit& hit);
// The name of the record's own text variable.
std::string HitVariableText(const HitTextSource& source, const HeatHit& hit);

// The hit list's caption: "List of hits - (" + n + " hits)".
std::string HitListCaption(size_t hits);

}  // namespace lexi
