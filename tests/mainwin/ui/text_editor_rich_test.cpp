// The text editor on a rich-text (blob) text variable, offscreen: the
// highlight page's plain text and the edit page's formatted text, edits
// posted through the in-place patches, search and Replace all over the
// cases, a field of bytes that are not RTF, import, export and printing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/ui/ReportDialog.h"
#include "analysis/ui/RichTextBars.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/RtfReader.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace text_editor_rich_test {

namespace fs = std::filesystem;

// Five cases, addressed by position in the tests through Navigate and Stored()[i]: the first has a
// bold "car", a bookmark PLACE around "Paris" and two paragraphs; the fourth is not RTF at all;
// the fifth has a bookmark C around "red car".
const std::vector<std::string> kCases = {
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 A {\\b car} in {\\*\\bkmkstart PLACE}Paris{\\*\\bkmkend PLACE}."
    "\\par Second car.}",
    "{\\rtf1\\ansi A boat.}",
    "{\\rtf1\\ansi The car and {\\i the} boat.}",
    "car as plain bytes, not RTF",
    "{\\rtf1\\ansi My car is {\\*\\bkmkstart C}red car{\\*\\bkmkend C}.}",
};

// Each test builds its own Launch, so every test gets fresh folders, a fresh data file and fresh
// scripted answers.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // Members are built in declaration order, so ui already exists when dm is built from it.
  TDM dm{ui};
  fs::path data;

  Launch() {
    data = dirs.root() / "data/RICH.DBF";
    fs::create_directories(data.parent_path());
    // TEXT is the 'G' (blob) field that holds the rich text; every record gets REGION 1, so all
    // five cases fall under a single cross value.
    auto t = DbfTable::Create(data, {{"TEXT", 'G', 10, 0}, {"REGION", 'N', 1, 0}});
    for (const std::string& c : kCases) {
      t->Append();
      t->SetMemo(0, c);
      t->SetNumber(1, 1);
      t->Post();
    }
    t->Close();
    // The category dictionary holds the single word CAR under VEHICLES; the options file turns
    // categorizing on and names the dictionary by its full path.
    const fs::path dict = dirs.Write("data/RICH.CAT", "VEHICLES\r\n\tCAR (1)\r\n");
    dirs.Write("data/RICH.OPT", "[Lexitune]\r\nCategorize=1\r\nCategory List=" + dict.string() + "\r\n");
  }

  std::unique_ptr<TForm1> Start() {
    // The argument list is the data file, the text variable, "/" and then the cross variable
    // REGION.
    auto form = test::StartMainWindow({data.string(), "TEXT", "/", "REGION"}, dirs.folders, ui, dm);
    form->Notebook->setCurrentIndex(kFrequenciesPage);
    return form;
  }

  // The stored bytes of every case, read after the editor closed.
  std::vector<std::string> Stored() const {
    std::vector<std::string> out;
    // Opened for reading only; record numbers run from 1 to RecordCount(), so out[0] is the first
    // case.
    auto t = DbfTable::Open(data, DbfTable::Mode::Read);
    for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
      t->Go(r);
      out.push_back(t->GetString(0));
    }
    return out;
  }
};

// OnModal clicks Edit and runs the lambda while the editor is modal; the editor is closed here
// only if inspect left it open, and that close is what posts a pending edit.
void Edit(TForm1& form, const std::function<void(TFieldEditor&)>& inspect) {
  // shown is false when no TFieldEditor ever appeared, so a failed open fails the test instead of
  // silently skipping inspect.
  const bool shown = test::OnModal<TFieldEditor>([&] { form.EditBtn->click(); }, [&](TFieldEditor& e) {
    inspect(e);
    if (e.isVisible()) e.close();
  });
  EXPECT_TRUE(shown);
}

// The focus and the caret are set first, so the keys go through the editor's own key handling as
// typing would; that is what enables Undo and marks the case modified.
void TypeAt(QTextEdit* editor, int position, const QString& text) {
  editor->setFocus();
  QTextCursor c = editor->textCursor();
  c.setPosition(position);
  editor->setTextCursor(c);
  QTest::keyClicks(editor, text);
}

