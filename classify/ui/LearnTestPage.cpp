/*
 * Builds the Learn & Test page: a settings panel of boxes in a form, then a row holding Run, a
 * disabled Export button and the shared status label and meter, followed by a fixed tab order.
 * Settings reads the page's own controls through the static SettingsOf, which takes any set of
 * boxes laid out like the page's. ShowMethodOptions shows the "Nb:" label and spin box only for
 * the second method. The constructor calls it once at the end, so both start hidden while "Naive
 * Bayes" is selected.
 */
#include "classify/ui/LearnTestPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "classify/ui/RunStatusRow.h"

namespace lexi {

namespace learn_test_page_impl {

// The items keep the given order, so a box's current index is the number SettingsOf copies into
// LearnSettings.
QComboBox* Box(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

}  // namespace learn_test_page_impl

LearnTestPage::LearnTestPage(QWidget* parent) : QWidget(parent) {
  namespace impl = learn_test_page_impl;
  setObjectName("LearnTestPage");
  SettingsPanel = new QWidget(this);
  SettingsPanel->setObjectName("SettingsPanel");
  ClassificationMethodList =
      impl::Box(SettingsPanel, "ClassificationMethodList", {"Naive Bayes", "K-Nearest Neighbour"});
  NbLabel = new QLabel("Nb:", SettingsPanel);
  NbKNN = new QSpinBox(SettingsPanel);
  NbKNN->setObjectName("NbKNN");
  // K is kept within 1..100 and starts at 30; SettingsOf passes the value on unchanged.
  NbKNN->setRange(1, 100);
  NbKNN->setValue(30);
  NbLabel->setBuddy(NbKNN);
  LearnUsing = impl::Box(SettingsPanel, "LearnUsing",
                         {"Case occurrence", "Keyword frequency", "Percentage of words", "Percentage of keywords"});
  isIDF = impl::Box(SettingsPanel, "isIDF", {"None", "x IDF", "Chi-square", "Max-chi2"});
  CrossvalidationMethod =
      impl::Box(SettingsPanel, "CrossvalidationMethod",
                {"Leave one out", "20 folds crossvalidation", "10 folds crossvalidation", "5 folds crossvalidation",
                 "External data"});
  FileLabel = new QLabel(SettingsPanel);
  FileLabel->setObjectName("FileLabel");
  VarLabel = new QLabel(SettingsPanel);
  VarLabel->setObjectName("VarLabel");

  // The label and spin box sit beside the method box on the form's first row; stretch 1 gives the
  // combo box the spare width.
  auto* method = new QHBoxLayout;
  method->addWidget(ClassificationMethodList, 1);
  method->addWidget(NbLabel);
  method->addWidget(NbKNN);
  auto* form = new QFormLayout(SettingsPanel);
  form->addRow("Method:", method);
  form->addRow("Use:", LearnUsing);
  form->addRow("Weighting:", isIDF);
  form->addRow("Validation:", CrossvalidationMethod);
  // The file and variable labels get full-width rows with no caption, and the constructor leaves
  // them empty.
  form->addRow(FileLabel);
  form->addRow(VarLabel);

  RunBtn = new QPushButton("&Run", this);
  RunBtn->setObjectName("RunBtn");
  // The caption's spelling is the one users know.
  ExportBtn = new QPushButton("Export classification model to disk", this);
  ExportBtn->setObjectName("ExportBtn");
  // Export starts disabled, and no method here enables it.
  ExportBtn->setEnabled(false);
  auto* run = new QHBoxLayout;
  run->addWidget(RunBtn);
  run->addWidget(ExportBtn);
  // The status label and meter are appended to the same row after the two buttons, each with
  // stretch 1, and the meter starts at 0.
  const RunStatusRow status = MakeRunStatusRow(this, *run);
  StatusText = status.StatusText;
  Meter = status.Meter;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SettingsPanel);
  layout->addLayout(run);
  layout->addStretch(1);
  setTabOrder(ClassificationMethodList, NbKNN);
  setTabOrder(NbKNN, LearnUsing);
  setTabOrder(LearnUsing, isIDF);
  setTabOrder(isIDF, CrossvalidationMethod);
  setTabOrder(CrossvalidationMethod, RunBtn);
  setTabOrder(RunBtn, ExportBtn);
  // Applies the first method (index 0) so the K controls start hidden.
  ShowMethodOptions();
}

LearnSettings LearnTestPage::Settings() const {
  return SettingsOf(ClassificationMethodList, NbKNN, LearnUsing, isIDF, CrossvalidationMethod);
}

LearnSettings LearnTestPage::SettingsOf(const QComboBox* method, const QSpinBox* k, const QComboBox* valueKind,
                                        const QComboBox* weighting, const QComboBox* testMethod) {
  LearnSettings s;
  // std::max turns -1 (a box with no current item) into 0, so every index in LearnSettings is at
  // least 0.
  s.Method = std::max(0, method->currentIndex());
  s.K = k->value();
  s.ValueKind = std::max(0, valueKind->currentIndex());
  s.Weighting = std::max(0, weighting->currentIndex());
  s.TestMethod = std::max(0, testMethod->currentIndex());
  return s;
}

void LearnTestPage::ShowMethodOptions() {
  // Index 1 is "K-Nearest Neighbour", the second item added to the method box.
  const bool knn = ClassificationMethodList->currentIndex() == 1;
  NbLabel->setVisible(knn);
  NbKNN->setVisible(knn);
}

}  // namespace lexi
