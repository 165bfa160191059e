/*
 * Builds a keyword-by-group crosstab from the case record store, computes one statistic per
 * keyword row against a cross variable, and turns the table into grid texts and percentages.
 * BuildCrosstab runs Tabulate to fill CrosstabMatrix, then StatisticsPass. StatisticsPass calls
 * ComputeStatistics (or reuses cache_) and AgreementPass, then PrepareDisplay, which sets the
 * denominators that CountText and CellText read. CrosstabBusy, tableComplete_, StatisticsCached
 * and CrosstabReady are shared across these calls, and ClosingStep resets them when any pass ends.
 * Statistics need a complete table, so ComputeCrosstabStatistics rebuilds first whenever the last
 * build was stopped.
 */
#include "analysis/Crosstab.h"

#include "engine/FrequencyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

#include "analysis/AgreementStatistics.h"
#include "analysis/AssociationStatistics.h"
#include "analysis/GroupByRow.h"
#include "engine/HostVariables.h"
#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "engine/UiServices.h"
#include "platform/TextFile.h"

namespace lexi {

namespace crosstab_impl {

// Indexed by the statistic type; index 0 is the empty heading used when no statistic is chosen.
// StatisticHeading guards the index.
constexpr std::string_view kStatHeadings[kStatisticTypeCount] = {
    "", "Chi2", "G2", "F", "Tau-a", "Tau-b", "Tau-c", "D", "Dxy", "Dyx", "Gamma", "Rho", "r"};

// Runs the closing step of a pass whatever happens: the pass no longer
// busy, the meter and the Stop button hidden. The table is ready only when
// the pass said it ended complete; a Stop or an exception leaves it (and
// the statistics of the choices) not ready.
struct ClosingStep {
  // The state whose busy, ready and cached flags the destructor resets.
  CrosstabState& state;
  UiServices* ui;
  // Set only by BuildCrosstab, so a statistics-only pass leaves EndTime as it was.
  bool build = false;
  // Set by the pass just before the guard goes out of scope; an early return or an exception
  // leaves it false.
  bool complete = false;
  ~ClosingStep() {
    if (build) state.EndTime = ui ? ui->SteadyNow() : std::chrono::steady_clock::now();
    if (ui) {
      ui->ShowProgress(0);
      ui->SetStatusText("");
      ui->SetStopButtonVisible(false);
    }
    state.CrosstabReady = complete;
    if (!complete) state.StatisticsCached = false;
    state.CrosstabBusy = false;
  }
};

// With no UI nothing can request a stop, so a pass without one always runs to its end.
bool Stopped(UiServices* ui) { return ui && ui->StopRequested(); }

// snprintf returns the length it would have written, which can exceed the buffer. For example, n =
// 600 keeps only the 511 characters that fit before the terminator.
std::string Printf(const char* format, double x) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, x);
  if (n < 0) return {};
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// The round of the Parts: to the nearest integer, halves to the even one.
double RoundEven(double x) { return std::nearbyint(x); }

// The 0-based cross variable of a crosstab item, -1 for the other items.
int CrossVariableOf(const CaseRecordStore& store, int crossWithIndex) {
  // Indices 0 and 1 are not cross variables, and index cvc + 2 is "<variables>". With cvc = 3,
  // index 4 gives variable 2 and index 5 gives -1.
  const int cvc = store.GetLayout().crossVarCount;
  return crossWithIndex >= 2 && crossWithIndex <= cvc + 1 ? crossWithIndex - 2 : -1;
}

}  // namespace crosstab_impl

std::string_view StatisticHeading(int statType) {
  return statType >= 0 && statType < kStatisticTypeCount ? crosstab_impl::kStatHeadings[statType] : "";
}

// Types 0 to 3 (none, Chi2, G2, F) always get the two-tails heading, even when one tail is chosen.
std::string_view ProbabilityHeading(int statType, bool oneTail) {
  return statType > 3 && oneTail ? "P (1-tail)" : "P (2-tails)";
}

// --------------------------------------------------------------- The build

