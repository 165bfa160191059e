#pragma once
// `TDataEdit` ("Data Editing"): one field of the current case, opened from
// the text editor's side grid. Character and memo fields are edited as
// plain text in `dbMemo`, rich-text fields as RTF, other fields as one
// value in `Edit1` or, with value labels, in `EditList`. "Ok" hands the
// value to the caller's writer; a refused or failed write is shown and the
// dialog stays open with what was typed.
#include <QDialog>
#include <QSize>
#include <QString>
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

class RichFieldEditor;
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
  // The editor of character and memo fields ("ANSI" text) with its tool bar.
  QPlainTextEdit* dbMemo = nullptr;
  QToolBar* MemoBar = nullptr;
  // The editor of rich-text fields (RTF) with its ruler and two tool bars;
  // it shows bytes that are not RTF read-only, with its message.
  RichFieldEditor* dbRichMemo = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The value "Ok" writes; nothing when there is nothing to write (a text
  // or a value left as it was, a blob that is not RTF). Throws RtfPatchError when a
  // rich-text edit cannot be patched into the field's RTF.
  std::optional<std::string> Value() const;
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
  std::optional<std::string> MemoText() const;
  void BuildSingleValue(const FieldValueChoices& choices);
  QSize& RememberedSize();

  const VariableInfoList& variables_;
  UiServices& ui_;
  Writer write_;
  FieldValueStart start_;
  QVBoxLayout* layout_ = nullptr;
  bool shown_ = false;
  bool written_ = false;
  // The single-value controls as they opened.
  int startIndex_ = -1;
  QString startEdit_;
};

}  // namespace lexi
