// The field value dialog ("Data Editing") opened from the text editor's side
// grid, offscreen, on a data file made for the test; what it writes is read
// back by python3-dbfread.
#include "mainwin/ui/DataEditDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/HostVariables.h"
#include "mainwin/ui/QtText.h"
#include "analysis/ui/RichTextBars.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "platform/RtfReader.h"
#include "mainwin/ui/TextEditor.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace data_edit_dialog_test {

namespace fs = std::filesystem;
using Fields = std::map<std::string, std::string>;

// Bytes of a picture, not RTF.
const std::string kPicture("GIF89a\x01\x00\x01\x00\x80\xff", 12);
// A rich-text document with a coded segment (a bookmark).
const std::string kRich =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello {\\*\\bkmkstart C1}coded{\\*\\bkmkend C1} world.\\par}";

// Launch builds a fresh data folder for one test. It holds a ten-field SURVEY.DBF with three
// records, a value-label file for REGION, a one-category dictionary and an options file that turns
// categorizing on. The members are built in declaration order, so ui exists before dm, which is
// given it.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;

  Launch() {
    data = dirs.root() / "data/SURVEY.DBF";
    fs::create_directories(data.parent_path());
    // Field indices follow this order, from TEXT at 0 to EMPTY at 9, and the Set calls below
    // address them by index. EMPTY (9) is never set, so its blob stays empty in every record.
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0},
                                     {"NOTE", 'M', 10, 0},
                                     {"REGION", 'N', 1, 0},
                                     {"SCORE", 'I', 4, 0},
                                     {"COUNT", 'N', 5, 0},
                                     {"RATE", 'B', 8, 0},
                                     {"NAME", 'C', 8, 0},
                                     {"DOC", 'G', 10, 0},
                                     {"RICH", 'G', 10, 0},
                                     {"EMPTY", 'G', 10, 0}});
    // REGION gets 1 + i % 2, so records 1 and 3 hold 1 (North) and record 2 holds 2 (South). Only
    // record 1's TEXT differs from the others.
    for (int i = 0; i < 3; ++i) {
      t->Append();
      t->SetMemo(0, i == 0 ? "A car in Paris." : "Boats sail.");
      t->SetMemo(1, "note " + std::to_string(i + 1));
      t->SetNumber(2, 1 + i % 2);
      t->SetInteger(3, 12);
      t->SetNumber(4, 7);
      t->SetNumber(5, 2.5);
      t->SetString(6, "ANN");
      t->SetMemo(7, kPicture);
      t->SetMemo(8, kRich);
      // Post commits each appended record, and Close comes before the main window opens the same
      // file.
      t->Post();
    }
    t->Close();
    dirs.Write("data/SURVEY.VLB", "REGION\t2\r\n1 = 'North'\r\n2 = 'South'\r\n");
    // The options file names the dictionary by the full path that Write returned, so it must be
    // written after the dictionary.
    const fs::path dict = dirs.Write("data/SURVEY.CAT", "VEHICLES\r\n\tCAR (1)\r\n");
    dirs.Write("data/SURVEY.OPT", "[Lexitune]\r\nCategorize=1\r\nCategory List=" + dict.string() +
                                      "\r\n");
  }

  // REGION is the last start argument, and later tests expect RecountNeeded when it changes.
  // Passing "RICH" instead of the default makes the rich-text field the text variable.
  std::unique_ptr<TForm1> Start(const std::string& textVariable = "TEXT") {
    auto form = test::StartMainWindow({data.string(), textVariable, "/", "REGION"}, dirs.folders, ui, dm);
    form->Notebook->setCurrentIndex(kFrequenciesPage);
    return form;
  }
  // Values come back as dbfread shows them: strings quoted, as in "\"note 1\"", blobs as quoted
  // hex, missing numbers as "null".
  Fields Record1() const { return test::DbfReadbackRecord(data, 1); }
};