// Types text as a keyboard or an input method gives it: one key press
// carrying each character, a character beyond the Basic Multilingual
// Plane committed whole by the input method.
void TypeCharactersAt(QTextEdit* editor, int position, const QString& text) {
  editor->setFocus();
  QTextCursor c = editor->textCursor();
  c.setPosition(position);
  editor->setTextCursor(c);
  // toUcs4 yields whole code points, so a surrogate pair such as U+1F600 arrives here as one value
  // above 0xFFFF.
  for (const char32_t cp : text.toUcs4()) {
    const QString one = QString::fromUcs4(&cp, 1);
    if (cp > 0xFFFF) {
      QInputMethodEvent commit;
      commit.setCommitString(one);
      QApplication::sendEvent(editor, &commit);
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
      QApplication::sendEvent(editor, &press);
    }
  }
}

// A linear search by name; it returns nullptr when no bookmark has that name, so callers ASSERT on
// the result before dereferencing it.
const RtfBookmark* Mark(const RtfText& t, const std::string& name) {
  for (const RtfBookmark& b : t.bookmarks)
    if (b.name == name) return &b;
  return nullptr;
}

TEST(TextEditorRich, HighlightPageShowsPlainTextEditPageTheFormatsAndReturningShowsTheEdit) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    ASSERT_TRUE(e.RichText());
    EXPECT_TRUE(e.Notebook1->isTabEnabled(1));
    // On a rich field the Cut and Paste buttons stay hidden.
    EXPECT_FALSE(e.CutBtn->isVisible());
    EXPECT_FALSE(e.PasteBtn->isVisible());
    // The highlight page gets the RTF's plain text, with the paragraph break shown as "\n".
    EXPECT_EQ(e.FMemo2->toPlainText(), "A car in Paris.\nSecond car.");
    e.Notebook1->setCurrentIndex(1);
    EXPECT_TRUE(e.RichMemo->isVisible());
    EXPECT_TRUE(e.WPToolBar1->isVisible());
    QTextCursor c(e.RichMemo->Editor->document());
    // charFormat() reports the format of the character before the cursor, here the "c" at index 2
    // inside the bold group.
    c.setPosition(3);  // inside "car"
    EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
    // Position 8 counts "A car in" (A, space, c, a, r, space, i, n), so " sunny" goes in before "
    // Paris".
    TypeAt(e.RichMemo->Editor, 8, " sunny");  // after "A car in"
    EXPECT_TRUE(e.UndoBtn->isEnabled());
    test::SaveShot(e, "text_editor_rich_edit_page.png");
    e.Notebook1->setCurrentIndex(0);
    EXPECT_EQ(e.FMemo2->toPlainText(), "A car in sunny Paris.\nSecond car.");
    // Posted on moving to the next case; the view then shows what was stored.
    ASSERT_TRUE(e.Navigate(2));
    EXPECT_EQ(e.FMemo2->toPlainText(), "A boat.");
    ASSERT_TRUE(e.Navigate(1));
    EXPECT_EQ(e.FMemo2->toPlainText(), "A car in sunny Paris.\nSecond car.");
    // Modified() is false again, so the post cleared the edit flag and moving away did not leave
    // the case dirty.
    EXPECT_FALSE(e.RichMemo->Modified());
  });
  const std::vector<std::string> stored = l.Stored();
  const RtfText back = ReadRtf(stored[0]);
  // ReadRtf gives the paragraph break as "\r\n"; the inserted " sunny" moved "Paris" six
  // characters to the right.
  EXPECT_EQ(back.text, "A car in sunny Paris.\r\nSecond car.");
  const RtfBookmark* place = Mark(back, "PLACE");
  ASSERT_TRUE(place);
  // The bookmark still spans exactly "Paris", so its start moved with the insertion.
  EXPECT_EQ(back.text.substr(place->start, place->length), "Paris");
  // The original bold group survives byte for byte, so the post patched the stored RTF in place
  // instead of rewriting it.
  EXPECT_NE(stored[0].find("{\\b car}"), std::string::npos) << stored[0];
  // Every other case keeps its stored bytes unchanged.
  for (size_t i = 1; i < kCases.size(); ++i) EXPECT_EQ(stored[i], kCases[i]);
}

