#pragma once
// The export dialog of the data matrix ("Export to data file"): where the
// matrix goes (appended to the current data file, or a new file), what its
// values are, and how the keyword variables are named. Its controls show
// the export options when it is shown and write them back on OK.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "engine/AnalysisOptions.h"

class QKeyEvent;

namespace lexi {

class SaveInfoDialog : public QDialog {
  Q_OBJECT
 public:
  SaveInfoDialog(AnalysisOptions& options, std::filesystem::path dataFileName, QWidget* parent = nullptr);

  QRadioButton* AppendTo = nullptr;   // "Append to current file"
  QRadioButton* CreateNew = nullptr;  // "Create a new data file"
  QComboBox* TypeOfData = nullptr;    // "Word frequency", "Case occurrence", "Percent of all words"
  QRadioButton* UsePrefix = nullptr;  // "Prefix"
  QRadioButton* UseWord = nullptr;    // "Keyword"
  QLineEdit* VarPrefix = nullptr;     // at most 6 characters
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Enables the controls, keeps "Append to current file" off for the
  // sibling program's temporary data file and shows the prefix only with
  // "Prefix".
  void ResetElements();
  // Whether a key press reaches the prefix: letters, "_" and backspace;
  // keys that type nothing (arrows) pass.
  static bool VarPrefixKeyPress(const QKeyEvent& key);

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  AnalysisOptions& options_;
  std::filesystem::path dataFileName_;
};

}  // namespace lexi