void CrosstabState::BuildCrosstab(const CrosstabInput& in, const CrosstabChoices& ch) {
  // Returns silently, without touching any state, when nothing was processed, a pass is already
  // running, or an input is missing.
  if (!(in.ProcessedWords > 0) || CrosstabBusy || !in.Store || !in.KeywordFreqList) return;
  std::optional<PassRun> pass;
  // The pass is given up when the constructed PassRun converts to false; nothing has been changed
  // yet.
  if (in.Ui && !pass.emplace(*in.Ui, kCrosstabPass)) return;
  CrosstabBusy = true;
  StartTime = in.Ui ? in.Ui->SteadyNow() : std::chrono::steady_clock::now();
  // Declared after CrosstabBusy is set, so every later return, a Stop or an exception clears
  // CrosstabBusy again. build = true makes the guard record EndTime.
  crosstab_impl::ClosingStep closing{*this, in.Ui, true};
  if (in.Ui) {
    in.Ui->SetStopButtonVisible(true);
  }
  if (in.Teststat) in.Teststat->DropLeadingZero = false;
  // The table and its statistics stay not ready until the guard sees a complete pass.
  CrosstabReady = false;
  tableComplete_ = false;
  // The groups (columns) are recomputed for the chosen cross item on every build.
  Groups = in.Store->GetTempValue(ch.CrossWithIndex, *in.KeywordFreqList);
  Groups.FillCrossGroupList(CrossGroupList);
  tableComplete_ = Tabulate(in, ch);
  // The statistics of a partial table are not those of the choices: a
  // stopped build skips them (the grid shows the counts as tabulated).
  if (!tableComplete_) {
    StatisticsCached = false;
    PrepareDisplay(in, ch);
    return;
  }
  // The guard marks the table ready only if the statistics also finished unstopped.
  closing.complete = StatisticsPass(in, ch, false);
}

// Rows are 1-based. Rows outside 1..K are ignored, and duplicates mark the same row once. Labels
// and statistics are compacted in place: with K = 4 and rows {2, 4}, rows 1 and 3 move to slots 0
// and 1 and the vectors shrink to 2.
void CrosstabState::RemoveRows(std::span<const int> rows) {
  if (!CrosstabMatrix) return;
  const int K = static_cast<int>(rowLabels_.size());
  std::vector<char> drop(static_cast<size_t>(K), 0);
  for (int r : rows)
    if (r >= 1 && r <= K) drop[static_cast<size_t>(r - 1)] = 1;
  size_t to = 0;
  for (size_t from = 0; from < rowLabels_.size(); ++from) {
    if (drop[from]) continue;
    if (to != from) {
      rowLabels_[to] = std::move(rowLabels_[from]);
      // rowStatistics_ can be shorter than the labels, so only the statistics that exist are
      // moved.
      if (from < rowStatistics_.size()) rowStatistics_[to] = rowStatistics_[from];
    }
    ++to;
  }
  rowLabels_.resize(to);
  if (rowStatistics_.size() > to) rowStatistics_.resize(to);
  CrosstabMatrix->RemoveRows(rows);
  // The percentages of the rows that stay, over what stays.
  ComputeTableDenominators();
}

