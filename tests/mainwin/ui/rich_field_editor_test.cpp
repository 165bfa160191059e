// The rich-text field editor: what the user types, deletes and formats
// comes out as the stored RTF patched in place, read back by the reader.
#include "mainwin/ui/RichFieldEditor.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

#include "analysis/ui/RichTextBars.h"
#include "platform/RtfReader.h"
#include "tests/mainwin/ui/Screenshots.h"

namespace lexi {
namespace rich_field_editor_test {

// Bold run, an escape, a bookmark over "coded words", two paragraphs.
const std::string kField =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
    "Plain {\\b bold} caf\\'e9 {\\*\\bkmkstart C1}coded words{\\*\\bkmkend C1} end.\\par "
    "Second line.}";

// Selects from one editor position to another with the anchor at from, so the caret ends at to;
// both are editor positions, not indexes into the reader's text.
void Select(RichFieldEditor& e, int from, int to) {
  QTextCursor c = e.Editor->textCursor();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  e.Editor->setTextCursor(c);
}

// Throws when the name is missing rather than returning a reference to nothing, which fails the
// calling test with the name.
const RtfBookmark& Mark(const RtfText& t, const std::string& name) {
  for (const RtfBookmark& b : t.bookmarks)
    if (b.name == name) return b;
  throw std::runtime_error("no bookmark " + name);
}

TEST(RichFieldEditor, ShowsTheFieldsTextAndNothingChangesUntilEdited) {
  RichFieldEditor e;
  e.Load(kField);
  // The editor's plain text matches the reader's text for the same bytes, which is what lets
  // indexes into ReadRtf text be mapped with EditorPosition.
  EXPECT_EQ(e.PlainText(), ReadRtf(kField).text);
  EXPECT_FALSE(e.Modified());
  // Unedited, PatchedRtf gives back the loaded bytes unchanged.
  EXPECT_EQ(e.PatchedRtf(), kField);
  EXPECT_FALSE(e.Editor->isReadOnly());
  // The bold run is bold in the editor.
  QTextCursor c(e.Editor->document());
  // "Plain " takes positions 0 to 5 and "bold" starts at 6, so position 8 lies inside the bold
  // run.
  c.setPosition(8);
  EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
  // The tool bars show the caret's format; showing it changes nothing.
  e.Editor->setTextCursor(c);
  // The field sets fs20, in half points, which the size box shows as 10.
  EXPECT_EQ(e.Bars->FontSize->currentText(), "10");
  EXPECT_TRUE(e.Bars->BoldAction->isChecked());
  // Position 2 lies in "Plain", which is not bold, so the bold action unchecks.
  c.setPosition(2);
  e.Editor->setTextCursor(c);
  EXPECT_FALSE(e.Bars->BoldAction->isChecked());
  EXPECT_FALSE(e.Modified());
  EXPECT_EQ(e.PatchedRtf(), kField);
}

TEST(RichFieldEditor, TypedAndDeletedTextIsPatchedKeepingTheBookmark) {
  RichFieldEditor e;
  e.Load(kField);
  e.show();
  const std::string before = ReadRtf(kField).text;
  const size_t coded = before.find("coded");
  // Type inside the coded span, after "coded".
  e.Editor->setFocus();
  QTextCursor c = e.Editor->textCursor();
  // coded + 5 is the index just after "coded" in the reader's text; EditorPosition turns it into
  // the editor position.
  c.setPosition(e.EditorPosition(coded + 5));
  e.Editor->setTextCursor(c);
  QTest::keyClicks(e.Editor, " new");
  // Delete "Plain " at the start.
  Select(e, 0, 6);
  QTest::keyClick(e.Editor, Qt::Key_Delete);
  // Join the paragraphs: delete the break at the end of the first one.
  c = e.Editor->textCursor();
  // The block's length counts its paragraph end, so length minus one is the position just before
  // it; Delete there joins the two blocks.
  c.setPosition(e.Editor->document()->firstBlock().length() - 1);
  e.Editor->setTextCursor(c);
  QTest::keyClick(e.Editor, Qt::Key_Delete);
  ASSERT_TRUE(e.Modified());
  const std::string patched = e.PatchedRtf();
  const RtfText back = ReadRtf(patched);
  // The expected text applies the same three edits in the same order; the reader gives the
  // paragraph break as CR LF, two characters, so erasing both joins the lines.
  std::string want = before;
  want.insert(coded + 5, " new");
  want.erase(0, 6);
  want.erase(want.find("\r\n"), 2);
  EXPECT_EQ(back.text, want);
  EXPECT_EQ(e.PlainText(), want);
  const RtfBookmark& m = Mark(back, "C1");
  // Text typed inside the bookmark widens it instead of splitting it.
  EXPECT_EQ(back.text.substr(m.start, m.length), "coded new words");
  // Bytes before the edited stretch stay (the header and the bold group).
  EXPECT_NE(patched.find("{\\b bold} caf\\'e9 "), std::string::npos);
}

TEST(RichFieldEditor, ToolBarFormatsAreRecordedAndUndoneFormatsDropped) {
  RichFieldEditor e;
  e.Load(kField);
  const std::string text = ReadRtf(kField).text;
  const size_t words = text.find("words");
  // The five letters of "words" lie inside the bookmark; italic and underline are applied as two
  // separate actions.
  Select(e, e.EditorPosition(words), e.EditorPosition(words + 5));
  e.Bars->ItalicAction->trigger();
  e.Bars->UnderlineAction->trigger();
  RtfText back = ReadRtf(e.PatchedRtf());
  ASSERT_EQ(back.text, text);
  // The run of "words" is italic and underlined, "coded " is not.
  const RtfParagraph& p = back.document.paragraphs[0];
  bool sawWords = false;
  for (const RtfRun& r : p.runs) {
    if (r.text.find("words") != std::string::npos) {
      sawWords = true;
      EXPECT_EQ(r.text, "words");
      EXPECT_TRUE(r.format.italic && r.format.underline);
    } else {
      EXPECT_FALSE(r.format.italic) << r.text;
    }
  }
  EXPECT_TRUE(sawWords);
  // Undoing the underline leaves the italic only.
  e.Editor->undo();
  back = ReadRtf(e.PatchedRtf());
  for (const RtfRun& r : back.document.paragraphs[0].runs)
    if (r.text == "words") {
      EXPECT_TRUE(r.format.italic && !r.format.underline);
    }
  e.Editor->undo();
  EXPECT_EQ(e.PatchedRtf(), kField);
}

TEST(RichFieldEditor, AlignmentAndIndentChangeOnlyTheirParagraph) {
  RichFieldEditor e;
  e.Load(kField);
  // A cursor at the start of the last block puts the caret in the second paragraph only.
  QTextCursor c(e.Editor->document()->lastBlock());
  e.Editor->setTextCursor(c);
  e.Bars->AlignCenterAction->trigger();
  e.Bars->IndentAction->trigger();
  const RtfText back = ReadRtf(e.PatchedRtf());
  ASSERT_EQ(back.document.paragraphs.size(), 2u);
  // The first paragraph's format must equal the one read from the unedited field.
  EXPECT_EQ(back.document.paragraphs[0].format, ReadRtf(kField).document.paragraphs[0].format);
  EXPECT_EQ(back.document.paragraphs[1].format.alignment, RtfAlignment::Center);
  // One indent step gives a left indent of 720 in the reader's paragraph format.
  EXPECT_EQ(back.document.paragraphs[1].format.leftIndent, 720);
}

TEST(RichFieldEditor, TextTypedAfterABoldToggleIsBold) {
  RichFieldEditor e;
  e.Load(kField);
  e.show();
  e.Editor->setFocus();
  e.Editor->moveCursor(QTextCursor::End);
  // Bold toggled with no selection sets the format for the text typed next.
  e.Bars->BoldAction->trigger();
  QTest::keyClicks(e.Editor, " Loud");
  std::string patched;
  // PatchedRtf may throw; catching it turns the exception into a test failure that shows its
  // message.
  try {
    patched = e.PatchedRtf();
  } catch (const std::exception& x) {
    FAIL() << x.what();
  }
  const RtfText back = ReadRtf(patched);
  ASSERT_EQ(back.text, ReadRtf(kField).text + " Loud");
  // The typed text with its leading space forms the last run on its own, and that run is bold.
  const RtfRun& last = back.document.paragraphs.back().runs.back();
  EXPECT_EQ(last.text, " Loud");
  EXPECT_TRUE(last.format.bold);
}

// What the editor shows: per character bold, italic, underline and size,
// per paragraph alignment and indents; compared with the patched bytes.
void ExpectStoredAsShown(RichFieldEditor& e, const char* name) {
  std::string patched;
  try {
    patched = e.PatchedRtf();
  } catch (const std::exception& x) {
    ADD_FAILURE() << name << ": " << x.what();
    return;
  }
  const RtfText back = ReadRtf(patched);
  // The texts must match first, since the per-character check below lines up both sides character
  // by character.
  ASSERT_EQ(back.text, e.PlainText()) << name;
  const QTextDocument* d = e.Editor->document();
  // Each editor block must match one stored paragraph, compared in order.
  ASSERT_EQ(back.document.paragraphs.size(), static_cast<size_t>(d->blockCount())) << name;
  size_t p = 0;
  for (QTextBlock b = d->firstBlock(); b.isValid(); b = b.next(), ++p) {
    const RtfParagraph& para = back.document.paragraphs[p];
    EXPECT_EQ(para.format, ParagraphFormatOf(*e.Editor, b.blockFormat())) << name << ", paragraph " << p;
    std::vector<RtfCharFormat> stored;
    // Runs are spread into one format per character, e.g. a run "bold" gives four entries, so they
    // line up with the editor's fragments, which may split the text differently.
    for (const RtfRun& r : para.runs) stored.insert(stored.end(), r.text.size(), r.format);
    size_t i = 0;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const RtfCharFormat shown = RtfCharFormatOf(it.fragment().charFormat());
      for (int k = 0; k < it.fragment().length(); ++k, ++i) {
        // Stops before reading past the stored formats when the editor shows more characters than
        // were stored.
        ASSERT_LT(i, stored.size()) << name;
        EXPECT_EQ(stored[i].bold, shown.bold) << name << ", paragraph " << p << " character " << i;
        EXPECT_EQ(stored[i].italic, shown.italic) << name << ", paragraph " << p << " character " << i;
        EXPECT_EQ(stored[i].underline, shown.underline) << name << ", paragraph " << p << " character " << i;
        EXPECT_EQ(stored[i].halfPoints, shown.halfPoints) << name << ", paragraph " << p << " character " << i;
      }
    }
  }
}

// Typing, undo and redo next to formatted text: what is stored is what the
// editor shows.
TEST(RichFieldEditor, StoredFormatsAreTheShownOnes) {
  const std::string text = ReadRtf(kField).text;
  // Positions come from the text as loaded, so a script must make its edits in an order that
  // leaves later positions valid.
  const auto at = [&](RichFieldEditor& e, const char* word, size_t offset = 0) {
    return e.EditorPosition(text.find(word) + offset);
  };
  const auto typeAt = [](RichFieldEditor& e, int position, const char* typed) {
    QTextCursor c = e.Editor->textCursor();
    c.setPosition(position);
    e.Editor->setTextCursor(c);
    QTest::keyClicks(e.Editor, typed);
  };
  struct Case {
    const char* name;
    std::function<void(RichFieldEditor&)> script;
  };
  const Case cases[] = {
      {"typing at the start of a bold word", [&](RichFieldEditor& e) { typeAt(e, at(e, "bold"), "x"); }},
      {"typing right after a bold word", [&](RichFieldEditor& e) { typeAt(e, at(e, "bold", 4), "y"); }},
      {"typing at both ends of a just formatted selection",
       [&](RichFieldEditor& e) {
         Select(e, at(e, "words"), at(e, "words", 5));
         e.Bars->ItalicAction->trigger();
         // The end is typed first, so the start of "words" is still where the loaded text puts it
         // when "a" is typed.
         typeAt(e, at(e, "words", 5), "b");
         typeAt(e, at(e, "words"), "a");
       }},
      {"typing after a bold toggle at the caret",
       [&](RichFieldEditor& e) {
         QTextCursor c = e.Editor->textCursor();
         c.setPosition(at(e, "end."));
         e.Editor->setTextCursor(c);
         e.Bars->BoldAction->trigger();
         QTest::keyClicks(e.Editor, "loud ");
       }},
      {"redo of a format",
       [&](RichFieldEditor& e) {
         Select(e, at(e, "coded"), at(e, "coded", 5));
         e.Bars->BoldAction->trigger();
         // Undo then redo must leave the same bold that the first apply made.
         e.Editor->undo();
         e.Editor->redo();
       }},
      {"undo of a deletion of bold text",
       [&](RichFieldEditor& e) {
         Select(e, at(e, "bold"), at(e, "bold", 4));
         QTest::keyClick(e.Editor, Qt::Key_Delete);
         // Undo brings the deleted text back, and it must come back bold in the stored bytes too.
         e.Editor->undo();
       }},
      {"redo of an alignment",
       [&](RichFieldEditor& e) {
         e.Editor->setTextCursor(QTextCursor(e.Editor->document()->lastBlock()));
         e.Bars->AlignCenterAction->trigger();
         e.Editor->undo();
         e.Editor->redo();
       }},
      {"joining a centred paragraph to the one before",
       [&](RichFieldEditor& e) {
         e.Editor->setTextCursor(QTextCursor(e.Editor->document()->lastBlock()));
         e.Bars->AlignCenterAction->trigger();
         QTextCursor c = e.Editor->textCursor();
         // Deleting the first block's paragraph end pulls the centred paragraph into it; whatever
         // format the joined block then shows must be the one stored.
         c.setPosition(e.Editor->document()->firstBlock().length() - 1);
         e.Editor->setTextCursor(c);
         QTest::keyClick(e.Editor, Qt::Key_Delete);
       }},
  };
  for (const Case& c : cases) {
    // A fresh editor per case, so no case's edits carry into the next.
    RichFieldEditor e;
    e.Load(kField);
    e.show();
    e.Editor->setFocus();
    c.script(e);
    // Every script changes the document, so Modified must be true before the formats are compared.
    EXPECT_TRUE(e.Modified()) << c.name;
    ExpectStoredAsShown(e, c.name);
  }
}

TEST(RichFieldEditor, EmptyFieldStartsAsAnEmptyDocument) {
  RichFieldEditor e;
  // An empty field gives empty text and empty bytes until edited; after typing, PatchedRtf yields
  // a new RTF document.
  e.Load("");
  EXPECT_EQ(e.PlainText(), "");
  EXPECT_EQ(e.PatchedRtf(), "");
  e.show();
  e.Editor->setFocus();
  QTest::keyClicks(e.Editor, "abc");
  // Return makes a paragraph break, which the reader gives back as CR LF.
  QTest::keyClick(e.Editor, Qt::Key_Return);
  QTest::keyClicks(e.Editor, "d");
  const RtfText back = ReadRtf(e.PatchedRtf());
  EXPECT_TRUE(back.isRtf);
  EXPECT_EQ(back.text, "abc\r\nd");
}

TEST(RichFieldEditor, BytesThatAreNotRtfAreReadOnlyAndNeverRewritten) {
  // The second string is built with an explicit length of 11 because it holds zero bytes that
  // would end a C string early.
  for (const std::string& stored : {std::string("plain words"), std::string("\x89PNG\r\n\x1a\n\0\0\x01", 11)}) {
    RichFieldEditor e;
    e.Load(stored);
    EXPECT_TRUE(e.NotRtf());
    EXPECT_TRUE(e.Editor->isReadOnly());
    // isVisibleTo is checked against the editor itself, so it holds even before the editor is
    // shown.
    EXPECT_TRUE(e.Message->isVisibleTo(&e));
    EXPECT_FALSE(e.FontBar->isEnabled());
    e.show();
    e.Editor->setFocus();
    // Typing and the bold action are tried on the read-only editor; neither may mark it modified
    // or change its bytes.
    QTest::keyClicks(e.Editor, "xyz");
    e.Bars->BoldAction->trigger();
    EXPECT_FALSE(e.Modified());
    EXPECT_EQ(e.PatchedRtf(), stored);
  }
}

// RTF after leading white space is rich text wherever it is tested; RTF
// whose escaped line feed lays out as a paragraph break is only shown.
TEST(RichFieldEditor, WhatCanBeEditedIsDecidedOnTheWholeField) {
  const std::string spaced = std::string(20, ' ') + "{\\rtf1 abc}";
  RichFieldEditor e;
  e.Load(spaced);
  EXPECT_FALSE(e.NotRtf());
  EXPECT_FALSE(e.Locked());
  e.show();
  e.Editor->setFocus();
  e.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(e.Editor, "d");
  // The leading spaces don't stop the field from being rich text, and the typed letter lands after
  // the existing text.
  EXPECT_EQ(ReadRtf(e.PatchedRtf()).text, ReadRtf(spaced).text + "d");

  const std::string damaged = "{\\rtf1 ab\\'0acd\\par ef}";
  e.Load(damaged);
  EXPECT_FALSE(e.NotRtf());
  // Locked holds exactly when the editor's text differs from the reader's text; either outcome is
  // accepted as long as the two agree.
  EXPECT_EQ(e.Locked(), e.PlainText() != ReadRtf(damaged).text);
  if (e.Locked()) {
    EXPECT_TRUE(e.Editor->isReadOnly());
    EXPECT_TRUE(e.Message->isVisibleTo(&e));
  }
  e.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(e.Editor, "g");
  // Whatever was allowed lands where it was typed.
  const std::string patched = e.PatchedRtf();
  // Locked, the bytes stay as loaded; otherwise the g follows the text read from the damaged
  // field.
  if (e.Locked()) EXPECT_EQ(patched, damaged);
  else EXPECT_EQ(ReadRtf(patched).text, ReadRtf(damaged).text + "g");
}

TEST(RichFieldEditor, ShiftEnterBreaksTheParagraph) {
  RichFieldEditor e;
  e.Load(kField);
  e.show();
  e.Editor->setFocus();
  e.Editor->moveCursor(QTextCursor::End);
  // Shift+Enter makes a third block instead of a line break inside the last one, so the text gains
  // CR LF like any other paragraph break.
  QTest::keyClick(e.Editor, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(e.Editor, "x");
  EXPECT_EQ(e.Editor->document()->blockCount(), 3);
  EXPECT_EQ(e.PlainText(), ReadRtf(kField).text + "\r\nx");
  EXPECT_EQ(ReadRtf(e.PatchedRtf()).text, e.PlainText());
}

TEST(RichFieldEditor, ALockedEditorRecordsNothingUntilTheNextLoad) {
  RichFieldEditor e;
  e.Load(kField);
  e.Lock("The field could not be read");
  EXPECT_TRUE(e.Editor->isReadOnly());
  EXPECT_EQ(e.Message->text(), "The field could not be read");
  // Read-only is lifted by hand to show that the lock itself, not the read-only state, stops edits
  // from being recorded.
  e.Editor->setReadOnly(false);  // even made writable, nothing is recorded
  e.Editor->textCursor().insertText("typed");
  e.Bars->BoldAction->trigger();
  EXPECT_FALSE(e.Modified());
  EXPECT_EQ(e.PatchedRtf(), kField);
  // Loading again clears the lock and makes the editor writable.
  e.Load(kField);
  EXPECT_FALSE(e.Locked());
  EXPECT_FALSE(e.Editor->isReadOnly());
}

TEST(RichFieldEditor, ReplacedDocumentGivesTheNewBytesAndItsEdits) {
  RichFieldEditor e;
  e.Load(kField);
  const std::string other = "{\\rtf1\\ansi {\\i other} text}";
  // ReplaceDocument keeps Stored as the loaded bytes but marks the editor modified, and PatchedRtf
  // then gives the new document's bytes.
  e.ReplaceDocument(other);
  EXPECT_EQ(e.Stored(), kField);
  EXPECT_TRUE(e.Modified());
  EXPECT_EQ(e.PatchedRtf(), other);
  EXPECT_EQ(e.PlainText(), "other text");
  e.show();
  e.Editor->setFocus();
  e.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(e.Editor, "!");
  // Edits after the replacement apply to the new document.
  EXPECT_EQ(ReadRtf(e.PatchedRtf()).text, "other text!");
  test::SaveShot(e, "rich_field_editor.png");
}

}  // namespace rich_field_editor_test
}  // namespace lexi
