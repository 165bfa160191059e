/*
 * Lays out the word-window dialog: a word count spin box bounded to 1 through 50 and starting at 5
 * between its two labels, the sentence check box below it, and OK as the default button, so Enter
 * accepts the dialog; there is no Cancel button.
 */
#include "analysis/ui/KwicWindowDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lexi {

TKWICwindow::TKWICwindow(QWidget* parent) : QDialog(parent) {
  setObjectName("KWICwindow");
  setWindowTitle("Window definition");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  NbWords = new QSpinBox(this);
  NbWords->setObjectName("NbWords");
  NbWords->setRange(1, 50);
  NbWords->setValue(5);
  row->addWidget(new QLabel("Keep up to", this));
  row->addWidget(NbWords);
  row->addWidget(new QLabel("words", this));
  row->addStretch(1);
  layout->addLayout(row);
  WithinSentence = new QCheckBox("within same sentence", this);
  WithinSentence->setObjectName("WithinSentence");
  layout->addWidget(WithinSentence);
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  layout->addWidget(OkBtn, 0, Qt::AlignRight);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace lexi
