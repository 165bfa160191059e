/*
 * Builds a run's shared lists with their sort and duplicate settings, and derives the percentage
 * format and the count's throughput from the run's fields.
 */
#include "engine/RunState.h"

namespace lexi {

RunState::RunState(UiServices& ui) : Ui(&ui) {
  WordFreqList.SetSorted(true);
  KeywordFreqList.SetDuplicates(Duplicates::Ignore);
  KeywordFreqList.SetSorted(true);
  ZeroKeywords.SetSorted(true);
}

void SetPercentDecimals(RunState& state, int decimals) {
  if (decimals < 0) decimals = 0;
  // Example: 2 decimals give "%3.2f%%"; a negative number is clamped to 0, giving "%3.0f%%".
  state.PercentFormat = "%3." + std::to_string(decimals) + "f%%";
}

std::optional<double> WordsPerSecond(const RunState& state) {
  // The negated test also rejects NaN.
  if (!(state.ProcessingSeconds > 0)) return std::nullopt;
  return state.TotalWordsRead / state.ProcessingSeconds;
}

}  // namespace lexi
