#pragma once
// `TKWICwindow` ("Window definition"): how many words the keyword-in-context
// word window keeps on each side, and whether it stays within the sentence.
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>

namespace lexi {

class TKWICwindow : public QDialog {
  Q_OBJECT
 public:
  explicit TKWICwindow(QWidget* parent = nullptr);

  QSpinBox* NbWords = nullptr;          // 1..50, 5
  QCheckBox* WithinSentence = nullptr;  // "within same sentence"
  QPushButton* OkBtn = nullptr;
};

}  // namespace lexi
