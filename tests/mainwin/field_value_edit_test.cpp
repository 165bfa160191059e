// The field value dialog's rules: the kind of editing per field type, the
// value-label choices, the value "Ok" stores (missing values by type), and
// the guarded write, each written file read back by python3-dbfread.
#include "mainwin/FieldValueEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "mainwin/TextCaseWriter.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace field_value_edit_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// One record of every kind of field the dialog meets.
const std::vector<DbfFieldSpec> kFields = {
    {"NAME", 'C', 8, 0},  {"AGE", 'N', 3, 0},  {"COUNT", 'N', 5, 0}, {"SHARE", 'N', 7, 2},
    {"PRICE", 'F', 8, 2}, {"SCORE", 'I', 4, 0}, {"RATE", 'B', 8, 0}, {"OK", 'L', 1, 0},
    {"BORN", 'D', 8, 0},  {"NOTE", 'M', 10, 0}, {"DOC", 'G', 10, 0}, {"CASH", 'Y', 8, 0}};

struct Table {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path path;

  // Builds PEOPLE.DBF from kFields with two records: pass 0 writes ANN aged 30 and pass 1 writes
  // BOB aged 31, with the other fields the same in both. Record 1, which the tests edit and read
  // back, is therefore ANN. DOC gets a memo only when a non-empty doc is passed, so a default
  // Table leaves DOC empty.
  explicit Table(const std::string& doc = "") {
    path = dirs.root() / "PEOPLE.DBF";
    auto t = DbfTable::Create(path, kFields);
    auto f = [&](const char* n) { return *t->FieldIndex(n); };
    for (int i = 0; i < 2; ++i) {
      t->Append();
      t->SetString(f("NAME"), i ? "BOB" : "ANN");
      t->SetNumber(f("AGE"), 30 + i);
      t->SetNumber(f("COUNT"), 7);
      t->SetNumber(f("SHARE"), 1.25);
      t->SetNumber(f("PRICE"), 3.5);
      t->SetInteger(f("SCORE"), 12);
      t->SetNumber(f("RATE"), 0.5);
      t->SetLogical(f("OK"), false);
      t->SetString(f("BORN"), "19991231");
      t->SetMemo(f("NOTE"), "first note");
      t->SetNumber(f("CASH"), 2.5);
      if (!doc.empty()) t->SetMemo(f("DOC"), doc);
      t->Post();
    }
    // The creating handle is closed before the data module opens the same file as its first table.
    t->Close();
    dm.OpenTable1(path);
  }

  // Record 1 as python3-dbfread reads it.
  std::map<std::string, std::string> Record1() const { return test::DbfReadbackRecord(path, 1); }
};

// Gives the position of a field in kFields, or -1 for a name it lacks. The table is created from
// kFields, so this position is also the field's index in the open table.
int FieldAt(const char* name) {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].name == name) return static_cast<int>(i);
  return -1;
}

// Builds four variables. REGION has two labels. ANSWER labels the value 0 with an empty text. ONE
// has a single label. PLAIN has none.
VariableInfoList Labels() {
  VariableInfoList v;
  const std::pair<const char*, Texts> labels[] = {{"REGION", {"1 = 'North'", "2 = 'South'"}},
                                                  {"ANSWER", {"0 = ''", "1 = 'Yes'"}},
                                                  {"ONE", {"1 = 'Only'"}},
                                                  {"PLAIN", {}}};
  for (const auto& [name, lines] : labels) {
    VariableInfo info;
    info.Name = name;
    info.ValueLabels = lines;
    v.Append(info);
  }
  return v;
}

}  // namespace field_value_edit_test

using namespace field_value_edit_test;

