/*
 * Edits the settings of an external preprocessing routine: either a program run with parameters in
 * a working folder, or a library function given a buffer size factor. EdProgramChange tells the
 * two apart by the program path, swaps the visible fields and labels, and refills the function
 * list from the library; UpdateOkButton then recomputes whether OK is allowed. In the library case
 * EdWorkdir holds the chosen function name. LoadPreprocessingRoutine and SavePreprocessingRoutine
 * move the fields to and from a file through the core's routine functions, resolving paths against
 * the program folder.
 */
#include "mainwin/ui/ExtRoutineDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/Preprocess.h"
#include "mainwin/RoutineSettings.h"
#include "mainwin/ui/PageControls.h"

namespace lexi {

namespace extroutinedialog_impl {

// Paths and arguments are UTF-8 in the core.
std::string Utf8(const QLineEdit* edit) { return edit->text().toStdString(); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace extroutinedialog_impl

TExtRoutineDlg::TExtRoutineDlg(const std::filesystem::path& programFolder, UiServices& ui, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), ui_(ui) {
  setObjectName("ExtRoutineDlg");
  setWindowTitle("External Preprocessing Routine Settings");
  setMinimumSize(432, 227);
  Build();
  // Runs once so that the fields, labels and OK state match the empty program path before anything
  // is loaded.
  EdProgramChange();
}

void TExtRoutineDlg::Build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  ProgramLabel = new QLabel("Program:", this);
  EdProgram = new QLineEdit(this);
  EdProgram->setObjectName("EdProgram");
  BrowseBtn = new QToolButton(this);
  BrowseBtn->setObjectName("BrowseBtn");
  BrowseBtn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  grid->addWidget(ProgramLabel, 0, 0);
  grid->addWidget(EdProgram, 0, 1);
  grid->addWidget(BrowseBtn, 0, 2);

  WorkdirLabel = new QLabel("Working dir:", this);
  EdWorkdir = new QLineEdit(this);
  EdWorkdir->setObjectName("EdWorkdir");
  FunctionList = new QComboBox(this);
  FunctionList->setObjectName("FunctionList");
  auto* workdir = new QHBoxLayout;
  workdir->addWidget(EdWorkdir);
  workdir->addWidget(FunctionList, 1);
  grid->addWidget(WorkdirLabel, 1, 0);
  grid->addLayout(workdir, 1, 1, 1, 2);

  ParamLabel = new QLabel("Parameters:", this);
  EdParam = new QLineEdit(this);
  EdParam->setObjectName("EdParam");
  EdBuffer = new QDoubleSpinBox(this);
  EdBuffer->setObjectName("EdBuffer");
  EdBuffer->setLocale(QLocale::c());  // the factor is stored with "."
  EdBuffer->setRange(kMinBufferFactor, kMaxBufferFactor);
  EdBuffer->setDecimals(2);
  EdBuffer->setSingleStep(1);
  EdBuffer->setValue(1);
  BufferLabel = new QLabel("times the size of the original text", this);
  auto* param = new QHBoxLayout;
  param->addWidget(EdParam, 1);
  param->addWidget(EdBuffer);
  param->addWidget(BufferLabel);
  param->addStretch(0);
  grid->addWidget(ParamLabel, 2, 0);
  grid->addLayout(param, 2, 1, 1, 2);
  layout->addLayout(grid);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(" $IN - Input file\n $OUT - Output file\n $TEMP - Temporary folder");
  layout->addWidget(Memo1, 1);

  layout->addLayout(pagecontrols::OkCancelRow(this, OkBtn, CancelBtn));

  connect(EdProgram, &QLineEdit::textChanged, this, &TExtRoutineDlg::EdProgramChange);
  connect(EdParam, &QLineEdit::textChanged, this, &TExtRoutineDlg::UpdateOkButton);
  connect(FunctionList, &QComboBox::activated, this, &TExtRoutineDlg::FunctionListChange);
  connect(BrowseBtn, &QToolButton::clicked, this, &TExtRoutineDlg::BrowseBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, &TExtRoutineDlg::OkBtnClick);
}

bool TExtRoutineDlg::RoutineIsDll() const { return lexi::RoutineIsDll(extroutinedialog_impl::Utf8(EdProgram)); }

void TExtRoutineDlg::EdProgramChange() {
  const bool dll = RoutineIsDll();
  EdParam->setVisible(!dll);
  Memo1->setVisible(!dll);
  EdWorkdir->setVisible(!dll);
  EdBuffer->setVisible(dll);
  BufferLabel->setVisible(dll);
  FunctionList->setVisible(dll);
  WorkdirLabel->setText(dll ? "Function:" : "Working dir:");
  ParamLabel->setText(dll ? "Buffer size:" : "Parameters:");

  {
    // The list's signals are blocked while it is rebuilt. FunctionListChange is connected to
    // activated, which only a user's choice raises.
    const QSignalBlocker block(FunctionList);
    FunctionList->clear();
    // The placeholder is cleared each time, so the warning appears only for an existing library
    // with no compatible functions.
    FunctionList->setPlaceholderText(QString());
    const std::string program = extroutinedialog_impl::Utf8(EdProgram);
    // For a program, or a library path that does not exist, the list stays empty with index -1.
    if (dll && RoutineProgramExists(program, programFolder_)) {
      for (const std::string& name : CompatibleFunctions(ResolveProgramPath(program, programFolder_)))
        FunctionList->addItem(extroutinedialog_impl::FromUtf8(name));
      if (FunctionList->count() == 0) {
        FunctionList->setPlaceholderText("No compatible functions!");
        FunctionList->setCurrentIndex(-1);
      } else {
        // The function already named in EdWorkdir is chosen when it matches exactly, case
        // included; otherwise the first function is chosen. For example, "Run" with the list
        // {"init","Run"} selects index 1, while "run" selects index 0.
        const int named = FunctionList->findText(EdWorkdir->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        FunctionList->setCurrentIndex(named >= 0 ? named : 0);
      }
    }
  }
  // OK depends on the list's new index, so it is rechecked last.
  UpdateOkButton();
}

void TExtRoutineDlg::FunctionListChange(int index) {
  // The chosen name is copied into EdWorkdir, which stores the function for libraries; a negative
  // index leaves EdWorkdir unchanged.
  if (index >= 0) EdWorkdir->setText(FunctionList->itemText(index));
  UpdateOkButton();
}

void TExtRoutineDlg::UpdateOkButton() {
  const std::string program = extroutinedialog_impl::Utf8(EdProgram);
  // The rule itself is in RoutineOkEnabled. This call only gathers four facts: the program exists,
  // it is a library, a function is chosen, and the parameters are not empty.
  OkBtn->setEnabled(RoutineOkEnabled(RoutineProgramExists(program, programFolder_), RoutineIsDll(),
                                     FunctionList->currentIndex() >= 0, !EdParam->text().isEmpty()));
}

void TExtRoutineDlg::BrowseBtnClick() {
  FileChoice choice;
  choice.caption = "Open";
  // The filter is written as "label|pattern" pairs. The chooser opens in the folder of the current
  // program path, and cancelling leaves that path unchanged.
  choice.filter = "Programs or library (*)|*|Program (*)|*|Library (*.so)|*.so";
  choice.initialFolder = std::filesystem::path(extroutinedialog_impl::Utf8(EdProgram)).parent_path();
  if (auto file = ui_.ChooseOpenFile(choice)) EdProgram->setText(extroutinedialog_impl::FromUtf8(file->string()));
  UpdateOkButton();
}

void TExtRoutineDlg::OkBtnClick() {
  // Even with OK enabled, the core may refuse the program path. The message is then shown and the
  // dialog stays open with the focus on the path.
  if (auto refusal = RoutineOkRefusal(extroutinedialog_impl::Utf8(EdProgram), programFolder_)) {
    ui_.ShowError(*refusal);
    EdProgram->setFocus();
    return;
  }
  accept();
}

void TExtRoutineDlg::LoadPreprocessingRoutine(const std::filesystem::path& file) {
  const PreprocessingRoutine r = lexi::LoadPreprocessingRoutine(file, programFolder_);
  // EdWorkdir is set before EdProgram because changing EdProgram runs EdProgramChange, which
  // matches the function list against EdWorkdir. The explicit call at the end reruns that check
  // after the parameters and buffer are set, including when the program text did not change.
  EdWorkdir->setText(extroutinedialog_impl::FromUtf8(r.FolderOrFunction));
  EdProgram->setText(extroutinedialog_impl::FromUtf8(r.Program));
  EdParam->setText(extroutinedialog_impl::FromUtf8(r.Parameters));
  EdBuffer->setValue(r.Buffer);
  EdProgramChange();
}

void TExtRoutineDlg::SavePreprocessingRoutine(const std::filesystem::path& file) {
  PreprocessingRoutine r;
  r.Program = extroutinedialog_impl::Utf8(EdProgram);
  // A library's function is the one the list shows chosen, also when the
  // list chose it by itself.
  r.FolderOrFunction = RoutineIsDll() && FunctionList->currentIndex() >= 0
                           ? FunctionList->currentText().toStdString()
                           : extroutinedialog_impl::Utf8(EdWorkdir);
  r.Parameters = extroutinedialog_impl::Utf8(EdParam);
  r.Buffer = EdBuffer->value();
  lexi::SavePreprocessingRoutine(file, r, programFolder_);
  UpdateOkButton();
}

void TExtRoutineDlg::EmptyFields() {
  // EdBuffer keeps its last value. Clearing a non-empty EdProgram already runs EdProgramChange;
  // the explicit call also covers a path that was already empty.
  EdProgram->clear();
  EdWorkdir->clear();
  EdParam->clear();
  EdProgramChange();
}

}  // namespace lexi