// Characters that cp1252 cannot hold, typed into a rich field, are posted
// as Unicode escapes with a one-byte fallback, never as a bare "?": unrtf
// reads the typed characters from the stored field, and after the post the
// edit page and the highlight page show them again.
TEST(TextEditorRich, CharactersOutsideCp1252ArePostedAsUnicodeEscapes) {
  Launch l;
  auto form = l.Start();
  // Greek capital omega, a right arrow, a character beyond the Basic Multilingual Plane, and
  // e-acute, which cp1252 does hold.
  const QString typed = QString::fromUtf8("\u03A9 \u2192 \U0001F600 and \u00E9");  // "Ω → 😀 and é"
  // The text goes in at position 2 of "A boat." together with a trailing space, so the result is
  // "A " + typed + " boat.".
  const QString want = "A " + typed + " boat.";
  Edit(*form, [&](TFieldEditor& e) {
    // Navigate(2) moves to the next case and Navigate(1) to the previous one.
    ASSERT_TRUE(e.Navigate(2));  // the next case, "A boat."
    e.Notebook1->setCurrentIndex(1);
    TypeCharactersAt(e.RichMemo->Editor, 2, typed + " ");
    ASSERT_EQ(TypedText(*e.RichMemo->Editor->document()), want);
    ASSERT_TRUE(e.Navigate(2));  // posted on moving on, then back
    ASSERT_TRUE(e.Navigate(1));
    EXPECT_FALSE(e.RichMemo->Modified());
    EXPECT_FALSE(e.RichMemo->Locked());
    EXPECT_EQ(TypedText(*e.RichMemo->Editor->document()), want);
    e.Notebook1->setCurrentIndex(0);
    EXPECT_EQ(e.FMemo2->toPlainText(), want);
  });
  const std::string stored = l.Stored()[1];
  for (const char* escape : {"\\u937?", "\\u8594?", "\\u-10179?\\u-8704?", "\\'e9"})
    EXPECT_NE(stored.find(escape), std::string::npos) << escape << " in " << stored;
  EXPECT_EQ(ReadRtf(stored).text, "A ? ? ?? and \xE9 boat.");
  const fs::path file = l.dirs.root() / "posted.rtf";
  WriteFileBytesAtomic(file, stored);
  // A reader outside this program must recover the typed characters from the stored bytes and
  // print the same text as want in UTF-8.
  EXPECT_EQ(test::RunCommand("/usr/bin/python3 '" LEXI_SOURCE_DIR "/tests/support/rtf_unicode_text.py' '" +
                             file.string() + "'"),
            want.toStdString())
      << stored;
}

TEST(TextEditorRich, FormatsOfTheToolBarArePostedIntoTheField) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    e.Notebook1->setCurrentIndex(1);
    QTextCursor c = e.RichMemo->Editor->textCursor();
    // Positions 9 to 14 cover "Paris" in "A car in Paris.".
    c.setPosition(9);
    c.setPosition(14, QTextCursor::KeepAnchor);  // "Paris"
    e.RichMemo->Editor->setTextCursor(c);
    // Underline applies to the selected text only; right alignment applies to the paragraph that
    // holds the selection, which is the first one.
    e.RichMemo->Bars->UnderlineAction->trigger();
    e.RichMemo->Bars->AlignRightAction->trigger();
    // PostCase writes the current case without moving to another case.
    ASSERT_TRUE(e.PostCase());
  });
  const RtfText back = ReadRtf(l.Stored()[0]);
  ASSERT_EQ(back.text, ReadRtf(kCases[0]).text);
  ASSERT_EQ(back.document.paragraphs.size(), 2u);
  EXPECT_EQ(back.document.paragraphs[0].format.alignment, RtfAlignment::Right);
  EXPECT_EQ(back.document.paragraphs[1].format.alignment, RtfAlignment::Left);
  // A run is underlined exactly when its text is "Paris", so the runs are split at both edges of
  // the selection.
  for (const RtfRun& r : back.document.paragraphs[0].runs) EXPECT_EQ(r.format.underline, r.text == "Paris") << r.text;
  // Reformatting the runs keeps the PLACE bookmark on the same five characters.
  const RtfBookmark* place = Mark(back, "PLACE");
  ASSERT_TRUE(place);
  EXPECT_EQ(back.text.substr(place->start, place->length), "Paris");
}

