// The text editor's side grid opens the field value dialog on a field of
// the current case; what it writes is shown at once in the grid and, for
// the text variable shown, in the memo.
#include "engine/UiHelpers.h"
#include "mainwin/FieldValueEdit.h"
#include "mainwin/MainSession.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/ui/DataEditDialog.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/Cp1252.h"

namespace lexi {

void TFieldEditor::EditFieldValue(int row) {
  const QTableWidgetItem* nameCell = DataGrid->item(row, 0);
  const QTableWidgetItem* valueCell = DataGrid->item(row, 1);
  if (!nameCell || s_.DM.Table1Cursor().Eof()) return;
  // The memo's own edit is posted first, so the dialog starts from what is
  // stored and its write cannot be overwritten by the memo.
  if (!PostCase()) return;
  const int field = s_.DM.FieldIndex(FieldNameOfGridCell(FromQString(nameCell->text())));
  if (field < 0) return;
  const uint32_t recno = s_.DM.Table1Cursor().RecNo();
  FieldValueStart start;
  try {
    DbfTable& t = s_.DM.Table1();
    t.Go(recno);
    start = ReadFieldValueStart(t, field);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return;
  }
  const std::string gridText = valueCell ? FromQString(valueCell->text()) : std::string();
  const FieldValueChoices choices = MakeFieldValueChoices(s_.Variables, start.Name, gridText);
  TextCaseWriter writer(s_.DM, s_.IndexFileName);
  bool written = false;
  TDataEdit dialog(start, choices, s_.Variables, s_.Ui, [&](const std::string& value) {
    std::optional<std::string> error = WriteFieldValue(writer, recno, start.Name, start.Kind, value);
    written = written || !error;
    return error;
  }, this);
  dialog.exec();
  // The value is stored once posted: a data file that cannot be opened
  // again for reading is worth a warning, but what was written is shown
  // and counted as written.
  if (const std::optional<std::string> reopen = writer.Finish()) s_.Ui.ShowWarning(*reopen);
  if (!written) return;
  postedAny_ = true;
  if (CountReadsField(s_.Command, s_.Options.WeightVariable, start.Name)) SetRecountNeeded(s_.State);
  // The highlight copy follows the text variable shown.
  if (cp1252::ToUpper(start.Name) == cp1252::ToUpper(field_)) LoadCaseText();
  ShowCase();
}

}  // namespace lexi