// Runs inspect inside the modal field editor that EditBtn opens, with ShowRecord checked first. It
// closes the editor if inspect left it open, so OnModal can return.
void Edit(TForm1& form, const std::function<void(TFieldEditor&)>& inspect) {
  const bool shown = test::OnModal<TFieldEditor>([&] { form.EditBtn->click(); }, [&](TFieldEditor& e) {
    e.ShowRecord->setChecked(true);
    inspect(e);
    if (e.isVisible()) e.close();
  });
  EXPECT_TRUE(shown);
}

// Skips the opening quote at index 0 and reads two hex digits per byte while a closing character
// remains. For "\"4142\"" (size 6) it reads "41" at i=1 and "42" at i=3, then stops at i=5 since 7
// < 6 fails, giving "AB".
std::string FromHex(const std::string& quotedHex) {
  std::string bytes;
  for (size_t i = 1; i + 2 < quotedHex.size(); i += 2) bytes += static_cast<char>(std::stoi(quotedHex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Replaces the memo's text as the user does (setPlainText would count as
// loading, not as an edit).
void Retype(QPlainTextEdit& memo, const QString& text) {
  // Selecting everything first makes the insert replace the text rather than add to it.
  memo.selectAll();
  memo.insertPlainText(text);
}

// Column 0 labels each field as its name plus a colon, such as "NOTE:". A missing field records a
// failure naming it and yields -1.
int RowOf(const TFieldEditor& e, const std::string& field) {
  for (int r = 0; r < e.DataGrid->rowCount(); ++r)
    if (FromQString(e.DataGrid->item(r, 0)->text()) == field + ":") return r;
  ADD_FAILURE() << field;
  return -1;
}

// Column 1 holds the value text shown for the current record.
std::string Cell(const TFieldEditor& e, const std::string& field) {
  return FromQString(e.DataGrid->item(RowOf(e, field), 1)->text());
}

// Double-clicks the field's row; inspect sees the dialog and closes it.
void EditField(TFieldEditor& e, const std::string& field, const std::function<void(TDataEdit&)>& inspect) {
  // Lets pending layout run so visualRect below reads the grid's current geometry.
  QCoreApplication::processEvents();
  const int row = RowOf(e, field);
  // The value column's cell, in viewport coordinates, whose centre every mouse event below uses.
  const QRect cell = e.DataGrid->visualRect(e.DataGrid->model()->index(row, 1));
  const bool shown = test::OnModal<TDataEdit>(
      [&] {
        // A double-click as the item view sees it: the press that sets its
        // pressed cell, then the double-click.
        QTest::mouseClick(e.DataGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mousePress(e.DataGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(e.DataGrid->viewport(), Qt::LeftButton, {}, cell.center());
      },
      [&](TDataEdit& d) {
        inspect(d);
        // Rejecting a dialog that inspect left open ends the modal loop without a write.
        if (d.isVisible()) d.reject();
      });
  EXPECT_TRUE(shown) << field;
}

}  // namespace data_edit_dialog_test

using namespace data_edit_dialog_test;

// Emptying a number writes the missing value of its own field type: integer SCORE, numeric COUNT
// and double RATE each read back differently. Record 2 and the NOTE memo must stay as built.
TEST(DataEditDialog, EmptiedNumbersStoreTheMissingValueTheirFieldHolds) {
  struct Case {
    const char* field;
    const char* shown;   // Edit1's text on opening
    const char* stored;  // dbfread's value after "Ok" with an empty Edit1
  };
  // The stored texts are dbfread's readings of record 1 after the empty Ok.
  const Case cases[] = {{"SCORE", "12", "-214748364"}, {"COUNT", "7", "null"}, {"RATE", "2.5", "-1.66e+308"}};
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      EditField(e, c.field, [&](TDataEdit& d) {
        EXPECT_EQ(d.windowTitle(), "Data Editing");
        EXPECT_EQ(d.Label1->text(), ToQString(std::string(c.field) + ":"));
        EXPECT_TRUE(d.Label1->font().bold());
        EXPECT_TRUE(d.Edit1->isVisible());
        EXPECT_FALSE(d.EditList->isVisible());
        EXPECT_FALSE(d.dbMemoPanel->isVisible());
        EXPECT_EQ(d.Edit1->text(), c.shown);
        EXPECT_EQ(d.OkBtn->text(), "Ok");
        EXPECT_EQ(d.CancelBtn->text(), "Cancel");
        // One screenshot is enough, so only the SCORE pass saves it.
        if (std::string(c.field) == "SCORE") test::SaveShot(d, "data_edit_value.png");
        d.Edit1->clear();
        d.OkBtn->click();
        EXPECT_FALSE(d.isVisible());
      });
      // The grid shows the emptied value as a blank cell whatever was stored.
      EXPECT_EQ(Cell(e, c.field), "");
    }
  });
  const Fields r = l.Record1();
  for (const Case& c : cases) EXPECT_EQ(r.at(c.field), c.stored) << c.field;
  EXPECT_EQ(r.at("NOTE"), "\"note 1\"");
  // Record 2 still holds 12, so the write touched only the record being shown.
  EXPECT_EQ(test::DbfReadbackRecord(l.data, 2).at("SCORE"), "12");
}

// REGION has value labels, so the dialog offers them in EditList with a trailing empty entry. The
// editor's title follows the label of the current value.
TEST(DataEditDialog, ALabelledVariableOffersItsLabelsAndStoresTheChosenValue) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    EXPECT_EQ(e.windowTitle(), "  REGION: North  ");
    EditField(e, "REGION", [&](TDataEdit& d) {
      EXPECT_TRUE(d.EditList->isVisible());
      EXPECT_FALSE(d.Edit1->isVisible());
      QStringList items;
      for (int i = 0; i < d.EditList->count(); ++i) items << d.EditList->itemText(i);
      // Labels keep the file's order, and the empty entry comes last.
      EXPECT_EQ(items, (QStringList{"North", "South", ""}));
      EXPECT_EQ(d.EditList->currentText(), "North");
      EXPECT_EQ(d.EditList->maxVisibleItems(), 30);
      // Index 1 is "South", whose value 2 is what record 1 must hold afterwards.
      d.EditList->setCurrentIndex(1);
      test::SaveShot(d, "data_edit_labels.png");
      d.OkBtn->click();
    });
    EXPECT_EQ(Cell(e, "REGION"), "South");
    EXPECT_EQ(e.windowTitle(), "  REGION: South  ");
    // The empty entry stores a blank.
    e.Navigate(2);
    EditField(e, "REGION", [&](TDataEdit& d) {
      EXPECT_EQ(d.EditList->currentText(), "South");
      d.EditList->setCurrentIndex(2);
      d.OkBtn->click();
    });
    EXPECT_EQ(Cell(e, "REGION"), "");
  });
  EXPECT_EQ(l.Record1().at("REGION"), "2");
  // The empty entry leaves record 2's REGION blank, which dbfread reads as null.
  EXPECT_EQ(test::DbfReadbackRecord(l.data, 2).at("REGION"), "null");
  EXPECT_TRUE(form->Session().State.RecountNeeded);  // a cross-tabulation variable changed
}