// Returns false only when Stop interrupted the records. J = 0 is "<other keywords>", where the
// columns are the keywords themselves (G = K); J = 1 is by cases; and J >= 2 uses the groups of
// Groups.
bool CrosstabState::Tabulate(const CrosstabInput& in, const CrosstabChoices& ch) {
  const CaseRecordStore& store = *in.Store;
  StringList& list = *in.KeywordFreqList;
  const int K = list.Count();
  const int J = ch.CrossWithIndex;
  const int G = J == 0 ? K : static_cast<int>(Groups.groups.size());

  rowLabels_.clear();
  for (int r = 0; r < K; ++r) rowLabels_.push_back(list.Strings(r));
  // The table by cases is sparse: a keyword occurs in few of many cases.
  CrosstabMatrix = std::make_unique<CrosstabTable>(
      K, G, J == 1 ? ByCasesStorage : CrosstabTable::Storage::Dense);
  // A new table invalidates all per-row statistics and the statistic and agreement columns until
  // StatisticsPass sets them again.
  rowStatistics_.assign(static_cast<size_t>(K), KeywordStatistic{});
  showStatistic_ = false;
  agreeType_ = 0;
  displayStat_ = 0;
  built_ = true;

  // Column headings.
  headings_.clear();
  const int var = crosstab_impl::CrossVariableOf(store, J);
  for (int c = 0; c < G; ++c) {
    const CrossGroup& g = Groups.groups[static_cast<size_t>(c)];
    std::string heading = g.label;
    // Groups with a value of a cross variable show that value's label instead of the raw group
    // label.
    if (var >= 0 && !g.value.IsEmpty() && in.Variables && static_cast<size_t>(var) < in.CrossVariables.size())
      heading = in.Variables->ValueLabelText(g.label, in.CrossVariables[static_cast<size_t>(var)]);
    // By text variable, with more than one text variable, column c is headed by the name of text
    // variable c.
    if (Groups.byTextVariable && store.GetLayout().textVarCount > 1 && static_cast<size_t>(c) < in.TextVariables.size())
      heading = in.TextVariables[static_cast<size_t>(c)];
    headings_.push_back(std::move(heading));
  }
  CrosstabTable& m = *CrosstabMatrix;
  // An empty table needs no records and counts as complete.
  if (K == 0 || G == 0) {
    m.Finish();
    return true;
  }

  // Keyword id -> 0-based row.
  const std::vector<int32_t> rowOf = store.KeywordPositions([&](std::string_view t) { return list.IndexOf(t); });
  if (m.IsSparse()) {
    // A row has at most as many cells as its keyword has records.
    std::vector<uint64_t> records(static_cast<size_t>(K), 0);
    // Each keyword's record total is summed into its row, so the sparse rows are reserved once and
    // do not grow cell by cell.
    for (size_t id = 0; id < rowOf.size(); ++id)
      if (rowOf[id] >= 0 && rowOf[id] < K)
        records[static_cast<size_t>(rowOf[id])] +=
            static_cast<uint64_t>(store.GetWordTotal(store.KeywordText(static_cast<uint32_t>(id)), 1));
    for (int r = 0; r < K; ++r) m.ReserveRow(r + 1, static_cast<size_t>(records[static_cast<size_t>(r)]));
  }
  UiServices* ui = in.Ui;
  const uint64_t records = store.RowCount();
  // The percentage added per record; with no records the meter stays at 0.
  const double step = records > 0 ? 100.0 / static_cast<double>(records) : 0;
  uint64_t count = 0;
  bool stopped = false;
  // Before each record: false once Stop was pressed; every 50th record
  // shows the progress and lets queued messages run.
  auto tick = [&]() {
    if (crosstab_impl::Stopped(ui)) {
      stopped = true;
      return false;
    }
    ++count;
    if (ui && count % 50 == 0) {
      ui->ShowProgress(static_cast<double>(count) * step);
      ui->ProcessEvents();
    }
    return true;
  };
  // Occurrence counts presence (1 per case) instead of summing frequencies.
  const bool occurrence = ch.Occurrence();

  if (J >= 1) {
    // Occurrence: a keyword counts once per case (and, by text variable, once
    // per case and text variable): seen[key] holds the last case + 1.
    const int keysPerRow = Groups.byTextVariable ? std::max(1, G) : 1;
    // Allocated only for occurrence. A stored ci + 1 keeps 0 free for "not yet seen", so case 0 is
    // stored as 1. With keysPerRow = 3, row 2 and column 1 use key 7.
    std::vector<uint32_t> seen(occurrence ? static_cast<size_t>(K) * static_cast<size_t>(keysPerRow) : 0, 0);
    store.ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
      for (const KeywordRow& row : rows) {
        if (!tick()) return false;
        const int r = rowOf[row.keyword];
        const int c = Groups.ColumnOf(ci, row);
        // Rows outside the list and records that belong to no column are skipped.
        if (r < 0 || c < 0 || c >= G) continue;
        if (occurrence) {
          const size_t key = static_cast<size_t>(r) * static_cast<size_t>(keysPerRow) +
                             (Groups.byTextVariable ? static_cast<size_t>(c) : 0);
          if (seen[key] == ci + 1) continue;
          seen[key] = ci + 1;
          m.Add(r + 1, c + 1, 1.0);
        } else {
          m.Add(r + 1, c + 1, row.frequency);
        }
      }
      return true;
    });
    m.Finish();
    return !stopped;
  }

  // "<other keywords>": per case, the keyword's value (its frequencies summed,
  // or presence), then every ordered pair of the case's keywords.
  std::vector<int32_t> slotOf(static_cast<size_t>(K), -1);
  std::vector<std::pair<int, double>> entries;
  store.ForEachCase([&](uint32_t, std::span<const KeywordRow> rows) {
    entries.clear();
    for (const KeywordRow& row : rows) {
      // After a Stop the case's partial entries are still paired below, and then the scan ends
      // through the returned false.
      if (!tick()) break;
      const int r = rowOf[row.keyword];
      if (r < 0) continue;
      int32_t& slot = slotOf[static_cast<size_t>(r)];
      if (slot < 0) {
        slot = static_cast<int32_t>(entries.size());
        entries.emplace_back(r, 0.0);
      }
      entries[static_cast<size_t>(slot)].second += row.frequency;
    }
    for (const auto& a : entries) {
      double* cells = m.DenseRowCells(a.first + 1);
      // Cells are indexed by the 0-based row of b. If a case holds A with frequency 2 and B with
      // frequency 3, cell (A,B) gains 6 and (A,A) gains 4; under occurrence each pair, the
      // diagonal included, gains 1.
      for (const auto& b : entries) cells[b.first] += occurrence ? 1.0 : a.second * b.second;
    }
    for (const auto& a : entries) slotOf[static_cast<size_t>(a.first)] = -1;
    return !stopped;
  });
  m.Finish();
  return !stopped;
}

