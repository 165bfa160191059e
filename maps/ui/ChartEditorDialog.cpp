/*
 * Edits a copy of a ChartModel in a modal dialog. The dialog holds a title box, one group per axis
 * (left, bottom, right) with title, "Automatic" and limit boxes, and a table of the series'
 * titles, colours and visibility. The constructor fills every control from `chart_`. Colours live
 * in `colors_`, one per table row, because the colour cell only shows them. Edited reads the
 * controls back into a fresh copy of `chart_`. EditChart copies that result over the caller's
 * chart only when the dialog is accepted.
 */
#include "maps/ui/ChartEditorDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <limits>

#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace charteditor_impl {

// The box shows four decimals within ±1e12, and setValue clamps a limit outside that range. Edited
// therefore compares against the shown text rather than the stored value.
QDoubleSpinBox* LimitBox(QWidget* parent, double value) {
  auto* box = new QDoubleSpinBox(parent);
  box->setDecimals(4);
  box->setRange(-1e12, 1e12);
  box->setValue(value);
  return box;
}

void PaintColorCell(QTableWidgetItem* item, PlatformColor color) {
  item->setBackground(ToQColor(color));
  // Only enabled, so the cell cannot be selected or typed into; a double-click on it opens the
  // colour picker instead.
  item->setFlags(Qt::ItemIsEnabled);
}

}  // namespace charteditor_impl

// An empty vector gives an empty text, which TitleLinesOf turns back into no lines. A single empty
// line, however, also comes back as no lines.
QString TitleLinesText(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& line : lines) out << ToQString(line);
  return out.join('\n');
}

std::vector<std::string> TitleLinesOf(const QString& text) {
  std::vector<std::string> lines;
  // Without this check, split would turn an empty box into one empty line.
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split('\n')) lines.push_back(FromQString(line));
  return lines;
}

ChartEditorDialog::ChartEditorDialog(const ChartModel& chart, const QString& caption, QWidget* parent)
    : QDialog(parent), chart_(chart) {
  using namespace charteditor_impl;
  setObjectName("ChartEditor");
  setWindowTitle(caption);
  auto* column = new QVBoxLayout(this);
  auto* titleBox = new QGroupBox("Title", this);
  ChartTitle = new QPlainTextEdit(TitleLinesText(chart.title.lines), titleBox);
  ChartTitle->setObjectName("ChartTitle");
  ChartTitle->setMaximumHeight(60);
  (new QVBoxLayout(titleBox))->addWidget(ChartTitle);
  column->addWidget(titleBox);

  auto* axesRow = new QHBoxLayout;
  // The left, bottom, right order is shared by `names`, `Axes` and the array in Edited.
  const ChartAxis* axes[3] = {&chart.left, &chart.bottom, &chart.right};
  const char* names[3] = {"Left axis", "Bottom axis", "Right axis"};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QGroupBox(names[i], this);
    auto* form = new QFormLayout(box);
    AxisControls& a = Axes[i];
    a.title = new QPlainTextEdit(TitleLinesText(axes[i]->titleLines), box);
    a.title->setMaximumHeight(50);
    a.automatic = new QCheckBox("Automatic", box);
    a.automatic->setChecked(axes[i]->automatic);
    a.minimum = LimitBox(box, axes[i]->minimum);
    a.maximum = LimitBox(box, axes[i]->maximum);
    form->addRow("Title:", a.title);
    form->addRow(a.automatic);
    form->addRow("Minimum:", a.minimum);
    form->addRow("Maximum:", a.maximum);
    // The lambda copies the control pointers, so it stays valid after the loop. A fixed range
    // makes the limit boxes usable; an automatic one greys them out.
    auto follow = [a](bool automatic) {
      a.minimum->setEnabled(!automatic);
      a.maximum->setEnabled(!automatic);
    };
    // Applied once by hand, because `toggled` fires only on a change, not for the initial state.
    follow(axes[i]->automatic);
    connect(a.automatic, &QCheckBox::toggled, this, follow);
    axesRow->addWidget(box);
  }
  column->addLayout(axesRow);

  // Row i is series i. Edited reads the rows back by the same index, which is why the rows are
  // never sorted or removed.
  SeriesList = new QTableWidget(static_cast<int>(chart.series.size()), 3, this);
  SeriesList->setObjectName("SeriesList");
  SeriesList->setHorizontalHeaderLabels({"Title", "Colour", "Visible"});
  SeriesList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  SeriesList->verticalHeader()->hide();
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const int row = static_cast<int>(i);
    const ChartSeries& s = chart.series[i];
    SeriesList->setItem(row, 0, new QTableWidgetItem(ToQString(s.title)));
    auto* colour = new QTableWidgetItem;
    PaintColorCell(colour, s.color);
    SeriesList->setItem(row, 1, colour);
    auto* visible = new QTableWidgetItem;
    visible->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    visible->setCheckState(s.visible ? Qt::Checked : Qt::Unchecked);
    SeriesList->setItem(row, 2, visible);
    // Keeps `colors_` in step with the rows, one entry per series.
    colors_.push_back(s.color);
  }
  connect(SeriesList, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
    // Only the colour column opens the picker; titles are edited in their cells.
    if (col == 1) ChooseColor(row);
  });
  column->addWidget(new QLabel("Series (double-click a colour to change it):", this));
  column->addWidget(SeriesList, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  resize(620, 480);
}

