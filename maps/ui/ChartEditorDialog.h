#pragma once
// The chart editor of every chart window: the chart's and the axes'
// titles, the axes' automatic or fixed ranges, and each series' title,
// colour and visibility. It edits a copy; "OK" hands the copy back.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "maps/ChartModel.h"

class QCheckBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QTableWidget;

namespace lexi {

class ChartEditorDialog : public QDialog {
  Q_OBJECT
 public:
  ChartEditorDialog(const ChartModel& chart, const QString& caption, QWidget* parent = nullptr);

  // The chart as edited (the controls read into the copy).
  ChartModel Edited() const;

  // The axes the editor offers: left, bottom, right.
  struct AxisControls {
    QPlainTextEdit* title = nullptr;
    QCheckBox* automatic = nullptr;  // "Automatic"
    QDoubleSpinBox* minimum = nullptr;
    QDoubleSpinBox* maximum = nullptr;
  };
  QPlainTextEdit* ChartTitle = nullptr;
  AxisControls Axes[3];
  QTableWidget* SeriesList = nullptr;  // "Title", "Colour", "Visible"

 private:
  void ChooseColor(int row);

  ChartModel chart_;
  std::vector<PlatformColor> colors_;
};

// Title lines in a multi-line text box and back (an empty box: no line).
QString TitleLinesText(const std::vector<std::string>& lines);
std::vector<std::string> TitleLinesOf(const QString& text);

// Opens the editor on a chart: true (and the chart changed) on "OK".
bool EditChart(ChartModel& chart, const QString& caption, QWidget* parent);

}  // namespace lexi
