#pragma once
// The field value dialog's rules without the window: how a field of the
// current case is edited (as plain text, as rich text, or as one value with
// its value labels), which value is stored when the user presses "Ok", and
// the write itself through the text editor's guarded writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DbfTable.h"

namespace lexi {

class TextCaseWriter;
class VariableInfoList;
struct HostCommandLine;

// How the dialog edits a field: character and memo fields as plain
// ("ANSI") text, rich-text (blob) fields as RTF, every other field as one
// value.
enum class FieldValueKind { PlainText, RichText, SingleValue };
FieldValueKind FieldValueKindOf(DbfFieldClass fieldClass);

// The field name of a side-grid row: its first cell up to the ":".
std::string FieldNameOfGridCell(std::string_view cell);

// What the single-value controls show.
struct FieldValueChoices {
  // `EditList`'s entries: the variable's labels and an empty entry when
  // none is empty.
  std::vector<std::string> Items;
  // `EditList` is shown when it holds more than one entry, `Edit1` else.
  bool ShowList = false;
  // The entry equal to the grid's value text. A value without a label gets
  // an entry of its own, so that "Ok" without a choice keeps it.
  int Selected = -1;
  // `Edit1`'s text: the grid's value text.
  std::string EditText;
};
FieldValueChoices MakeFieldValueChoices(const VariableInfoList& variables, std::string_view field,
                                        const std::string& gridText);

// The text "Ok" stores for a single value: the chosen entry through
// `ValueOfLabel` when the list is shown, else `Edit1`'s text.
std::string ChosenFieldValue(const VariableInfoList& variables, std::string_view field, bool listShown,
                             const std::string& listText, const std::string& editText);

// Sets a single-value field of table's positioned record (write mode) from
// the text the dialog took. An empty text (spaces only) stores the missing
// value the field can hold: `MissingInteger` in an "I" field, `MissingValue`
// in an 8-byte "B" field, a blank in every other field (which reads as
// missing in N, F and the other types). A currency ("Y") field without a
// null flag refuses an empty text (DbfError): its blank reads as 0, not as
// missing. Any other text is parsed by the
// field as it is typed. A text the field cannot take throws DbfError with
// the data layer's reason and leaves the field as it was.
void SetFieldValueText(DbfTable& table, int field, std::string_view text);

// What the dialog opens with for a field of the positioned record.
struct FieldValueStart {
  std::string Name;                 // as the data file spells it
  FieldValueKind Kind = FieldValueKind::SingleValue;
  std::string Text;                 // the field's bytes as stored (text or RTF)
  // A blob field whose bytes are not RTF (plain text, a picture, other
  // data): shown as text, read-only, never written.
  bool ReadOnly = false;
};
// Throws DbfError when the field cannot be read.
FieldValueStart ReadFieldValueStart(const DbfTable& table, int field);

// Writes what the dialog took into field of record recno through writer
// (its guards first): plain text (CR LF line ends) into a character or memo
// field, the RTF bytes into a blob field that is empty or holds RTF (other
// bytes are never replaced), a single value as
// SetFieldValueText stores it. Returns the message of a refused or failed
// write (the record is then as it was), or nothing when written.
std::optional<std::string> WriteFieldValue(TextCaseWriter& writer, uint32_t recno, std::string_view field,
                                           FieldValueKind kind, const std::string& value);

// Whether the word count reads the field (a text, cross-tabulation or
// weighting variable, letter case ignored), so that writing it makes the
// counts stale.
bool CountReadsField(const HostCommandLine& command, std::string_view weightVariable, std::string_view field);

}  // namespace lexi