// The field type alone picks the editor: C and M give plain text, G gives rich text, and the
// numeric, logical and date types give a single value.
TEST(FieldValueEdit, KindFollowsTheFieldTypeAndTheGridNamesTheField) {
  Table t;
  const std::pair<const char*, FieldValueKind> cases[] = {
      {"NAME", FieldValueKind::PlainText},    {"NOTE", FieldValueKind::PlainText},
      {"DOC", FieldValueKind::RichText},      {"AGE", FieldValueKind::SingleValue},
      {"SCORE", FieldValueKind::SingleValue}, {"RATE", FieldValueKind::SingleValue},
      {"OK", FieldValueKind::SingleValue},    {"BORN", FieldValueKind::SingleValue}};
  for (const auto& [name, kind] : cases)
    EXPECT_EQ(FieldValueKindOf(t.dm.Table1().FieldClass(FieldAt(name))), kind) << name;
  // FieldNameOfGridCell keeps what comes before the first colon, so "A:B:" gives "A". Text without
  // a colon passes whole.
  EXPECT_EQ(FieldNameOfGridCell("SCORE:"), "SCORE");
  EXPECT_EQ(FieldNameOfGridCell("A:B:"), "A");
  EXPECT_EQ(FieldNameOfGridCell("NAME"), "NAME");
}

TEST(FieldValueEdit, LabelledVariablesOfferTheirLabelsAndAnEmptyEntry) {
  const VariableInfoList v = Labels();
  struct Case {
    const char* field;
    const char* grid;
    Texts items;
    bool list;
    int selected;
  };
  // The grid text is matched against the label texts, and Selected is its index in Items. A value
  // with no label, such as "3", is appended after the empty entry. ANSWER's empty label already is
  // the empty entry, so no second "" is added. Variables without labels, or not in the list, show
  // no list and select -1.
  const Case cases[] = {
      {"REGION", "South", {"North", "South", ""}, true, 1},
      {"REGION", "", {"North", "South", ""}, true, 2},
      // A value without a label keeps an entry of its own.
      {"REGION", "3", {"North", "South", "", "3"}, true, 3},
      {"ANSWER", "Yes", {"", "Yes"}, true, 1},  // an empty label is the empty entry
      {"ONE", "Only", {"Only", ""}, true, 0},
      {"PLAIN", "42", {""}, false, -1},
      {"UNKNOWN", "42", {""}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.grid);
    const FieldValueChoices choices = MakeFieldValueChoices(v, c.field, c.grid);
    EXPECT_EQ(choices.Items, c.items);
    EXPECT_EQ(choices.ShowList, c.list);
    EXPECT_EQ(choices.Selected, c.selected);
    EXPECT_EQ(choices.EditText, c.grid);
  }
  // The chosen label maps back to its value, so "South" gives "2" and ANSWER's empty label gives
  // "0". An unlabelled "3" passes unchanged. With no list, the edit text is returned as typed,
  // spaces included.
  EXPECT_EQ(ChosenFieldValue(v, "REGION", true, "South", "ignored"), "2");
  EXPECT_EQ(ChosenFieldValue(v, "REGION", true, "", "ignored"), "");
  EXPECT_EQ(ChosenFieldValue(v, "REGION", true, "3", "ignored"), "3");
  EXPECT_EQ(ChosenFieldValue(v, "ANSWER", true, "", "ignored"), "0");
  EXPECT_EQ(ChosenFieldValue(v, "PLAIN", false, "", " 7 "), " 7 ");
}