// NOTE opens in the plain memo panel, with no rich editor. Its new text reaches the grid as
// Windows-1252 with CRLF line ends. Editing the text variable also refreshes the editor's Fmemo.
TEST(DataEditDialog, MemoFieldsAreEditedThroughTheMemoAndTheTextShownFollows) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    EditField(e, "NOTE", [&](TDataEdit& d) {
      EXPECT_TRUE(d.dbMemoPanel->isVisible());
      EXPECT_TRUE(d.dbMemo->isVisible());
      EXPECT_FALSE(d.Edit1->isVisible());
      EXPECT_FALSE(d.EditList->isVisible());
      EXPECT_FALSE(d.dbRichMemo);
      EXPECT_EQ(d.dbMemo->toPlainText(), "note 1");
      Retype(*d.dbMemo, QString::fromUtf8("first line\nsecond \u2013 line\u00a0end"));
      test::SaveShot(d, "data_edit_memo.png");
      d.OkBtn->click();
    });
    // The en dash becomes byte 0x96 and the no-break space 0xA0. The literal is split so that
    // "\xa0e" is not read as one longer hex escape.
    EXPECT_EQ(Cell(e, "NOTE"), "first line\r\nsecond \x96 line\xa0" "end");
    // The text variable shown: the memo shows what was written.
    EditField(e, "TEXT", [&](TDataEdit& d) {
      EXPECT_EQ(d.dbMemo->toPlainText(), "A car in Paris.");
      Retype(*d.dbMemo, "A boat in Rome.");
      d.OkBtn->click();
    });
    // TEXT is the text variable given to Start, so Fmemo shows the stored memo.
    EXPECT_EQ(e.Fmemo->toPlainText(), "A boat in Rome.");
  });
  const Fields r = l.Record1();
  // dbfread decodes the memo, giving back the typed characters and the stored CRLF.
  EXPECT_EQ(r.at("NOTE"), "\"first line\\r\\nsecond \\u2013 line\\u00a0end\"");
  EXPECT_EQ(r.at("TEXT"), "\"A boat in Rome.\"");
  EXPECT_TRUE(form->Session().State.RecountNeeded);
}

