#pragma once
// The formatted keyword-in-context report (`ReportBTNClick`): per row a
// blue heading "[Case #..." with the further columns, then the keyword in
// bold within its context.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/KwicGrid.h"
#include "analysis/ReportDocument.h"

namespace lexi {

// Contexts up to these lengths are written as the grid holds them; longer
// ones are taken again from the case text.
inline constexpr size_t kReportLeftLimit = 230;
inline constexpr size_t kReportRightLimit = 231;

struct KwicReportInput {
  const std::vector<KwicRow>* Rows = nullptr;
  const std::vector<size_t>* Order = nullptr;  // the grid's order
  const KwicGridShape* Shape = nullptr;
  KwicDelimiter Delimiter = KwicDelimiter::None;
  const WordRule* Words = nullptr;  // how FindKeywordInText and the delimiters cut words
  // The text of the row's record and text variable (empty on an error).
  std::function<std::string(const KwicRow&)> CaseText;
  // Row r of n is being written (the gauge).
  std::function<void(size_t r, size_t n)> Progress;
};

// Writes the report into doc (cleared by the caller).
void BuildKwicReport(ReportDocument& doc, const KwicReportInput& input);

// `AppendKwicRowToReport`: the keyword found in the case text (at its
// start when not found), the left part from the nearest delimiter before
// it, the right part up to the next delimiter, as plain, keyword, plain.
void AppendKwicRowToReport(ReportDocument& doc, const KwicRow& row, std::string_view text,
                           KwicDelimiter delimiter, const WordRule& words);

}  // namespace lexi
