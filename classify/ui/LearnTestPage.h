#pragma once
// The " Learn && Test " page: the method, its settings, the validation, the
// Run button, and the page's own status line and meter.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include "classify/Learning.h"

namespace lexi {

class LearnTestPage : public QWidget {
  Q_OBJECT
 public:
  explicit LearnTestPage(QWidget* parent = nullptr);

  QWidget* SettingsPanel = nullptr;
  QComboBox* ClassificationMethodList = nullptr;  // "Naive Bayes", "K-Nearest Neighbour"
  QLabel* NbLabel = nullptr;                      // "Nb:"
  QSpinBox* NbKNN = nullptr;                      // 1..100, default 30
  QComboBox* LearnUsing = nullptr;                // "Use:"
  QComboBox* isIDF = nullptr;                     // the feature weighting
  QComboBox* CrossvalidationMethod = nullptr;
  QLabel* FileLabel = nullptr;  // "FILE: " + the test file's name (external data)
  QLabel* VarLabel = nullptr;   // "VAR: " + text field + " x " + class field
  QPushButton* RunBtn = nullptr;  // "&Run"
  QPushButton* ExportBtn = nullptr;  // "Export classification model to disk"
  QLabel* StatusText = nullptr;
  QProgressBar* Meter = nullptr;

  // The settings the controls hold.
  LearnSettings Settings() const;
  // The same from a set of boxes like the page's (the batch dialog has one).
  static LearnSettings SettingsOf(const QComboBox* method, const QSpinBox* k, const QComboBox* valueKind,
                                  const QComboBox* weighting, const QComboBox* testMethod);
  // "Nb:" is shown for the k-nearest-neighbour method.
  void ShowMethodOptions();
};

}  // namespace lexi