// ---------------------------------------------------------- The statistics

void CrosstabState::ComputeCrosstabStatistics(const CrosstabInput& in, const CrosstabChoices& ch, bool refresh) {
  // Statistics need a built table. A table left partial by a Stop is rebuilt in full, and the
  // build then computes the statistics itself.
  if (CrosstabBusy || !built_ || !in.Store || !in.KeywordFreqList) return;
  if (!tableComplete_) {
    BuildCrosstab(in, ch);
    return;
  }
  std::optional<PassRun> pass;
  if (in.Ui && !pass.emplace(*in.Ui, kCrosstabPass)) return;
  CrosstabBusy = true;
  // build = false leaves EndTime alone.
  crosstab_impl::ClosingStep closing{*this, in.Ui, false};
  closing.complete = StatisticsPass(in, ch, refresh);
}

bool CrosstabState::StatisticsPass(const CrosstabInput& in, const CrosstabChoices& ch, bool refresh) {
  // A refresh recomputes the groups from the store before the statistics use them.
  if (refresh) {
    Groups = in.Store->GetTempValue(ch.CrossWithIndex, *in.KeywordFreqList);
    Groups.FillCrossGroupList(CrossGroupList);
  }
  statType_ = ch.StatType;
  oneTail_ = ch.OneTail;
  dropLeadingZero_ = in.Teststat ? in.Teststat->DropLeadingZero : false;
  rowStatistics_.assign(rowLabels_.size(), KeywordStatistic{});
  // A statistic is shown only for a valid type and a real cross variable, never by cases or by
  // "<other keywords>".
  showStatistic_ = ch.StatType > 0 && ch.StatType < kStatisticTypeCount &&
                   crosstab_impl::CrossVariableOf(*in.Store, ch.CrossWithIndex) >= 0;
  // The agreement between the text variables, when chosen with "<variables>".
  const CaseRecordStore::Layout& layout = in.Store->GetLayout();
  // Agreement applies only to "<variables>" (index cvc + 2) and only when there is more than one
  // text variable.
  agreeType_ = layout.textVarCount > 1 && ch.CrossWithIndex == layout.crossVarCount + 2 && ch.AgreeType > 0 &&
                       ch.AgreeType < kAgreementTypeCount
                   ? ch.AgreeType
                   : 0;
  if (agreeType_ > 0) AgreementPass(in, ch);
  bool complete = true;
  if (showStatistic_) {
    // Cached values are matched by keyword text, so rows removed or reordered since the cache was
    // filled still find theirs; a row with no entry keeps an empty statistic.
    if (StatisticsCached) {
      for (size_t r = 0; r < rowLabels_.size(); ++r)
        if (const KeywordStatistic* s = CachedStatistic(rowLabels_[r])) rowStatistics_[r] = *s;
    } else {
      complete = ComputeStatistics(in, ch);
    }
  }
  PrepareDisplay(in, ch);
  return complete;
}