void ChartEditorDialog::ChooseColor(int row) {
  // The picker starts at the row's current colour. A cancelled choice returns an invalid colour,
  // which leaves everything as it was.
  const QColor chosen = QColorDialog::getColor(ToQColor(colors_[static_cast<size_t>(row)]), this);
  if (!chosen.isValid()) return;
  colors_[static_cast<size_t>(row)] = FromQColor(chosen);
  charteditor_impl::PaintColorCell(SeriesList->item(row, 1), colors_[static_cast<size_t>(row)]);
}

ChartModel ChartEditorDialog::Edited() const {
  using namespace charteditor_impl;
  // Starting from the original copy keeps every field the editor does not show.
  ChartModel c = chart_;
  c.title.lines = TitleLinesOf(ChartTitle->toPlainText());
  ChartAxis* axes[3] = {&c.left, &c.bottom, &c.right};
  for (int i = 0; i < 3; ++i) {
    const AxisControls& a = Axes[i];
    axes[i]->titleLines = TitleLinesOf(a.title->toPlainText());
    axes[i]->automatic = a.automatic->isChecked();
    // An automatic axis keeps its original limits untouched.
    if (!axes[i]->automatic) {
      // The boxes show four decimals: a limit the user left alone keeps
      // its full precision.
      const ChartAxis& was = i == 0 ? chart_.left : i == 1 ? chart_.bottom : chart_.right;
      // If the original is 1.23456789, the box shows "1.2346". While the box still holds
      // valueFromText("1.2346"), the original 1.23456789 is returned; any other value means the
      // user changed it, and the box's value is taken.
      const auto edited = [](const QDoubleSpinBox* box, double original) {
        return box->value() == box->valueFromText(box->textFromValue(original)) ? original : box->value();
      };
      axes[i]->minimum = edited(a.minimum, was.minimum);
      axes[i]->maximum = edited(a.maximum, was.maximum);
    }
  }
  for (size_t i = 0; i < c.series.size(); ++i) {
    const int row = static_cast<int>(i);
    c.series[i].title = FromQString(SeriesList->item(row, 0)->text());
    c.series[i].color = colors_[i];
    // Only a fully checked state counts as visible.
    c.series[i].visible = SeriesList->item(row, 2)->checkState() == Qt::Checked;
  }
  return c;
}

bool EditChart(ChartModel& chart, const QString& caption, QWidget* parent) {
  ChartEditorDialog editor(chart, caption, parent);
  // On cancel the caller's chart is not touched.
  if (editor.exec() != QDialog::Accepted) return false;
  chart = editor.Edited();
  return true;
}

}  // namespace lexi
