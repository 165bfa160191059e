#pragma once
// "External Preprocessing Routine Settings": one routine file, either a
// program with its working folder and parameters, or a shared library with
// the function to call and the size of its output buffer. The layout
// follows the program text as it is typed.
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "engine/UiServices.h"

namespace lexi {

class TExtRoutineDlg : public QDialog {
  Q_OBJECT
 public:
  TExtRoutineDlg(const std::filesystem::path& programFolder, UiServices& ui, QWidget* parent = nullptr);

  QLabel* ProgramLabel = nullptr;    // "Program:"
  QLineEdit* EdProgram = nullptr;
  QToolButton* BrowseBtn = nullptr;
  QLabel* WorkdirLabel = nullptr;    // "Working dir:" or "Function:"
  QLineEdit* EdWorkdir = nullptr;
  QComboBox* FunctionList = nullptr;
  QLabel* ParamLabel = nullptr;      // "Parameters:" or "Buffer size:"
  QLineEdit* EdParam = nullptr;
  QDoubleSpinBox* EdBuffer = nullptr;
  QLabel* BufferLabel = nullptr;     // "times the size of the original text"
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // True while the program text names a library.
  bool RoutineIsDll() const;

  // Throw FileError (the routine file cannot be read or written).
  void LoadPreprocessingRoutine(const std::filesystem::path& file);
  void SavePreprocessingRoutine(const std::filesystem::path& file);
  // Program, working folder and parameters emptied for a new routine.
  void EmptyFields();

  void EdProgramChange();
  void FunctionListChange(int index);
  void BrowseBtnClick();
  void OkBtnClick();
  void UpdateOkButton();

 private:
  void Build();

  std::filesystem::path programFolder_;
  UiServices& ui_;
};

}  // namespace lexi