// Returns false when Stop ended the keyword loop; the rows not yet reached keep an empty
// statistic.
bool CrosstabState::ComputeStatistics(const CrosstabInput& in, const CrosstabChoices& ch) {
  const CaseRecordStore& store = *in.Store;
  StringList& list = *in.KeywordFreqList;
  const int K = static_cast<int>(rowLabels_.size());
  const int var = crosstab_impl::CrossVariableOf(store, ch.CrossWithIndex);
  const int type = ch.StatType;
  const uint32_t N = store.CaseCount();
  UiServices* ui = in.Ui;
  cache_.clear();

  // The results of a row: statistic and P, or missing.
  auto put = [&](int r, double value, double p) {
    KeywordStatistic s;
    if (value != MissingValue && std::isfinite(value)) {
      s.HasValue = true;
      s.Value = value;
      s.P = (p == MissingValue || !std::isfinite(p)) ? MissingValue : p;
    }
    rowStatistics_[static_cast<size_t>(r)] = s;
    cache_[rowLabels_[static_cast<size_t>(r)]] = s;
    const int index = ListIndexOf(list, r);
    if (index < 0) return;
    list.SetValue(index, 3, s.HasValue ? crosstab_impl::RoundEven(s.Value * 10000) : 0);
    list.SetValue(index, 4, s.HasValue && s.P != MissingValue ? crosstab_impl::RoundEven(s.P * 10000000) : 10000000);
  };
  // Progress and Stop, once per keyword; the keyword's number in the status
  // line, repainted about ten times a second.
  auto lastStatus = ui ? ui->SteadyNow() : std::chrono::steady_clock::time_point{};
  // Returns false once Stop was pressed, so the caller breaks off before that keyword.
  auto nextKeyword = [&](int r) {
    if (ui) {
      const auto now = ui->SteadyNow();
      if (r == 0 || now - lastStatus >= std::chrono::milliseconds(100)) {
        ui->SetStatusText(std::to_string(r + 1));
        lastStatus = now;
      }
      ui->ShowProgress(K > 0 ? 100.0 * (r + 1) / K : 0);
      ui->ProcessEvents();
    }
    return !crosstab_impl::Stopped(ui);
  };

  // Is the variable a text variable? Then only chi-square and G2.
  bool textVariable = false;
  // A single case with a text value makes the whole variable a text variable.
  for (uint32_t ci = 0; ci < N && !textVariable; ++ci)
    textVariable = store.CaseCrossValue(ci, var).kind == CrossValue::Kind::Text;

  bool completed = true;
  // The expected counts use every valid case, so groups of cases that have no keyword records join
  // the table's groups. With 3 table groups and 2 left-out values, df = 4.
  if (type == static_cast<int>(StatisticType::ChiSquare) || type == static_cast<int>(StatisticType::LikelihoodRatio)) {
    // Every group of the variable over all valid cases: those of the table
    // and those left out of it (cases without keyword records).
    const int G = static_cast<int>(Groups.groups.size());
    std::vector<double> groupCases;
    for (const CrossGroup& g : Groups.groups) groupCases.push_back(g.cases);
    std::map<std::pair<int, std::string>, double> leftOut;
    for (uint32_t ci = 0; ci < N; ++ci) {
      // A case with a column is already counted in the table's groups.
      if (ci < Groups.caseColumn.size() && Groups.caseColumn[ci] >= 0) continue;
      const CrossValue& v = store.CaseCrossValue(ci, var);
      leftOut[{static_cast<int>(v.kind), v.Text()}] += 1;
    }
    for (const auto& [key, cases] : leftOut) groupCases.push_back(cases);
    const double df = static_cast<double>(groupCases.size()) - 1;
    std::vector<double> observed(groupCases.size(), 0.0);
    for (int r = 0; r < K; ++r) {
      if (!nextKeyword(r)) {
        completed = false;
        break;
      }
      std::fill(observed.begin(), observed.end(), 0.0);
      for (const CrosstabCell cell : CrosstabMatrix->Row(r + 1))
        if (cell.col <= G) observed[static_cast<size_t>(cell.col - 1)] = cell.value;
      const double v = ChiSquareRow(observed, groupCases, static_cast<double>(N), ch.Occurrence(),
                                    type == static_cast<int>(StatisticType::LikelihoodRatio));
      put(r, v, v == MissingValue ? MissingValue : ChiSquareProb(df, v));
    }
  } else if (textVariable) {
    // Rank and correlation statistics need numbers, so every row of a text variable is missing.
    for (int r = 0; r < K; ++r) put(r, MissingValue, MissingValue);
  } else {
    // The axis: every valid case whose value of the variable is a number.
    std::vector<int64_t> axisIndex(N, -1);
    std::vector<double> xs;
    for (uint32_t ci = 0; ci < N; ++ci) {
      const CrossValue& v = store.CaseCrossValue(ci, var);
      if (v.kind != CrossValue::Kind::Number) continue;
      axisIndex[ci] = static_cast<int64_t>(xs.size());
      xs.push_back(v.number);
    }
    const CaseAxis axis = CaseAxis::FromValues(xs);

    // One pass over the records: per case, each keyword's frequencies summed.
    const std::vector<int32_t> rowOf =
        store.KeywordPositions([&](std::string_view t) { return list.IndexOf(t); });
    struct Triple {
      int32_t row;
      uint32_t axisCase;
      double y;
    };
    std::vector<Triple> triples;
    // The reservation is capped at 2^28 triples; the vector still grows past it if needed.
    triples.reserve(static_cast<size_t>(std::min<uint64_t>(store.RowCount(), uint64_t{1} << 28)));
    std::vector<double> totals(static_cast<size_t>(K), 0.0);
    std::vector<int32_t> slotOf(static_cast<size_t>(K), -1);
    std::vector<std::pair<int32_t, double>> inCase;
    // Relative frequency applies only when counting frequencies, never to occurrence.
    const bool relative = !ch.Occurrence() && ch.RelFreq;
    store.ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
      inCase.clear();
      for (const KeywordRow& row : rows) {
        const int32_t r = rowOf[row.keyword];
        if (r < 0 || r >= K) continue;
        int32_t& slot = slotOf[static_cast<size_t>(r)];
        if (slot < 0) {
          slot = static_cast<int32_t>(inCase.size());
          inCase.emplace_back(r, 0.0);
        }
        inCase[static_cast<size_t>(slot)].second += row.frequency;
      }
      const double words = store.WordTotal(ci);
      for (const auto& [r, f] : inCase) {
        slotOf[static_cast<size_t>(r)] = -1;
        // Totals count every case of the keyword, including cases off the axis, and they decide
        // below whether a row gets a statistic at all.
        totals[static_cast<size_t>(r)] += ch.Occurrence() ? 1.0 : f;
        if (axisIndex[ci] < 0) continue;
        double y = f;
        if (ch.Occurrence())
          y = 1;
        else if (relative && words > 0)
          y = f / words;
        triples.push_back(Triple{r, static_cast<uint32_t>(axisIndex[ci]), y});
      }
      return true;
    });
    std::vector<size_t> start;
    std::vector<CaseValue> values;
    // Groups the triples by row into values; row r's values are those from start[r] up to start[r
    // + 1].
    GroupByRow(
        triples, static_cast<size_t>(K), [](const Triple& t) { return t.row; },
        [](const Triple& t) { return CaseValue{t.axisCase, t.y}; }, values, start);

    const int64_t n = axis.CaseCount();
    for (int r = 0; r < K; ++r) {
      if (!nextKeyword(r)) {
        completed = false;
        break;
      }
      // A keyword whose total rounds to 0 has no statistic.
      if (crosstab_impl::RoundEven(totals[static_cast<size_t>(r)]) == 0) {
        put(r, MissingValue, MissingValue);
        continue;
      }
      const std::span<const CaseValue> y(values.data() + start[static_cast<size_t>(r)],
                                         start[static_cast<size_t>(r) + 1] - start[static_cast<size_t>(r)]);
      double v = MissingValue, p = MissingValue;
      if (type == static_cast<int>(StatisticType::StudentF)) {
        const AnovaResult a = AnovaFStatistic(axis, y);
        v = a.F;
        if (v != MissingValue) p = FProb(a.F, a.df1, a.df2);
      } else if (type >= static_cast<int>(StatisticType::TauA) && type <= static_cast<int>(StatisticType::Gamma)) {
        const OrdinalCounts counts = CountOrdinalPairs(axis, y);
        // Tau-a (type 4) is passed as 1, and the later ordinal types follow in order.
        v = OrdinalAssociation(type - 3, counts);
        if (v != MissingValue) p = OrdinalProbability(counts);
      } else if (type == static_cast<int>(StatisticType::SpearmanRho) ||
                 type == static_cast<int>(StatisticType::PearsonR)) {
        v = type == static_cast<int>(StatisticType::SpearmanRho) ? SpearmanCorrelation(axis, y)
                                                                 : PearsonCorrelation(axis, false, y);
        if (v != MissingValue) p = CorrelationProb(n, v);
      }
      put(r, v, p);
    }
  }
  // A stopped pass leaves the cache incomplete: it does not stand for the choices.
  StatisticsCached = completed;
  if (!completed) cache_.clear();
  return completed;
}

