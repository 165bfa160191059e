#pragma once
// The status text and progress meter of a classification page's run (the
// " Learn & Test " and " Apply " pages), side by side in a row.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace lexi {

struct RunStatusRow {
  QLabel* StatusText = nullptr;
  QProgressBar* Meter = nullptr;
};

// Made on parent, each half of the width it gets; the meter at 0.
inline RunStatusRow MakeRunStatusRow(QWidget* parent, QHBoxLayout& row) {
  RunStatusRow r;
  r.StatusText = new QLabel(parent);
  r.StatusText->setObjectName("StatusText");
  r.Meter = new QProgressBar(parent);
  r.Meter->setObjectName("Meter");
  r.Meter->setRange(0, 100);
  r.Meter->setValue(0);
  row.addWidget(r.StatusText, 1);
  row.addWidget(r.Meter, 1);
  return r;
}

}  // namespace lexi