TEST(FieldValueEdit, OkStoresTheTextOrTheMissingValueTheFieldCanHold) {
  struct Case {
    const char* field;
    const char* text;
    const char* stored;  // dbfread's JSON of the field; nullptr: refused
    const char* error;   // part of the message of a refusal
  };
  // stored is the expected JSON form of the field for each case.
  const Case cases[] = {
      {"SCORE", "", "-214748364", nullptr},  // MissingInteger in an "I" field
      {"SCORE", "   ", "-214748364", nullptr},
      {"SCORE", "42", "42", nullptr},
      {"RATE", "", "-1.66e+308", nullptr},  // MissingValue in a "B" field
      {"RATE", "0.1", "0.1", nullptr},
      {"COUNT", "", "null", nullptr},  // N(5): blank, read as missing
      {"AGE", "", "null", nullptr},
      {"SHARE", "", "null", nullptr},
      {"PRICE", "", "null", nullptr},
      {"COUNT", "123", "123", nullptr},
      {"SHARE", "2.5", "2.5", nullptr},
      {"OK", "T", "true", nullptr},
      {"OK", "", "null", nullptr},
      {"BORN", "20240131", "\"2024-01-31\"", nullptr},
      {"NAME", "CAROL", "\"CAROL\"", nullptr},
      {"COUNT", "123456", nullptr, "does not fit"},
      {"SCORE", "4e9", nullptr, "does not fit"},
      {"SCORE", "many", nullptr, "not a number"},
      {"BORN", "2024", nullptr, "not a date"},
      {"OK", "perhaps", nullptr, "not a logical value"},
      // A currency field's blank reads as 0: no missing value to store.
      {"CASH", "", nullptr, "cannot be left empty"},
      {"CASH", "  ", nullptr, "cannot be left empty"},
      {"CASH", "3.25", "\"3.25\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
    // Each case uses a fresh table, so every write starts from the same two records, and a refusal
    // can be checked by comparing the whole record with before.
    Table t;
    const auto before = t.Record1();
    ASSERT_EQ(before.size(), kFields.size()) << before.begin()->second;
    const FieldValueKind kind = FieldValueKindOf(t.dm.Table1().FieldClass(FieldAt(c.field)));
    TextCaseWriter writer(t.dm, {});
    const std::optional<std::string> error = WriteFieldValue(writer, 1, c.field, kind, c.text);
    // Finish is expected to return false in every case, even after a refused write. A refusal
    // shows up only in WriteFieldValue's result.
    EXPECT_FALSE(writer.Finish());
    // A refused value must leave record 1 exactly as it was. The message must also name the field
    // and the reason.
    if (!c.stored) {
      ASSERT_TRUE(error);
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
      EXPECT_NE(error->find(c.field), std::string::npos) << *error;
      EXPECT_EQ(t.Record1(), before);
      continue;
    }
    ASSERT_FALSE(error) << *error;
    auto expected = before;
    expected[c.field] = c.stored;
    EXPECT_EQ(t.Record1(), expected);
  }
}

// NAME is C(8). "CHRISTOPHER" has 11 characters, so it is refused and ANN stays. On the same
// writer, NOTE keeps the CR LF and the non-ASCII byte as typed, and dbfread reads them back as the
// escapes in the expected string.
TEST(FieldValueEdit, TextFieldsAreWrittenAsTypedWithinTheirWidth) {
  Table t;
  TextCaseWriter writer(t.dm, {});
  EXPECT_FALSE(WriteFieldValue(writer, 1, "NOTE", FieldValueKind::PlainText, "line 1\r\nline \x96 2"));
  const std::optional<std::string> tooLong = WriteFieldValue(writer, 1, "NAME", FieldValueKind::PlainText, "CHRISTOPHER");
  ASSERT_TRUE(tooLong);
  EXPECT_NE(tooLong->find("holds at most 8"), std::string::npos) << *tooLong;
  EXPECT_FALSE(writer.Finish());
  auto r = t.Record1();
  EXPECT_EQ(r["NOTE"], "\"line 1\\r\\nline \\u2013 2\"");
  EXPECT_EQ(r["NAME"], "\"ANN\"");
}

// An empty G field opens as editable rich text with no text. An RTF text written to it is read
// back byte for byte.
TEST(FieldValueEdit, BlobFieldsOpenAsRtfAndOtherBytesAreNeverRewritten) {
  {
    Table empty;
    empty.dm.Table1().Go(1);
    const FieldValueStart s = ReadFieldValueStart(empty.dm.Table1(), FieldAt("DOC"));
    EXPECT_EQ(s.Kind, FieldValueKind::RichText);
    EXPECT_FALSE(s.ReadOnly);
    EXPECT_EQ(s.Text, "");
    TextCaseWriter writer(empty.dm, {});
    EXPECT_FALSE(WriteFieldValue(writer, 1, "DOC", FieldValueKind::RichText, "{\\rtf1\\ansi Hi\\par}"));
    EXPECT_FALSE(writer.Finish());
    empty.dm.Table1().Go(1);
    EXPECT_EQ(empty.dm.Table1().GetString(FieldAt("DOC")), "{\\rtf1\\ansi Hi\\par}");
  }
  // A DOC holding bytes that are not RTF opens read-only with those bytes as its text. A rewrite
  // is refused.
  const std::string picture("GIF89a\x01\x00\x01\x00\x00\xff", 12);
  Table t(picture);
  t.dm.Table1().Go(1);
  const FieldValueStart s = ReadFieldValueStart(t.dm.Table1(), FieldAt("DOC"));
  EXPECT_TRUE(s.ReadOnly);
  EXPECT_EQ(s.Text, picture);
  // The table and its .FPT memo file are read together, so the check covers the memo bytes as well
  // as the record.
  const std::string before = test::ReadBytes(t.path) + test::ReadBytes(fs::path(t.path).replace_extension(".FPT"));
  TextCaseWriter writer(t.dm, {});
  const std::optional<std::string> refused =
      WriteFieldValue(writer, 1, "DOC", FieldValueKind::RichText, "{\\rtf1 replaced}");
  EXPECT_FALSE(writer.Finish());
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("not rewritten"), std::string::npos) << *refused;
  EXPECT_EQ(test::ReadBytes(t.path) + test::ReadBytes(fs::path(t.path).replace_extension(".FPT")), before);
  // A plain or character field starts with its text as stored.
  const FieldValueStart note = ReadFieldValueStart(t.dm.Table1(), FieldAt("NOTE"));
  EXPECT_EQ(note.Kind, FieldValueKind::PlainText);
  EXPECT_EQ(note.Text, "first note");
  EXPECT_EQ(note.Name, "NOTE");
}