// A memo field holds cp1252 text: a typed character it cannot hold is
// named and refused, never written as "?"; the dialog keeps what was typed.
TEST(DataEditDialog, AMemoCharacterOutsideCp1252IsRefusedAndNothingIsWritten) {
  // U+00A0 in the typed text exists in Windows-1252, so only U+2248 is named in the message.
  Launch l;
  auto form = l.Start();
  const QString typed = QString::fromUtf8("note \u2248 1\u00a0");
  Edit(*form, [&](TFieldEditor& e) {
    EditField(e, "NOTE", [&](TDataEdit& d) {
      Retype(*d.dbMemo, typed);
      d.OkBtn->click();
      EXPECT_TRUE(d.isVisible());
      EXPECT_FALSE(d.Written());
      // TypedText reads the memo's document, so the check covers exactly what stays in the editor.
      EXPECT_EQ(TypedText(*d.dbMemo->document()), typed);
      d.CancelBtn->click();
    });
    EXPECT_EQ(Cell(e, "NOTE"), "note 1");
  });
  EXPECT_TRUE(l.ui.Saw("Windows-1252 text, which has no U+2248. Nothing was written.")) << l.ui.shown.size();
  EXPECT_EQ(l.Record1().at("NOTE"), "\"note 1\"");
}

// "123456789" has nine characters, more than numeric COUNT (width 5) or character NAME (width 8)
// can take. Each refusal keeps the dialog open with the typed text, and the file bytes stay as
// they were.
TEST(DataEditDialog, AValueTheFieldCannotTakeKeepsTheDialogOpenWithWhatWasTyped) {
  Launch l;
  auto form = l.Start();
  const std::string before = test::ReadBytes(l.data);
  Edit(*form, [&](TFieldEditor& e) {
    for (const char* field : {"COUNT", "NAME"}) {
      EditField(e, field, [&](TDataEdit& d) {
        const QString typed = "123456789";
        // Whichever input the field's dialog shows gets the text, so the loop does not depend on
        // how NAME is edited.
        if (d.Edit1->isVisible())
          d.Edit1->setText(typed);
        else
          Retype(*d.dbMemo, typed);
        d.OkBtn->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Written());
        EXPECT_EQ(d.Edit1->isVisible() ? d.Edit1->text() : d.dbMemo->toPlainText(), typed);
        d.CancelBtn->click();
        EXPECT_FALSE(d.isVisible());
      });
    }
    EXPECT_EQ(Cell(e, "COUNT"), "7");
  });
  // One message per refused field, in loop order: COUNT's first, NAME's second.
  ASSERT_EQ(l.ui.shown.size(), 2u);
  EXPECT_NE(l.ui.shown[0].find("error: The variable COUNT of record #1"), std::string::npos) << l.ui.shown[0];
  EXPECT_NE(l.ui.shown[0].find("does not fit"), std::string::npos) << l.ui.shown[0];
  EXPECT_NE(l.ui.shown[1].find("holds at most 8"), std::string::npos) << l.ui.shown[1];
  EXPECT_EQ(test::ReadBytes(l.data), before);
  // Nothing was stored, so no recount is asked for even though REGION was not involved.
  EXPECT_FALSE(form->Session().State.RecountNeeded);
}