// ---------------------------------------------------------------- Display

void CrosstabState::ComputeTableDenominators() {
  // CrosstabMatrix must exist, and colDenominator_ must already have one entry per column
  // (PrepareDisplay sizes it).
  const CrosstabTable& m = *CrosstabMatrix;
  const int K = m.RowCount();
  rowDenominator_.assign(static_cast<size_t>(K), 0.0);
  totalDenominator_ = 0;
  if (displayStat_ <= 0) return;
  // Row by row, by ascending column (cells of 0 add nothing).
  for (int r = 1; r <= K; ++r) {
    for (const CrosstabCell cell : m.Row(r)) {
      // Row denominators add the rounded cells while the total adds them unrounded: cells 2.4 and
      // 3.6 give a row denominator of 2 + 4 = 6 and add 6.0 to the total.
      rowDenominator_[static_cast<size_t>(r - 1)] += crosstab_impl::RoundEven(cell.value);
      totalDenominator_ += cell.value;
    }
  }
  // Display 2 divides by column totals; displays 4 and 5 get their column denominators from
  // PrepareDisplay.
  if (displayStat_ == 2)
    for (int c = 1; c <= m.Cols(); ++c) colDenominator_[static_cast<size_t>(c - 1)] = m.ColumnTotal(c);
}