TEST(TextEditorRich, ReplaceAllFromTheThirdCaseGoesThroughThePatches) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    ASSERT_TRUE(e.Navigate(2));
    ASSERT_TRUE(e.Navigate(2));
    // Two moves forward from case 1 land on case 3, the case where Replace all starts.
    EXPECT_EQ(e.Panel10->text(), "3 / 5");
    e.FindDialog->FindText->setText("car");
    e.FindDialog->ReplaceText->setText("bus");
    e.FindDialog->WholeWord->setChecked(true);
    // Three whole-word hits: one in case 3, none counted in case 4, which is not RTF, and two in
    // case 5 ("My car is red car").
    EXPECT_EQ(e.ReplaceAll(*e.FindDialog), 3);
    EXPECT_TRUE(l.ui.Saw("3 replacements"));
    // The run ends on the last case, which the highlight page then shows.
    EXPECT_EQ(e.Panel10->text(), "5 / 5");
    EXPECT_EQ(e.FMemo2->toPlainText(), "My bus is red bus.");
  });
  const std::vector<std::string> stored = l.Stored();
  EXPECT_EQ(stored[0], kCases[0]);
  EXPECT_EQ(stored[1], kCases[1]);
  // The third case is patched in place: only the word changed, and the italic group is kept as it
  // was.
  EXPECT_EQ(stored[2], "{\\rtf1\\ansi The bus and {\\i the} boat.}");
  EXPECT_EQ(stored[3], kCases[3]);  // not RTF: never rewritten
  const RtfText last = ReadRtf(stored[4]);
  EXPECT_EQ(last.text, "My bus is red bus.");
  const RtfBookmark* c = Mark(last, "C");
  ASSERT_TRUE(c);
  // "car" and "bus" have the same length, so bookmark C still covers the full replaced phrase.
  EXPECT_EQ(last.text.substr(c->start, c->length), "red bus");
}

TEST(TextEditorRich, SearchSaysNotFoundWithItsMarkAndRemembersTheText) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    ReportFindDialog& d = *e.FindDialog2;
    d.FindText->setText("boat");
    // The search starts at case 1 and finds "boat" in case 2, then in case 3 ("the boat"); a third
    // search finds nothing more.
    ASSERT_TRUE(e.FindNextInCases(d));
    EXPECT_EQ(e.Panel10->text(), "2 / 5");
    EXPECT_EQ(e.FMemo2->textCursor().selectedText(), "boat");
    ASSERT_TRUE(e.FindNextInCases(d));
    EXPECT_EQ(e.Panel10->text(), "3 / 5");
    EXPECT_FALSE(e.FindNextInCases(d));
    // The rich editor's not-found message ends with "!".
    EXPECT_EQ(l.ui.shown.back(), "info: Search string not found!");
    // A changed search text starts at the beginning of the case's text.
    EXPECT_EQ(e.Panel10->text(), "5 / 5");
    // Two steps back from the last case return to case 3.
    ASSERT_TRUE(e.Navigate(1));
    ASSERT_TRUE(e.Navigate(1));
    EXPECT_EQ(e.Panel10->text(), "3 / 5");
    d.FindText->setText("the");
    e.Notebook1->setCurrentIndex(1);
    // The caret is put at the end of the edit page, yet the changed search text still finds the
    // "The" at offset 0.
    QTextCursor end = e.RichMemo->Editor->textCursor();
    end.movePosition(QTextCursor::End);
    e.RichMemo->Editor->setTextCursor(end);
    ASSERT_TRUE(e.FindNextInCases(d));
    EXPECT_EQ(e.RichMemo->Editor->textCursor().selectionStart(), 0);  // "The"
  });
  // Memory() holds the last rich search text beyond this editor's lifetime.
  EXPECT_EQ(TFieldEditor::Memory().LastRichSearch, "the");
  // The next opening offers it again.
  Edit(*form, [&](TFieldEditor& e) { EXPECT_EQ(e.FindDialog2->FindText->text(), "the"); });
}

TEST(TextEditorRich, SearchFindsWhatWasJustTypedOnTheEditPage) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    e.Notebook1->setCurrentIndex(1);
    QTextCursor end = e.RichMemo->Editor->textCursor();
    end.movePosition(QTextCursor::End);
    // The text is inserted on the edit page but not posted.
    end.insertText(" zebra");
    e.RichMemo->Editor->setTextCursor(end);
    ReportFindDialog& d = *e.FindDialog2;
    d.FindText->setText("zebra");
    const QString panel = e.Panel10->text();
    ASSERT_TRUE(e.FindNextInCases(d));
    // The panel is unchanged, so the match was found in the live edit page of the same case and
    // not in another case's stored text.
    EXPECT_EQ(e.Panel10->text(), panel);
    EXPECT_EQ(e.RichMemo->Editor->textCursor().selectedText(), "zebra");
  });
}