// F2 on the current value cell opens the same dialog as a double-click. DOC holds picture bytes,
// so the rich editor flags NotRtf, turns read-only and shows its message. Ok then closes without
// writing.
TEST(DataEditDialog, F2OpensTheRowAndABlobThatIsNotRtfIsShownReadOnly) {
  Launch l;
  auto form = l.Start();
  // Blob contents live in the .FPT file beside the table, so both files are compared.
  const fs::path memo = fs::path(l.data).replace_extension(".FPT");
  const std::string before = test::ReadBytes(l.data) + test::ReadBytes(memo);
  Edit(*form, [&](TFieldEditor& e) {
    e.DataGrid->setCurrentCell(RowOf(e, "DOC"), 1);
    const bool shown = test::OnModal<TDataEdit>([&] { QTest::keyClick(e.DataGrid, Qt::Key_F2); }, [&](TDataEdit& d) {
      EXPECT_EQ(d.Label1->text(), "DOC:");
      ASSERT_TRUE(d.dbRichMemo);
      EXPECT_TRUE(d.dbRichMemo->NotRtf());
      EXPECT_TRUE(d.dbRichMemo->Editor->isReadOnly());
      EXPECT_TRUE(d.dbRichMemo->Message->isVisible());
      EXPECT_TRUE(d.dbRichMemo->Editor->toPlainText().startsWith("GIF89a"));
      test::SaveShot(d, "data_edit_not_rtf.png");
      d.OkBtn->click();
      EXPECT_FALSE(d.isVisible());
      EXPECT_FALSE(d.Written());
    });
    EXPECT_TRUE(shown);
  });
  EXPECT_EQ(test::ReadBytes(l.data) + test::ReadBytes(memo), before);
}

// With RICH as the text variable, FMemo2 shows its text. Typing "!" after "world" must change the
// stored RTF only by that one character, keeping the font table and the bookmark around "coded".
TEST(DataEditDialog, ARichTextFieldIsPatchedInPlaceAndTheHighlightCopyFollows) {
  Launch l;
  auto form = l.Start("RICH");
  Edit(*form, [&](TFieldEditor& e) {
    EXPECT_TRUE(e.FMemo2->toPlainText().startsWith("Hello coded world."));
    EditField(e, "RICH", [&](TDataEdit& d) {
      ASSERT_TRUE(d.dbRichMemo);
      EXPECT_FALSE(d.dbMemo);
      EXPECT_FALSE(d.dbRichMemo->NotRtf());
      EXPECT_TRUE(d.dbRichMemo->Ruler->isVisible());
      EXPECT_TRUE(d.dbRichMemo->FontBar->isVisible());
      EXPECT_TRUE(d.dbRichMemo->StyleBar->isVisible());
      QTextEdit* editor = d.dbRichMemo->Editor;
      QTextCursor c = editor->textCursor();
      // indexOf finds "world" in the plain text, and adding 5 puts the cursor just after it.
      c.setPosition(static_cast<int>(editor->toPlainText().indexOf("world") + 5));
      editor->setTextCursor(c);
      QTest::keyClicks(editor, "!");
      test::SaveShot(d, "data_edit_rich.png");
      d.OkBtn->click();
      EXPECT_TRUE(d.Written());
    });
    // The highlight copy of the text variable shows what was stored.
    EXPECT_TRUE(e.FMemo2->toPlainText().startsWith("Hello coded world!."));
  });
  std::string expected = kRich;
  // The first "world" in kRich's source is in the body, so the expected bytes are kRich with "!"
  // inserted there.
  expected.insert(expected.find("world") + 5, "!");
  const std::string stored = FromHex(l.Record1().at("RICH"));
  EXPECT_EQ(stored, expected);
  const RtfText read = ReadRtf(stored);
  ASSERT_EQ(read.bookmarks.size(), 1u);
  EXPECT_EQ(read.text.substr(read.bookmarks[0].start, read.bookmarks[0].length), "coded");
  // Record 2's RICH is byte-for-byte kRich, so only record 1 was patched.
  EXPECT_EQ(FromHex(test::DbfReadbackRecord(l.data, 2).at("RICH")), kRich);
}