void CrosstabState::PrepareDisplay(const CrosstabInput& in, const CrosstabChoices& ch) {
  displayStat_ = ch.DisplayStat;
  occurrence_ = ch.Occurrence();
  // Two decimals give "%3.2f%%", so 12.5 prints as "12.50%"; the decimals are clamped to 0..15.
  percentFormat_ = "%3." + std::to_string(std::clamp(ch.PctDecimals, 0, 15)) + "f%%";
  const int G = CrosstabMatrix->Cols();
  colDenominator_.assign(static_cast<size_t>(G), 0.0);
  ComputeTableDenominators();
  if (displayStat_ <= 0) return;
  // Group sizes can serve as denominators only when the columns are the groups, not the keywords.
  const bool groupsAreColumns = static_cast<int>(Groups.groups.size()) == G && ch.CrossWithIndex != 0;
  if (displayStat_ == 4 || displayStat_ == 5) {
    for (int c = 0; c < G; ++c) {
      double d = 0;
      // Display 4 divides by the word count of each group, or by all cases under occurrence;
      // display 5 divides by the group's cases. A denominator left at 0 makes CountText show the
      // raw count.
      if (displayStat_ == 4 && occurrence_)
        d = static_cast<double>(in.Store->CaseCount());
      else if (groupsAreColumns)
        d = displayStat_ == 4 ? Groups.groups[static_cast<size_t>(c)].words : Groups.groups[static_cast<size_t>(c)].cases;
      colDenominator_[static_cast<size_t>(c)] = d;
    }
  }
}

int CrosstabState::ListIndexOf(const StringList& list, int r) const {
  // The keyword list may have changed since the build; its rows are found by text.
  const std::string& keyword = rowLabels_[static_cast<size_t>(r)];
  // The row's own position is tried first, and the list is searched by text only when that row no
  // longer holds the keyword.
  return r < list.Count() && list.Strings(r) == keyword ? r : list.IndexOf(keyword);
}

const KeywordStatistic& CrosstabState::Statistic(int row) const {
  // Rows out of range get this shared empty statistic instead of failing.
  static const KeywordStatistic kNone{};
  return row >= 1 && static_cast<size_t>(row) <= rowStatistics_.size() ? rowStatistics_[static_cast<size_t>(row - 1)]
                                                                       : kNone;
}

const KeywordStatistic* CrosstabState::CachedStatistic(std::string_view keyword) const {
  auto it = cache_.find(std::string(keyword));
  return it == cache_.end() ? nullptr : &it->second;
}

// One heading row plus one per keyword, and never fewer than 2 rows.
int CrosstabState::GridRowCount() const { return std::max<int>(2, static_cast<int>(rowLabels_.size()) + 1); }

int CrosstabState::GridColCount() const {
  const int G = CrosstabMatrix ? CrosstabMatrix->Cols() : 0;
  // The label column, one column per group, two for statistic and P, and one for agreement.
  return G + 1 + (showStatistic_ ? 2 : 0) + (agreeType_ > 0 ? 1 : 0);
}

std::string CrosstabState::CountText(int row, int col) const {
  const double v = CrosstabMatrix->Get(row, col);
  // Cells that round to 0 are left blank.
  if (crosstab_impl::RoundEven(v) == 0) return {};
  double den = 0;
  switch (displayStat_) {
    case 1: den = rowDenominator_[static_cast<size_t>(row - 1)]; break;
    case 2: case 4: case 5: den = colDenominator_[static_cast<size_t>(col - 1)]; break;
    case 3: den = totalDenominator_; break;
    default: break;
  }
  // With a denominator of 12, a count of 3 and one decimal shows "25.0%"; a zero or non-finite
  // denominator falls back to the raw count.
  if (displayStat_ > 0 && den != 0 && std::isfinite(den))
    return crosstab_impl::Printf(percentFormat_.c_str(), v * 100 / den);
  return crosstab_impl::Printf("%3.0f", v);
}

