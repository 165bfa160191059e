/*
 * Turns a field of the positioned record into what the value dialog opens with, and turns the
 * dialog's result back into a stored value. ReadFieldValueStart picks the edit kind from the field
 * class and marks non-RTF blobs read-only. MakeFieldValueChoices and ChosenFieldValue map between
 * the grid's value text and the label list. WriteFieldValue sends each kind through the
 * TextCaseWriter: rich text is checked again inside the write, and single values go through
 * SetFieldValueText. CountReadsField tells the caller whether the written field is one the word
 * count reads.
 */
#include "mainwin/FieldValueEdit.h"

#include <algorithm>

#include "engine/DataFileWrite.h"
#include "engine/HostVariables.h"
#include "mainwin/TextCaseWriter.h"
#include "platform/Cp1252.h"
#include "platform/RtfReader.h"

namespace lexi {

FieldValueKind FieldValueKindOf(DbfFieldClass fieldClass) {
  switch (fieldClass) {
    case DbfFieldClass::String:
    case DbfFieldClass::Memo: return FieldValueKind::PlainText;
    case DbfFieldClass::Blob: return FieldValueKind::RichText;
    // Every class not listed above gets SingleValue, so a new DbfFieldClass member is edited as
    // one value unless it is added here.
    default: return FieldValueKind::SingleValue;
  }
}

std::string FieldNameOfGridCell(std::string_view cell) {
  // With no colon, find returns npos and substr(0, npos) yields the whole cell; "AGE: 34" gives
  // "AGE".
  const size_t colon = cell.find(':');
  return std::string(cell.substr(0, colon));
}

FieldValueChoices MakeFieldValueChoices(const VariableInfoList& variables, std::string_view field,
                                        const std::string& gridText) {
  FieldValueChoices c;
  variables.GetValueLabels(field, c.Items, true);
  // The empty entry is added only when no label is already empty, so the list never holds two and
  // always offers a way to clear the value.
  if (std::find(c.Items.begin(), c.Items.end(), std::string()) == c.Items.end()) c.Items.emplace_back();
  // With no labels, Items is just the empty entry (size 1), and the dialog shows the plain edit
  // box instead.
  c.ShowList = c.Items.size() > 1;
  c.EditText = gridText;
  // Picks the first entry equal to the grid text; an empty grid text selects the empty entry.
  const auto at = std::find(c.Items.begin(), c.Items.end(), gridText);
  if (at != c.Items.end()) {
    c.Selected = static_cast<int>(at - c.Items.begin());
  } else if (c.ShowList) {
    // A value without a label: without an entry of its own the list would
    // show nothing, and "Ok" would store the empty entry over the value.
    c.Items.push_back(gridText);
    // The appended value is the last entry: labels "Yes" and "No" plus the empty entry put it at
    // index 3.
    c.Selected = static_cast<int>(c.Items.size()) - 1;
  }
  // When the list is hidden and the text matches no entry, Selected stays -1 and only EditText
  // carries the value.
  return c;
}

std::string ChosenFieldValue(const VariableInfoList& variables, std::string_view field, bool listShown,
                             const std::string& listText, const std::string& editText) {
  // A chosen label is turned back into its stored value by ValueOfLabel; typed text is passed on
  // unchanged.
  return listShown ? variables.ValueOfLabel(listText, field) : editText;
}

void SetFieldValueText(DbfTable& table, int field, std::string_view text) {
  // An empty text and a text of spaces only both count as blank, because find_first_not_of returns
  // npos for both.
  const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
  const DbfField& f = table.Field(field);
  // A currency field's blank is eight zero bytes, which read as 0: without
  // a null flag it has no way to say "missing", and storing 0 would pass a
  // value off as an emptied one.
  if (blank && f.type == 'Y' && f.nullBit < 0)
    throw DbfError("the currency field cannot be left empty: it has no null flag and its blank reads as 0");
  if (blank)
    SetFieldMissing(table, field);
  else
    table.SetString(field, text);
}

FieldValueStart ReadFieldValueStart(const DbfTable& table, int field) {
  FieldValueStart s;
  s.Name = table.Field(field).name;
  s.Kind = FieldValueKindOf(table.FieldClass(field));
  s.Text = table.GetString(field);
  // Only a non-empty blob that fails LooksLikeRtf is read-only; an empty blob stays editable so
  // that RTF can be written into it.
  s.ReadOnly = s.Kind == FieldValueKind::RichText && !s.Text.empty() && !LooksLikeRtf(s.Text);
  return s;
}

std::optional<std::string> WriteFieldValue(TextCaseWriter& writer, uint32_t recno, std::string_view field,
                                           FieldValueKind kind, const std::string& value) {
  switch (kind) {
    case FieldValueKind::PlainText: return writer.Write(recno, field, value);
    case FieldValueKind::RichText:
      // The RTF check runs inside Apply on the bytes stored at write time, not on what the dialog
      // read when it opened.
      return writer.Apply(recno, field, [&](DbfTable& t, int f) {
        // Bytes that are not RTF (a picture, other data) are never replaced.
        const std::string stored = t.GetString(f);
        if (!stored.empty() && !LooksLikeRtf(stored))
          throw DbfError("the field does not hold a rich-text (RTF) document and is not rewritten");
        t.SetMemo(f, value);
      });
    case FieldValueKind::SingleValue:
      return writer.Apply(recno, field, [&](DbfTable& t, int f) { SetFieldValueText(t, f, value); });
  }
  return std::nullopt;
}

bool CountReadsField(const HostCommandLine& command, std::string_view weightVariable, std::string_view field) {
  // Both names are upper-cased with cp1252 rules, so "Age" matches "AGE"; the field is upper-cased
  // once, outside the lambda.
  const std::string up = cp1252::ToUpper(field);
  const auto same = [&](std::string_view name) { return cp1252::ToUpper(name) == up; };
  // An empty weightVariable is never compared, so an empty field name cannot match it.
  return std::any_of(command.TextVariables.begin(), command.TextVariables.end(), same) ||
         std::any_of(command.CrossVariables.begin(), command.CrossVariables.end(), same) ||
         (!weightVariable.empty() && same(weightVariable));
}

}  // namespace lexi