// Single-value dialogs and text-field dialogs each reopen at the size the last dialog of their
// kind was given.
TEST(DataEditDialog, TextFieldsAndSingleValuesKeepTheirOwnSizes) {
  Launch l;
  auto form = l.Start();
  // Memory() is reset to the defaults, so sizes left by earlier tests in the same process cannot
  // leak in.
  TDataEdit::Memory() = {};
  Edit(*form, [&](TFieldEditor& e) {
    EditField(e, "SCORE", [&](TDataEdit& d) {
      EXPECT_EQ(d.size(), TDataEdit::Remembered{}.SingleValue);
      d.resize(420, 150);
      QCoreApplication::processEvents();
      // The value box follows the width, less its margins.
      EXPECT_EQ(d.Edit1->width(), 420 - 2 * d.Edit1->x());
    });
    EditField(e, "NOTE", [&](TDataEdit& d) {
      EXPECT_EQ(d.size(), TDataEdit::Remembered{}.TextField);
      d.resize(640, 420);
    });
    // COUNT is also a single value, so it reopens at the 420 × 150 set for SCORE.
    EditField(e, "COUNT", [&](TDataEdit& d) { EXPECT_EQ(d.size(), QSize(420, 150)); });
    EditField(e, "TEXT", [&](TDataEdit& d) { EXPECT_EQ(d.size(), QSize(640, 420)); });
  });
}

// The dialog is built directly, with no main window. Its write callback records each value and
// returns an empty optional, which these cases treat as a write that worked.
TEST(DataEditDialog, OkWithoutAChangeWritesNothingAndAChangeIsWritten) {
  VariableInfoList v;
  const std::pair<const char*, std::vector<std::string>> labels[] = {
      {"ANSWER", {"0 = ''", "1 = 'Yes'"}}, {"SAME", {"1 = 'Same'", "2 = 'Same'"}}, {"SPELLED", {"1 = '2'"}}};
  for (const auto& [name, lines] : labels) {
    VariableInfo info;
    info.Name = name;
    info.ValueLabels = lines;
    v.Append(info);
  }
  struct Case {
    const char* field;
    const char* grid;   // the value's text in the grid
    int choose;         // EditList's entry chosen, -1: left
    const char* typed;  // Edit1's text typed, nullptr: left
    std::optional<std::string> written;
  };
  // The first four cases leave the value alone, so no write may happen even where labels are
  // blank, shared or spelled like another value. The rest change the value, and the written text
  // is the chosen label's value or the typed text as is.
  const Case cases[] = {
      {"ANSWER", "", -1, nullptr, std::nullopt},  // a missing value shown as the empty label
      {"SAME", "Same", -1, nullptr, std::nullopt},  // the second of two values sharing a label
      {"SPELLED", "2", -1, nullptr, std::nullopt},  // a value spelled as another's label
      {"PLAIN", "42", -1, nullptr, std::nullopt},
      {"ANSWER", "Yes", 0, nullptr, "0"},
      {"ANSWER", "", 1, nullptr, "1"},
      {"PLAIN", "42", -1, "43", "43"},
      {"PLAIN", "42", -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.grid + "\"");
    test::ScriptedUiServices ui;
    std::vector<std::string> writes;
    FieldValueStart start;
    start.Name = c.field;
    // MakeFieldValueChoices turns the field's labels and its grid text into the entries and the
    // starting choice.
    TDataEdit d(start, MakeFieldValueChoices(v, c.field, c.grid), v, ui, [&](const std::string& value) {
      writes.push_back(value);
      return std::optional<std::string>();
    });
    if (c.choose >= 0) d.EditList->setCurrentIndex(c.choose);
    if (c.typed) d.Edit1->setText(c.typed);
    // Value() already reports what Ok would write, and gives nullopt when nothing changed.
    EXPECT_EQ(d.Value(), c.written);
    d.OkBtnClick();
    // Ok accepts in every case, whether or not a write follows.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Written(), c.written.has_value());
    EXPECT_EQ(writes, c.written ? std::vector<std::string>{*c.written} : std::vector<std::string>{});
  }
}