TEST(TextEditorRich, AFieldThatIsNotRtfIsReadOnlyAndStaysAsItWas) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    // Three moves forward from case 1 land on case 4, the bytes that are not RTF.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(e.Navigate(2));
    EXPECT_EQ(e.Panel10->text(), "4 / 5");
    e.Notebook1->setCurrentIndex(1);
    EXPECT_TRUE(e.RichMemo->NotRtf());
    EXPECT_TRUE(e.RichMemo->Editor->isReadOnly());
    EXPECT_TRUE(e.RichMemo->Message->isVisible());
    EXPECT_EQ(e.RichMemo->Message->text(), RichFieldEditor::kNotRtfMessage);
    // Typing into the read-only editor changes nothing, as the highlight page then shows.
    TypeAt(e.RichMemo->Editor, 0, "xyz");
    e.Notebook1->setCurrentIndex(0);
    EXPECT_EQ(e.FMemo2->toPlainText(), QString::fromStdString(kCases[3]));
    // Moving away and back would post a change if there were one; the stored bytes below show that
    // none was written.
    ASSERT_TRUE(e.Navigate(2));
    ASSERT_TRUE(e.Navigate(1));
  });
  EXPECT_EQ(l.Stored(), kCases);
}

TEST(TextEditorRich, ImportExportAndPrintUseTheRichText) {
  Launch l;
  auto form = l.Start();
  const fs::path rtfOut = l.dirs.root() / "case.rtf";
  const fs::path txtOut = l.dirs.root() / "case.txt";
  const fs::path pdf = l.dirs.root() / "case.pdf";
  const fs::path notRtf = l.dirs.Write("fake.rtf", "no rich text here");
  const fs::path lines = l.dirs.Write("lines.txt", "first line\r\nsecond {line}\r\n");
  Edit(*form, [&](TFieldEditor& e) {
    // Each Queue supplies the answer to the next file dialog; the extension chosen decides the
    // export format.
    l.ui.Queue(rtfOut);
    e.ExportClick();
    l.ui.Queue(txtOut);
    e.ExportClick();
    e.Notebook1->setCurrentIndex(1);
    // The print answer sends the output to a PDF file.
    l.ui.Queue(PrintTarget{0, 0, pdf, false, {}});
    e.PrintClick();
    // A file that is not RTF is refused; a missing file is named; the
    // document stays.
    l.ui.Queue(notRtf);
    e.ImportClick();
    EXPECT_TRUE(l.ui.Saw("is not a rich-text (RTF) document"));
    l.ui.Queue(l.dirs.root() / "missing.rtf");
    e.ImportClick();
    EXPECT_TRUE(l.ui.Saw("missing.rtf"));
    EXPECT_FALSE(e.RichMemo->Modified());
    // Plain text becomes paragraphs.
    l.ui.Queue(lines);
    e.ImportClick();
    e.Notebook1->setCurrentIndex(0);
    // The braces arrive as plain characters on the highlight page.
    EXPECT_EQ(e.FMemo2->toPlainText(), "first line\nsecond {line}");
    ASSERT_TRUE(e.PostCase());
  });
  // The .rtf export holds the stored RTF bytes unchanged; the .txt export holds the plain text
  // with CR LF line breaks.
  EXPECT_EQ(ReadFileBytes(rtfOut), kCases[0]);
  EXPECT_EQ(ReadFileBytes(txtOut), "A car in Paris.\r\nSecond car.");
  ASSERT_TRUE(fs::exists(pdf));
  // pdftotext writes the PDF's text to standard output; a failed popen just leaves text empty, and
  // the check below then fails.
  FILE* p = popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r");
  std::string text;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) text += buf;
  if (p) pclose(p);
  EXPECT_NE(text.find("A car in Paris."), std::string::npos) << text;
  const RtfText back = ReadRtf(l.Stored()[0]);
  EXPECT_TRUE(back.isRtf);
  // The imported braces read back as text, so they were escaped in the posted RTF, which is still
  // RTF.
  EXPECT_EQ(back.text, "first line\r\nsecond {line}");
}

TEST(TextEditorRich, SideGridWritesTheCurrentRowInWhite) {
  Launch l;
  auto form = l.Start();
  Edit(*form, [&](TFieldEditor& e) {
    // In the side grid, the text of the current (highlighted) row is drawn in white.
    EXPECT_EQ(e.DataGrid->palette().color(QPalette::HighlightedText), QColor(Qt::white));
  });
}

}  // namespace text_editor_rich_test
}  // namespace lexi