// When the writer is given the index file, any field the index reads is refused with the index's
// name in the message. COUNT, which the index does not read, is still written, and only COUNT
// changes in the record.
TEST(FieldValueEdit, TheDataFileGuardsRefuseIndexedAndStructuralIndexFields) {
  {
    // The index reads UPPER(NAME) for "(AGE > 30) AND !DELETED()".
    Table t;
    const fs::path idx = t.dirs.root() / "PEOPLE.IDX";
    fs::copy_file(test::Fixture("idx/noncompact_for.idx"), idx);
    const auto before = t.Record1();
    ASSERT_EQ(before.size(), kFields.size()) << before.begin()->second;
    TextCaseWriter writer(t.dm, idx);
    for (const char* field : {"AGE", "NAME"}) {
      const FieldValueKind kind = FieldValueKindOf(t.dm.Table1().FieldClass(FieldAt(field)));
      const std::optional<std::string> refused = WriteFieldValue(writer, 1, field, kind, "40");
      ASSERT_TRUE(refused) << field;
      EXPECT_NE(refused->find("the index PEOPLE.IDX reads it"), std::string::npos) << *refused;
    }
    EXPECT_FALSE(WriteFieldValue(writer, 1, "COUNT", FieldValueKind::SingleValue, "9"));
    EXPECT_FALSE(writer.Finish());
    auto expected = before;
    expected["COUNT"] = "9";
    EXPECT_EQ(t.Record1(), expected);
  }
  Table t;
  // The tables are closed before the file is patched. Reopening then loads the patched header.
  t.dm.CloseTables();
  std::string bytes = test::ReadBytes(t.path);
  // Only the header byte at offset 28 is changed, and the file is rewritten in one atomic step.
  // The asserts below show its effect: COUNT is refused with the structural-index message while
  // the memo field NOTE is still written, so COUNT keeps 7.
  bytes[28] = 0x01;
  WriteFileBytesAtomic(t.path, bytes);
  t.dm.OpenTable1(t.path);
  TextCaseWriter writer(t.dm, {});
  const std::optional<std::string> refused = WriteFieldValue(writer, 1, "COUNT", FieldValueKind::SingleValue, "9");
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("structural index (.CDX)"), std::string::npos) << *refused;
  EXPECT_FALSE(WriteFieldValue(writer, 1, "NOTE", FieldValueKind::PlainText, "kept in the memo"));
  EXPECT_FALSE(writer.Finish());
  auto r = t.Record1();
  EXPECT_EQ(r["COUNT"], "7");
  EXPECT_EQ(r["NOTE"], "\"kept in the memo\"");
}

}  // namespace lexi
