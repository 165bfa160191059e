#pragma once
// `TDataEdit` ("Data Editing"): one field of the current case, opened from
// the text editor's side grid. Character and memo fields are edited as
// plain text in `dbMemo`, rich-text fields as RTF, other fields as one
// value in `Edit1` or, with value labels, in `EditList`. "Ok" hands the
// value to the caller's writer; a refused or failed write is shown and the
// dialog stays open with what was typed.
#include <QDialog>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "mainwin/FieldValueEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace lexi {

class UiServices;
class VariableInfoList;

class TDataEdit : public QDialog {
  Q_OBJECT
 public:
  // Writes the value "Ok" took (plain text with CR LF line ends, the RTF
  // document, or a single value's text); the message of a failure, or
  // nothing when written.
  using Writer = std::function<std::optional<std::string>(const std::string& value)>;

  TDataEdit(const FieldValueStart& start, const FieldValueChoices& choices, const VariableInfoList& variables,
            UiServices& ui, Writer write, QWidget* parent = nullptr);
  ~TDataEdit() override;

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QComboBox* EditList = nullptr;
  QWidget* dbMemoPanel = nullptr;
  // The plain-text editor of character and memo fields (and the read-only
  // view of a blob that is not RTF).
  QPlainTextEdit* dbMemo = nullptr;
  QToolBar* MemoBar = nullptr;
  // Why a field is shown read-only (hidden otherwise).
  QLabel* ReadOnlyNote = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The value "Ok" would write.
  std::string Value() const;
  // Whether "Ok" wrote the field.
  bool Written() const { return written_; }
  void OkBtnClick();

  // The two sizes kept between openings.
  struct Remembered {
    QSize TextField{520, 360};
    QSize SingleValue{340, 130};
  };
  static Remembered& Memory();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildMemo(const FieldValueStart& start);
  void BuildRichMemo(const FieldValueStart& start);
  void BuildSingleValue(const FieldValueChoices& choices);
  QSize& RememberedSize();

  const VariableInfoList& variables_;
  UiServices& ui_;
  Writer write_;
  FieldValueStart start_;
  QVBoxLayout* layout_ = nullptr;
  bool shown_ = false;
  bool written_ = false;
};

}  // namespace lexi