std::string CrosstabState::CellText(int row, int col) const {
  if (!CrosstabMatrix || row < 0 || col < 0 || row >= GridRowCount() || col >= GridColCount()) return {};
  const int G = CrosstabMatrix->Cols();
  const int K = static_cast<int>(rowLabels_.size());
  if (row == 0) {
    if (col == 0) return {};
    if (col <= G) return static_cast<size_t>(col - 1) < headings_.size() ? headings_[static_cast<size_t>(col - 1)] : "";
    // With agreement chosen, every column after the groups is headed by the agreement heading.
    if (agreeType_ > 0) return std::string(AgreementHeading(agreeType_));
    if (col == G + 1) return std::string(StatisticHeading(statType_));
    return std::string(ProbabilityHeading(statType_, oneTail_));
  }
  if (row > K) return {};
  if (col == 0) return rowLabels_[static_cast<size_t>(row - 1)];
  if (col <= G) return CountText(row, col);
  const KeywordStatistic& s = rowStatistics_[static_cast<size_t>(row - 1)];
  if (!s.HasValue) return {};
  if (agreeType_ > 0) return AgreementText(s.Value);
  if (col == G + 1) return TrimSpaces(FormatNumber(9, 3, s.Value, dropLeadingZero_));
  if (s.P == MissingValue) return {};
  // For types where TwoTailsDoubles holds, a stored P of 0.02 is shown as 0.04 when two tails are
  // chosen.
  const double p = TwoTailsDoubles(statType_) && !oneTail_ ? 2 * s.P : s.P;
  return TrimSpaces(FormatNumber(9, 3, p, dropLeadingZero_));
}

std::vector<std::vector<std::string>> CrosstabState::GridTexts() const {
  std::vector<std::vector<std::string>> grid(static_cast<size_t>(GridRowCount()));
  const int cols = GridColCount();
  for (int r = 0; r < GridRowCount(); ++r)
    for (int c = 0; c < cols; ++c) grid[static_cast<size_t>(r)].push_back(CellText(r, c));
  return grid;
}

void CrosstabState::RemoveKeyword(std::string_view keyword) {
  const auto it = std::find(rowLabels_.begin(), rowLabels_.end(), keyword);
  if (it == rowLabels_.end()) return;
  const auto r = static_cast<size_t>(it - rowLabels_.begin());
  // By "<other keywords>" the columns are the keywords too.
  if (Groups.crossWithIndex == 0 && r < Groups.groups.size() && Groups.groups[r].label == keyword) {
    Groups.groups.erase(Groups.groups.begin() + static_cast<std::ptrdiff_t>(r));
    if (static_cast<int>(r) < CrossGroupList.Count()) CrossGroupList.Delete(static_cast<int>(r));
    if (r < headings_.size()) headings_.erase(headings_.begin() + static_cast<std::ptrdiff_t>(r));
    if (r < colDenominator_.size()) colDenominator_.erase(colDenominator_.begin() + static_cast<std::ptrdiff_t>(r));
    if (CrosstabMatrix) CrosstabMatrix->RemoveColumn(static_cast<int>(r) + 1);
  }
  const int row = static_cast<int>(r) + 1;
  // The row goes last, and RemoveRows also recomputes the percentage denominators over what stays.
  RemoveRows(std::span<const int>(&row, 1));
}

// ------------------------------------------------------------------ Output

std::string CrossMatrixTitle(std::string_view valueKind, std::string_view crossWith, std::string_view sortBy,
                             std::string_view display) {
  // For example, "Frequency", "cases", "keyword" and "counts" give " Frequency by cases sorted by
  // keyword (counts)", with its leading space.
  std::string t = " ";
  t.append(valueKind).append(" by ").append(crossWith).append(" sorted by ").append(sortBy);
  t.append(" (").append(display).append(")");
  return t;
}

void SaveCrossMatrix(const std::filesystem::path& hostOutputFile, const std::vector<std::vector<std::string>>& grid,
                     std::string_view title) {
  AppendGridToOutput(hostOutputFile, grid, std::string(title), "");
}

}  // namespace lexi
