#pragma once
// The history chart: one point series per kind of run, a measure of the
// history table on Y against the number of features (or another measure)
// on X, drawn by the program's one chart model and renderer.
#include <array>
#include <string>
#include <vector>

#include "classify/TestResults.h"
#include "maps/ChartModel.h"

namespace lexi {

// The items of the Y box (`PlotWhat`), history columns 5, 6 and 7.
const std::vector<std::string>& PlotWhatItems();
// The X box (`PlotWhat2`) as the dialog opens, and as each change of the Y
// box refills it: the number of features, then the two measures not on Y.
std::vector<std::string> InitialPlotWhat2Items();
std::vector<std::string> PlotWhat2Items(int plotWhat);
// The history column the X box names: 2 unless it names a measure.
int PlotXColumn(const std::string& plotWhat2Text);

// The series name of each row: column 0, then the parts of columns 1, 3 and
// 4 that differ between the rows.
std::vector<std::string> HistorySeriesNames(const std::vector<HistoryRow>& rows);

// A history number as the chart reads it; text that is no number counts 0.
double HistoryNumber(const std::string& text);

// The series names in chart order: by the text of 1000000 - the best Y x
// 10000 (rounded), sorted as texts, so a best of 0 comes first.
std::vector<std::string> HistorySeriesOrder(const std::vector<std::string>& names, const std::vector<double>& ys);

// The history table sorted by a column's numbers (text that is no number
// counts 0); equal numbers keep their order.
void SortHistoryRows(std::vector<HistoryRow>& rows, int column);

// The whole chart. Rows without a run and rows whose Y is blank add no point.
ChartModel BuildHistoryChart(const std::vector<HistoryRow>& rows, int plotWhat, const std::string& plotWhat2Text);

}  // namespace lexi
