/*
 * Provides the dialog that edits the heat map's lower and upper limits. The caller fills both
 * boxes with SetRange and runs the dialog. After acceptance the caller reads Minimum and Maximum,
 * which parse the boxes' text. "Ok" accepts only a pair in which the maximum is greater than the
 * minimum; otherwise it reports an error and keeps the dialog open.
 */
#include "maps/ui/HeatmapScaleDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "engine/NumberFormat.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace {

QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // Digits with one decimal point: no sign.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*([.][0-9]*)?"), e));
  return e;
}

// Any text that does not convert to a number, such as an empty box, counts as 0.
double NumberOf(const QLineEdit* e) {
  bool ok = false;
  const double v = e->text().trimmed().toDouble(&ok);
  return ok ? v : 0;
}

}  // namespace

THeatmapScaleDlg::THeatmapScaleDlg(UiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("HeatmapScaleDlg");
  setWindowTitle("Heatmap Scale Limits");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  FromXEdit = NumberEdit(this, "FromXEdit");
  ToXEdit = NumberEdit(this, "ToXEdit");
  form->addRow("Minimum value:", FromXEdit);
  form->addRow("Maximum value:", ToXEdit);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkBtn = new QPushButton("Ok", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &THeatmapScaleDlg::ElPopupButton1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void THeatmapScaleDlg::SetRange(double minimum, double maximum) {
  // Each value is written with 2 decimals, and surrounding spaces from the formatted text are
  // trimmed.
  FromXEdit->setText(ToQString(FormatFixed(minimum, 2, 10)).trimmed());
  ToXEdit->setText(ToQString(FormatFixed(maximum, 2, 10)).trimmed());
}

double THeatmapScaleDlg::Minimum() const { return NumberOf(FromXEdit); }
double THeatmapScaleDlg::Maximum() const { return NumberOf(ToXEdit); }

void THeatmapScaleDlg::ElPopupButton1Click() {
  // The negated comparison also rejects equal values; for example, 5 and 5, or two empty boxes
  // read as 0 and 0, both give the error.
  if (!(Maximum() > Minimum())) {
    ui_.ShowError("The minimum value must be lower than the maximum value");
    return;
  }
  // The dialog closes only on a valid pair; after an error it stays open with the user's text
  // unchanged.
  accept();
}

}  // namespace lexi