// Moving the table away while the dialog is still open makes the read-back after the write fail.
// The grid and title still show the stored value, with one message about the reopening.
TEST(DataEditDialog, AWriteIsShownAsDoneWhenTheDataFileCannotBeOpenedAgain) {
  Launch l;
  auto form = l.Start();
  const fs::path aside = l.data.string() + ".aside";
  Edit(*form, [&](TFieldEditor& e) {
    EditField(e, "REGION", [&](TDataEdit& d) {
      d.EditList->setCurrentIndex(1);
      d.OkBtn->click();
      EXPECT_FALSE(d.isVisible());
      // Written and posted; the reopening for reading that follows fails.
      fs::rename(l.data, aside);
    });
    // Putting the file back lets Record1 below confirm that the write reached it.
    fs::rename(aside, l.data);
    EXPECT_EQ(Cell(e, "REGION"), "South");
    EXPECT_EQ(e.windowTitle(), "  REGION: South  ");
  });
  ASSERT_EQ(l.ui.shown.size(), 1u);
  EXPECT_NE(l.ui.shown[0].find("could not be opened again"), std::string::npos) << l.ui.shown[0];
  EXPECT_EQ(l.Record1().at("REGION"), "2");
  EXPECT_TRUE(form->Session().State.RecountNeeded);
}

// The never-set EMPTY blob opens as an empty, editable RTF document. What is typed there is stored
// as RTF with no message.
TEST(DataEditDialog, AnEmptyBlobOpensAsAnEmptyRtfDocumentAndIsStoredAsRtf) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    EditField(e, "EMPTY", [&](TDataEdit& d) {
      ASSERT_TRUE(d.dbRichMemo);
      EXPECT_FALSE(d.dbRichMemo->NotRtf());
      EXPECT_FALSE(d.dbRichMemo->Editor->isReadOnly());
      EXPECT_EQ(d.dbRichMemo->Editor->toPlainText(), "");
      QTest::keyClicks(d.dbRichMemo->Editor, "Typed here");
      d.OkBtn->click();
      EXPECT_FALSE(d.isVisible());
      EXPECT_TRUE(d.Written());
    });
  });
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
  const std::string stored = FromHex(l.Record1().at("EMPTY"));
  EXPECT_TRUE(LooksLikeRtf(stored)) << stored;
  const RtfText read = ReadRtf(stored);
  EXPECT_TRUE(read.isRtf);
  // Only the first ten characters are compared, since the read text may end with paragraph
  // characters after "Typed here".
  EXPECT_EQ(read.text.substr(0, 10), "Typed here") << read.text;
}

}  // namespace lexi
