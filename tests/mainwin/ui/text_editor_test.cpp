// The text editor opened from the main window's Edit button, offscreen, on a
// data file made for the test: two memo text variables, a cross variable
// with value labels, a double field holding the missing value, and a
// dictionary with a phrase and a pattern.
#include "mainwin/ui/TextEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "analysis/ui/KwicDialog.h"
#include "analysis/ui/ReportDialog.h"
#include "engine/HostVariables.h"
#include "engine/Probability.h"
#include "engine/ui/PlatformPalette.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/ColorDialog.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/NewWordDialog.h"
#include "mainwin/ui/QtText.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace text_editor_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// In these five cases the whole word "car" appears once each in cases 1, 3 and 4 and twice in case
// 5; "Boats" in case 2 matches the BOAT* pattern of the dictionary.
const Texts kTexts = {"A car in Paris.", "Boats sail to New York.", "The car and the boat.", "My car is red.",
                      "car car"};

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // ui is declared before dm, so it is already built when dm takes it.
  TDM dm{ui};
  fs::path data;
  fs::path exclusion;

  Launch() {
    data = dirs.root() / "data/TRAVEL.DBF";
    fs::create_directories(data.parent_path());
    // Two memo fields, the numeric cross variable REGION, and SCORE, a 'B' field of 8 bytes that
    // holds a double.
    auto t = DbfTable::Create(
        data, {{"TEXT", 'M', 10, 0}, {"NOTE", 'M', 10, 0}, {"REGION", 'N', 1, 0}, {"SCORE", 'B', 8, 0}});
    for (size_t i = 0; i < kTexts.size(); ++i) {
      t->Append();
      t->SetMemo(0, kTexts[i]);
      t->SetMemo(1, "note " + std::to_string(i + 1));
      // REGION alternates 1, 2, 1, 2, 1, so the window title changes from case 1 to case 2.
      t->SetNumber(2, 1 + static_cast<double>(i % 2));
      // Only the first record's SCORE holds the missing value, which the side grid shows as empty.
      t->SetNumber(3, i == 0 ? MissingValue : 2.5);
      t->Post();
    }
    t->Close();
    // The value labels for REGION: 1 is North and 2 is South.
    dirs.Write("data/TRAVEL.VLB", "REGION\t2\r\n1 = 'North'\r\n2 = 'South'\r\n");
    // PLACES holds the phrase NEW_YORK and PARIS; VEHICLES holds the pattern BOAT* and CAR.
    const fs::path dict = dirs.Write(
        "data/TRAVEL.CAT", "PLACES\r\n\tNEW_YORK (1)\r\n\tPARIS (1)\r\nVEHICLES\r\n\tBOAT* (1)\r\n\tCAR (1)\r\n");
    // The exclusion path is kept as a member, so a test can read the list back after the editor
    // adds a word to it.
    exclusion = dirs.Write("data/WORDS.EXC", "THE\r\n");
    // The options file turns on categorizing and the exclusion list by their full paths, and sets
    // font and background colours per category.
    dirs.Write("data/TRAVEL.OPT", "[Lexitune]\r\nMinFreq2=1\r\nCategorize=1\r\nCategory List=" + dict.string() +
                                      "\r\nExclusion=1\r\nExclusion List=" + exclusion.string() +
                                      "\r\n[BColors]\r\nPLACES=65535\r\n[FColors]\r\nPLACES=255\r\nVEHICLES=32768\r\n");
  }

  std::unique_ptr<TForm1> Start(const Texts& textVariables) {
    Texts args{data.string()};
    args.insert(args.end(), textVariables.begin(), textVariables.end());
    // Any number of text variables go before the "/"; REGION after it is the cross variable.
    args.insert(args.end(), {"/", "REGION"});
    auto form = test::StartMainWindow(args, dirs.folders, ui, dm);
    form->Notebook->setCurrentIndex(kFrequenciesPage);  // counts: the matched words
    return form;
  }
};

// Clicks Edit; inspect runs on the editor while it is shown, then it closes.
void Edit(TForm1& form, const std::function<void(TFieldEditor&)>& inspect) {
  // The lambda runs while the editor is modal; a test that already closed the editor is not closed
  // a second time.
  const bool shown = test::OnModal<TFieldEditor>([&] { form.EditBtn->click(); }, [&](TFieldEditor& e) {
    inspect(e);
    if (e.isVisible()) e.close();
  });
  EXPECT_TRUE(shown);
}

// The TEXT values of the data file as python3-dbfread reads them.
Texts ReadBack(const fs::path& file) {
  // The double field is left unparsed: the reader takes "B" for a memo.
  const std::string cmd =
      "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import dbfread,sys\n"
      "class P(dbfread.FieldParser):\n  def parseB(self, field, data): return None\n"
      "for r in dbfread.DBF(sys.argv[1], encoding='cp1252', parserclass=P): "
      "print(r['TEXT'].replace(chr(13)+chr(10), '|'))\" '" + file.string() + "'";
  Texts out;
  FILE* p = popen(cmd.c_str(), "r");
  // When popen fails the result is empty, and any comparison with the expected texts then fails.
  if (!p) return out;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    out.push_back(s);
  }
  pclose(p);
  return out;
}

// The colour formats the highlighter gave the memo: text -> (font, background).
std::map<std::string, std::pair<QColor, QColor>> Formats(const QPlainTextEdit& memo) {
  std::map<std::string, std::pair<QColor, QColor>> out;
  // Walks each block's layout format ranges; the key is the text the range covers, so when the
  // same word is coloured twice in one memo the later range wins.
  for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
      out[FromQString(b.text().mid(r.start, r.length))] = {r.format.foreground().color(),
                                                           r.format.background().color()};
  return out;
}

// Selects the category item whose full path matches, following CategoryTree::Next from each
// top-level row, and stops at the first match; no match records a test failure.
void Choose(QTreeView* view, const std::string& path) {
  auto* model = static_cast<CategoryTreeModel*>(view->model());
  for (int r = 0; r < model->rowCount(); ++r)
    for (CategoryItem* it = model->ItemOf(model->index(r, 0)); it; it = CategoryTree::Next(it))
      if (it->FullPath() == path) return view->setCurrentIndex(model->IndexOf(it));
  ADD_FAILURE() << path;
}

void PutCaret(QPlainTextEdit* memo, const QString& word) {
  QTextCursor c = memo->textCursor();
  // Puts the caret one character into the first occurrence, so word-at-caret actions take that
  // word; a word that is absent gives indexOf -1 and the caret goes to position 0.
  c.setPosition(static_cast<int>(memo->toPlainText().indexOf(word)) + 1);
  memo->setTextCursor(c);
}

TEST(TextEditor, ControlsCaseDisplayAndFieldList) {
  Launch l;
  auto form = l.Start({"TEXT"});
  ASSERT_TRUE(form->EditBtn->isEnabled());
  Edit(*form, [&](TFieldEditor& e) {
    EXPECT_EQ(e.size(), QSize(800, 600));
    // With one text variable the field list and its label stay hidden, and the second tab, which
    // only rich text uses, is not visible.
    EXPECT_FALSE(e.VarNames->isVisible());
    EXPECT_FALSE(e.VarNamesLabel->isVisible());
    EXPECT_EQ(e.Notebook1->tabText(0), " Edit / Highlight ");
    EXPECT_EQ(e.Notebook1->tabText(1), "   Edit   ");
    EXPECT_FALSE(e.Notebook1->isTabVisible(1));
    EXPECT_EQ(e.Fmemo->toPlainText(), "A car in Paris.");
    EXPECT_EQ(e.Panel10->text(), "1 / 5");
    // The title shows the cross variable's value label for case 1.
    EXPECT_EQ(e.windowTitle(), "  REGION: North  ");
    EXPECT_EQ(e.CategoryBox->itemText(0), "<all categories>");
    // One entry for all categories plus one for each of the two dictionary categories.
    EXPECT_EQ(e.CategoryBox->count(), 3);
    EXPECT_EQ(e.CategoryBox->width(), 200);
    const Texts popup = [&] {
      Texts t;
      for (QAction* a : e.PopupMenu1->actions()) t.push_back(FromQString(a->text()));
      return t;
    }();
    EXPECT_EQ(popup, (Texts{"To &Categorization dictionary...", "To &Exclusion list...", "&Key-Word-In-Context",
                            "Put within &Braces { }", "Put within Brackets [ ]", "Join words with hyphens"}));
    EXPECT_EQ(e.SaveDialog1.filter, "ANSI document|*.TXT");
    EXPECT_EQ(e.SaveDialog1.defaultExt, "TXT");
    EXPECT_TRUE(e.SpellBtn->isEnabled());
    EXPECT_TRUE(e.SpellAllBtn->isEnabled());
    EXPECT_EQ(e.DataGrid->toolTip(), "Press F2 or double-click on a cell to edit it");
    // The side grid: names bold and right-aligned, the missing value empty,
    // labels for values.
    e.ShowRecord->setChecked(true);
    // One row for each of the four fields: TEXT, NOTE, REGION and SCORE.
    ASSERT_EQ(e.DataGrid->rowCount(), 4);
    EXPECT_EQ(e.DataGrid->item(2, 0)->text(), "REGION:");
    EXPECT_TRUE(e.DataGrid->item(2, 0)->font().bold());
    EXPECT_TRUE(e.DataGrid->item(2, 0)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(e.DataGrid->item(2, 1)->text(), "North");
    // Row 3 is SCORE; case 1 holds the missing value, so the cell is empty, and case 2 shows 2.5.
    EXPECT_EQ(e.DataGrid->item(3, 1)->text(), "");
    ASSERT_TRUE(e.Navigate(2));
    EXPECT_EQ(e.Panel10->text(), "2 / 5");
    EXPECT_EQ(e.windowTitle(), "  REGION: South  ");
    EXPECT_EQ(e.DataGrid->item(3, 1)->text(), "2.5");
    test::SaveShot(e, "text_editor.png");
    // F1 opens the editor's help page.
    l.ui.shown.clear();
    QTest::keyClick(e.Fmemo, Qt::Key_F1);
    // F1 on the memo asks for help page 35 through the scripted services.
    EXPECT_EQ(l.ui.shown, Texts{"help: 35"});
  });
  // Ticking ShowRecord is kept in the session options after the editor closes.
  EXPECT_TRUE(form->Session().Options.ShowRecord);
  Launch two;
  // Two text variables: the field list appears, and picking NOTE loads that field's text for the
  // same case.
  auto form2 = two.Start({"TEXT", "NOTE"});
  Edit(*form2, [&](TFieldEditor& e) {
    EXPECT_TRUE(e.VarNames->isVisible());
    EXPECT_EQ(e.VarNames->count(), 2);
    e.VarNames->setCurrentIndex(1);
    EXPECT_EQ(e.FieldName(), "NOTE");
    EXPECT_EQ(e.Fmemo->toPlainText(), "note 1");
  });
}

TEST(TextEditor, EditIsPostedWhenMovingToTheNextCase) {
  Launch l;
  auto form = l.Start({"TEXT"});
  const bool recountBefore = form->Session().State.RecountNeeded;
  EXPECT_FALSE(recountBefore);
  // Closed without an edit: Recount stays off; after a posted edit, on.
  form->Recount->setEnabled(false);
  Edit(*form, [](TFieldEditor&) {});
  EXPECT_FALSE(form->Recount->isEnabled());
  EXPECT_FALSE(form->Session().State.RecountNeeded);  // highlighting is no change
  Edit(*form, [&](TFieldEditor& e) {
    e.Fmemo->moveCursor(QTextCursor::End);
    // Typing sets RecountNeeded at once; it is cleared next to show that Undo sets it too.
    QTest::keyClicks(e.Fmemo, " Rome");
    EXPECT_TRUE(form->Session().State.RecountNeeded);
    form->Session().State.RecountNeeded = false;
    e.UndoBtn->click();
    EXPECT_TRUE(form->Session().State.RecountNeeded);
    EXPECT_EQ(e.Fmemo->toPlainText(), "A car in Paris.");
    QTest::keyClicks(e.Fmemo, " Rome");
    // Ctrl+PageDown moves to the next case, which posts case 1; the read-back shows the edit on
    // disk already while the editor is still open.
    QTest::keyClick(e.Fmemo, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(e.Panel10->text(), "2 / 5");
    EXPECT_EQ(ReadBack(l.data), (Texts{"A car in Paris. Rome", kTexts[1], kTexts[2], kTexts[3], kTexts[4]}));
    // A second line: written with CR LF when the editor closes.
    QTest::keyClick(e.Fmemo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(e.Fmemo, Qt::Key_Return);
    QTest::keyClicks(e.Fmemo, "Line");
  });
  EXPECT_EQ(ReadBack(l.data),
            (Texts{"A car in Paris. Rome", kTexts[1] + "|Line", kTexts[2], kTexts[3], kTexts[4]}));
  EXPECT_TRUE(form->Recount->isEnabled());
}

// Posted as typed: a non-breaking space stays one (the document's plain
// text would give a space); a character the field's code page cannot hold
// refuses the post with its name, and nothing is written.
TEST(TextEditor, TextIsPostedAsTyped) {
  Launch l;
  auto form = l.Start({"TEXT"});
  Edit(*form, [&](TFieldEditor& e) {
    e.Fmemo->moveCursor(QTextCursor::End);
    // U+00A0 is a cp1252 character (byte 0xA0), so this edit posts.
    e.Fmemo->insertPlainText(QString(QChar(0xA0)) + "Rome");
    ASSERT_TRUE(e.Navigate(2));
    EXPECT_EQ(ReadBack(l.data)[0], "A car in Paris.\u00a0Rome");
    e.Fmemo->moveCursor(QTextCursor::End);
    e.Fmemo->insertPlainText(QString::fromUtf8(" \u2248 \u0394\u2248"));
    // The refused post keeps the editor on case 2 and writes nothing.
    EXPECT_FALSE(e.Navigate(2));
    // Each character that does not fit is named once, in the order it first appears: U+2248 comes
    // twice in the text but is listed once, before U+0394.
    EXPECT_TRUE(l.ui.Saw("Windows-1252 text, which has no U+2248, U+0394. Nothing was written."));
    EXPECT_EQ(e.Panel10->text(), "2 / 5");
    EXPECT_EQ(ReadBack(l.data)[1], kTexts[1]);
    // The editor keeps the text; taken out again, the case posts.
    QTextCursor c = e.Fmemo->textCursor();
    c.select(QTextCursor::Document);
    // Replacing the whole text with the original plus a non-breaking space removes the characters
    // that could not be written, so the post succeeds.
    c.insertText(QString::fromStdString(kTexts[1]) + QChar(0xA0));
    EXPECT_TRUE(e.Navigate(2));
  });
  EXPECT_EQ(ReadBack(l.data)[1], kTexts[1] + "\u00a0");
}

TEST(TextEditor, OffsetsHoldPastCharactersOutsideTheBasicPlane) {
  Launch l;
  auto form = l.Start({"TEXT"});
  Edit(*form, [&](TFieldEditor& e) {
    // The emoji takes two UTF-16 units, so offsets are counted in QString units: "car" at 3,
    // "boat" at 10 and the second "car" at 15 (13 if counted in code points).
    e.Fmemo->setPlainText(QString::fromUtf8("\xF0\x9F\x98\x80 car \xF0\x9F\x98\x80 boat car"));
    PutCaret(e.Fmemo, "boat");
    e.SelectWordAtCaret();
    EXPECT_EQ(e.Fmemo->textCursor().selectedText(), "boat");
    e.Fmemo->moveCursor(QTextCursor::Start);
    e.FindDialog2->FindText->setText("car");
    e.FindDialog2->WholeWord->setChecked(true);
    ASSERT_TRUE(e.FindNextInCases(*e.FindDialog2));
    // The first whole-word search finds the "car" at 3 and the second finds the one at 15.
    ASSERT_TRUE(e.FindNextInCases(*e.FindDialog2));
    EXPECT_EQ(e.Fmemo->textCursor().selectionStart(), 15);
    EXPECT_EQ(e.Fmemo->textCursor().selectedText(), "car");
  });
}

// A run over many cases: a nested command while it processes events is
// refused, and Escape stops the run instead of closing the editor.
TEST(TextEditor, ReplaceAllRunRefusesNestedCommandsAndStopsOnEscape) {
  // The run is made twice, once letting it finish and once pressing Escape at the first event
  // processing.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    test::TestFolders dirs;
    test::ScriptedUiServices ui;
    TDM dm{ui};
    const fs::path data = dirs.root() / "data/MANY.DBF";
    fs::create_directories(data.parent_path());
    // A character field of width 10 that holds 300 cases of "car"; the options file is bare, with
    // no dictionary.
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 10, 0}, {"REGION", 'N', 1, 0}});
    for (int i = 0; i < 300; ++i) {
      t->Append();
      t->SetString(0, "car");
      t->SetNumber(1, 1);
      t->Post();
    }
    t->Close();
    dirs.Write("data/MANY.OPT", "[Lexitune]\r\n");
    auto form = test::StartMainWindow({data.string(), "TEXT", "/", "REGION"}, dirs.folders, ui, dm);
    Edit(*form, [&](TFieldEditor& e) {
      e.FindDialog->FindText->setText("car");
      e.FindDialog->ReplaceText->setText("bus");
      int nested = 0;
      // The scripted services call this hook when the run yields to the event loop; the nested
      // counter makes only the first call run the checks.
      ui.onProcessEvents = [&] {
        if (nested++ > 0) return;
        EXPECT_FALSE(e.FindDialog->isEnabled());
        EXPECT_FALSE(e.NavNext->isEnabled());
        // While the run is going, a nested Replace all returns 0 and a nested Navigate or Find
        // returns false.
        EXPECT_EQ(e.ReplaceAll(*e.FindDialog), 0);
        EXPECT_FALSE(e.Navigate(2));
        EXPECT_FALSE(e.FindNextInCases(*e.FindDialog));
        if (escape) QTest::keyClick(&e, Qt::Key_Escape);
      };
      // The first case in the memo, then 256 cases before events are processed.
      EXPECT_EQ(e.ReplaceAll(*e.FindDialog), escape ? 257 : 300);
      ui.onProcessEvents = nullptr;
      EXPECT_GT(nested, 0);
      // Escape ended the run without closing the editor, and every control is enabled again.
      EXPECT_TRUE(e.isVisible());
      EXPECT_TRUE(e.FindDialog->isEnabled());
      EXPECT_TRUE(e.NavNext->isEnabled());
    });
    auto back = DbfTable::Open(data);
    // With Escape, record 257 was the last one replaced and record 258 keeps "car"; without it,
    // the first and the last record both hold "bus".
    back->Go(escape ? 258 : 300);
    EXPECT_EQ(back->GetString(0), escape ? "car" : "bus");
    back->Go(escape ? 257 : 1);
    EXPECT_EQ(back->GetString(0), "bus");
  }
}

TEST(TextEditor, ReplaceAllFromTheThirdCaseChangesThatCaseAndTheLaterOnes) {
  Launch l;
  auto form = l.Start({"TEXT"});
  Edit(*form, [&](TFieldEditor& e) {
    ASSERT_TRUE(e.Navigate(2));
    ASSERT_TRUE(e.Navigate(2));
    EXPECT_EQ(e.Panel10->text(), "3 / 5");
    // Whole word without MatchCase, so "CAR" matches "car": once in case 3, once in case 4 and
    // twice in case 5, giving 4; cases 1 and 2 come before the start.
    e.FindDialog->FindText->setText("CAR");
    e.FindDialog->ReplaceText->setText("bus");
    e.FindDialog->WholeWord->setChecked(true);
    EXPECT_EQ(e.ReplaceAll(*e.FindDialog), 4);
    EXPECT_TRUE(l.ui.Saw("4 replacements"));
    EXPECT_EQ(e.Panel10->text(), "5 / 5");
    EXPECT_EQ(e.Fmemo->toPlainText(), "bus bus");
    // Find after Replace all reports the replacements.
    e.FindDialog->FindText->setText("nowhere");
    EXPECT_FALSE(e.FindNextInCases(*e.FindDialog));
    EXPECT_EQ(l.ui.shown.back(), "info: 4 replacements");
  });
  EXPECT_EQ(ReadBack(l.data), (Texts{kTexts[0], kTexts[1], "The bus and the boat.", "My bus is red.", "bus bus"}));
}

TEST(TextEditor, SearchMovesCaseByCaseAndReportsTheEnd) {
  Launch l;
  auto form = l.Start({"TEXT"});
  Edit(*form, [&](TFieldEditor& e) {
    ReportFindDialog& d = *e.FindDialog2;
    d.FindText->setText("boat");
    // Without WholeWord, "boat" matches the start of "Boats", and the selection keeps the text's
    // own capital.
    ASSERT_TRUE(e.FindNextInCases(d));  // "Boats" of case 2
    EXPECT_EQ(e.Panel10->text(), "2 / 5");
    EXPECT_EQ(e.Fmemo->textCursor().selectedText(), "Boat");
    d.WholeWord->setChecked(true);
    ASSERT_TRUE(e.FindNextInCases(d));
    EXPECT_EQ(e.Panel10->text(), "3 / 5");
    // "The car and the boat." puts the whole word "boat" at offset 16.
    EXPECT_EQ(e.Fmemo->textCursor().selectionStart(), 16);
    EXPECT_FALSE(e.FindNextInCases(d));
    // The plain editor's not-found message has no "!", and the failed search ends on the last
    // case.
    EXPECT_EQ(l.ui.shown.back(), "info: Search string not found");
    EXPECT_EQ(e.Panel10->text(), "5 / 5");
    d.Up->setChecked(true);
    d.MatchCase->setChecked(true);
    d.FindText->setText("car");
    // Searching up with MatchCase from the end of "car car" finds offset 4, then offset 0, then
    // moves back to case 4, "My car is red.", where "car" starts at 3.
    e.Fmemo->moveCursor(QTextCursor::End);
    ASSERT_TRUE(e.FindNextInCases(d));  // the second "car" of case 5
    EXPECT_EQ(e.Fmemo->textCursor().selectionStart(), 4);
    ASSERT_TRUE(e.FindNextInCases(d));
    EXPECT_EQ(e.Fmemo->textCursor().selectionStart(), 0);
    ASSERT_TRUE(e.FindNextInCases(d));
    EXPECT_EQ(e.Panel10->text(), "4 / 5");
    EXPECT_EQ(e.Fmemo->textCursor().selectionStart(), 3);
  });
}

TEST(TextEditor, HighlightingFollowsTheCategoryAndFilingWords) {
  Launch l;
  auto form = l.Start({"TEXT"});
  const QColor blue(0, 0, 255);
  Edit(*form, [&](TFieldEditor& e) {
    ASSERT_TRUE(e.Navigate(2));  // "Boats sail to New York."
    // With only VEHICLES shown, its words are blue, other categories' words stay black, and the
    // colour button is disabled.
    e.CategoryBox->setCurrentText("VEHICLES");
    auto f = Formats(*e.Fmemo);
    EXPECT_EQ(f["Boats"].first, blue);
    EXPECT_EQ(f["New York"].first, QColor(0, 0, 0));
    EXPECT_FALSE(e.ColorBtn->isEnabled());
    // Every category in its colours (from the options file).
    l.ui.progress.clear();
    // Choosing all categories enables the colour button and applies the colours from the options
    // file.
    e.CategoryBox->setCurrentIndex(0);
    EXPECT_TRUE(e.ColorBtn->isEnabled());
    // The main window's meter showed the entries done, then hid.
    ASSERT_FALSE(l.ui.progress.empty());
    // The meter rose above zero while entries were processed and ended at 0, which hides it.
    EXPECT_GT(*std::max_element(l.ui.progress.begin(), l.ui.progress.end()), 0.0);
    EXPECT_EQ(l.ui.progress.back(), 0.0);
    f = Formats(*e.Fmemo);
    EXPECT_EQ(f["New York"].first, QColor(255, 0, 0));
    EXPECT_EQ(f["New York"].second, QColor(255, 255, 0));
    EXPECT_EQ(f["Boats"].first, QColor(0, 128, 0));
    // One word filed under the category shown: blue at once.
    e.CategoryBox->setCurrentText("VEHICLES");
    PutCaret(e.Fmemo, "sail");
    // The word at the caret is offered in capitals; filing it under VEHICLES colours it blue at
    // once and leaves the category box on VEHICLES.
    const bool asked = test::OnModal<TChangeToDlg>([&] { e.ToCategorizationClick(); }, [&](TChangeToDlg& w) {
      EXPECT_EQ(w.Text(), "SAIL");
      Choose(w.ToStr, "\\<ROOT>\\VEHICLES");
      w.OKBtn->click();
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(Formats(*e.Fmemo)["sail"].first, blue);
    EXPECT_EQ(e.CategoryBox->currentText(), "VEHICLES");
    // Filing a word into the dictionary marks the counts as needing a recount.
    EXPECT_TRUE(form->Session().State.RecountNeeded);
    // A word filed in the exclusion list: highlighted again.
    PutCaret(e.Fmemo, "to");
    // Accepting adds the word at the caret to the exclusion file after THE.
    const bool excluded = test::OnModal<TNewWord>([&] { e.ToExclusionClick(); }, [&](TNewWord& w) { w.accept(); });
    EXPECT_TRUE(excluded);
    EXPECT_EQ(ReadTextLines(l.exclusion), (Texts{"THE", "TO"}));
    // The plan of the highlighting again still holds the category's words.
    EXPECT_EQ(Formats(*e.Fmemo)["Boats"].first, blue);
  });
  // Every scripted answer queued for this test was used.
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

TEST(TextEditor, PopupEditsAndKeywordInContext) {
  Launch l;
  auto form = l.Start({"TEXT"});
  Edit(*form, [&](TFieldEditor& e) {
    ASSERT_TRUE(e.Navigate(2));  // "Boats sail to New York."
    QTextCursor c = e.Fmemo->textCursor();
    // Positions 14 to 22 cover "New York"; joining makes it "New-York".
    c.setPosition(14);
    c.setPosition(22, QTextCursor::KeepAnchor);
    e.Fmemo->setTextCursor(c);
    e.JoinHyphensClick();
    EXPECT_EQ(e.Fmemo->toPlainText(), "Boats sail to New-York.");
    PutCaret(e.Fmemo, "sail");
    // With no selection, EncloseSelection wraps the word at the caret.
    e.EncloseSelection("{", "}");
    PutCaret(e.Fmemo, "Boats");
    e.EncloseSelection("[", "]");
    EXPECT_EQ(e.Fmemo->toPlainText(), "[Boats] {sail} to New-York.");
    const auto f = Formats(*e.Fmemo);
    // Words in braces and in brackets get their own formats from the highlighter.
    EXPECT_EQ(f.at("{sail}").first, QColor(0, 0, 128));
    EXPECT_EQ(f.at("[Boats]").second, QColor(255, 255, 0));
    // 256 characters only beep.
    e.Fmemo->moveCursor(QTextCursor::End);
    e.Fmemo->insertPlainText(QString(" ") + QString(256, 'x'));
    QTextCursor all = e.Fmemo->textCursor();
    all.setPosition(static_cast<int>(e.Fmemo->toPlainText().size()) - 256);
    all.setPosition(static_cast<int>(e.Fmemo->toPlainText().size()), QTextCursor::KeepAnchor);
    e.Fmemo->setTextCursor(all);
    const int beeps = l.ui.beeps;
    e.JoinHyphensClick();
    EXPECT_EQ(l.ui.beeps, beeps + 1);
    // Undo takes back the inserted x's, because the join that only beeped changed nothing.
    e.Fmemo->undo();
    PutCaret(e.Fmemo, "to");
    // KWIC on the word at the caret switches the main window to the KWIC page with list 2 and
    // stores "TO" as the user word in the options.
    e.KeyWordInContextClick();
  });
  EXPECT_EQ(form->Notebook->currentIndex(), kKwicPage);
  EXPECT_EQ(form->KwicDlg->KWICList->currentIndex(), 2);
  EXPECT_EQ(form->KwicDlg->KwicUserWord->text().toUpper(), "TO");
  EXPECT_EQ(form->Session().Options.KwicUserWord, "TO");
}

TEST(TextEditor, ColorCodesClearAndOk) {
  Launch l;
  auto form = l.Start({"TEXT"});
  Edit(*form, [&](TFieldEditor& e) {
    // Index 0 (all categories) is selected first, because the colour button is only enabled there.
    e.CategoryBox->setCurrentIndex(0);
    const bool shown = test::OnModal<TColorDlg>([&] { e.ColorBtnClick(); }, [&](TColorDlg& d) {
      EXPECT_EQ(d.windowTitle(), "Color codes");
      EXPECT_GE(d.width(), 257);
      ASSERT_EQ(d.ColorGrid->rowCount(), 2);
      EXPECT_EQ(d.ColorGrid->rowHeight(0), 21);
      EXPECT_EQ(d.ColorGrid->item(0, 0)->foreground().color(), QColor(255, 0, 0));
      // Row 1 is VEHICLES, and its font colour as loaded from the options file appears in FColor.
      d.ColorGrid->setCurrentCell(1, 0);
      EXPECT_EQ(d.FColor->Color(), 32768);
      EXPECT_EQ(kColorCodePalette[3], 16711680);
      // A palette colour goes to the selected row's keyword only.
      d.FColor->Choose(kColorCodePalette[1]);
      EXPECT_EQ(d.Colors().at("VEHICLES").Font, 255);
      EXPECT_EQ(d.Colors().at("PLACES").Font, 255);  // as loaded
      d.BColor->Choose(kColorCodePalette[2]);
      EXPECT_EQ(d.Colors().at("VEHICLES").Background, 65280);
      EXPECT_EQ(d.ColorGrid->item(1, 0)->background().color(), QColor(0, 255, 0));
      test::SaveShot(d, "color_codes_dialog.png");
      // Clear resets every keyword, and OK saves the colours to the options file and gives them to
      // the editor.
      d.ClearBtn->click();
      d.OkBtn->click();
    });
    EXPECT_TRUE(shown);
    for (const char* k : {"PLACES", "VEHICLES"}) {
      EXPECT_EQ(e.Colors.at(k).Background, -16777211) << k;
      EXPECT_EQ(e.Colors.at(k).Font, 0) << k;
    }
    // Saved: read back from the options file.
    KeywordColors again;
    // Loading the scheme again from the options file gives the same colours as the editor holds.
    form->Session().Settings.LoadColorScheme(form->Session().State.KeywordFreqList, again, l.ui);
    EXPECT_EQ(again, e.Colors);
    EXPECT_EQ(Formats(*e.Fmemo)["car"].first, QColor(0, 0, 0));
  });
  IniFile ini = IniFile::Load(l.dirs.root() / "data/TRAVEL.OPT");
  // After Clear, no colour entry for PLACES is left in either section of the options file.
  EXPECT_FALSE(ini.ValueExists("FColors", "PLACES"));
  EXPECT_FALSE(ini.ValueExists("BColors", "PLACES"));
}

TEST(TextEditor, PrintsTheHighlightedMemoAndExportsItsLines) {
  Launch l;
  auto form = l.Start({"TEXT"});
  const fs::path pdf = l.dirs.root() / "case.pdf";
  const fs::path txt = l.dirs.root() / "case.TXT";
  Edit(*form, [&](TFieldEditor& e) {
    e.CategoryBox->setCurrentText("VEHICLES");
    // The large font keeps the blue "car" big enough to count in pixels in the 40 dpi render
    // below.
    e.Fmemo->setFont(QFont("Liberation Sans", 28));
    l.ui.Queue(PrintTarget{0, 0, pdf, false, {}});
    e.PrintClick();
    l.ui.Queue(txt);
    QTextCursor c = e.Fmemo->textCursor();
    c.movePosition(QTextCursor::End);
    // The line added before the export shows in the file as a CR LF line with e-acute as byte
    // 0xE9, and every line ends in CR LF.
    c.insertText("\ncaf\u00e9");
    e.ExportClick();
    // A file that cannot be written: a message naming it, nothing made.
    l.ui.Queue(l.dirs.root() / "no such folder" / "case.TXT");
    e.ExportClick();
    EXPECT_TRUE(l.ui.Saw("no such folder/case.TXT"));
  });
  EXPECT_FALSE(fs::exists(l.dirs.root() / "no such folder"));
  ASSERT_TRUE(fs::exists(pdf));
  FILE* p = popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r");
  std::string text;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) text += buf;
  if (p) pclose(p);
  EXPECT_NE(text.find("A car in Paris."), std::string::npos) << text;
  // The page rendered: the blue of "car" is there.
  const fs::path png = l.dirs.root() / "page";
  // pdftoppm renders the page at 40 dpi to page.png; a nonzero exit stops the test.
  ASSERT_EQ(std::system(("pdftoppm -r 40 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'").c_str()),
            0);
  QImage page(QString::fromStdString(png.string() + ".png"));
  ASSERT_FALSE(page.isNull());
  int bluePixels = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor px = page.pixelColor(x, y);
      // Counts strongly blue pixels; more than three of them show that the VEHICLES colour reached
      // the printout.
      if (px.blue() > 200 && px.red() < 80 && px.green() < 80) ++bluePixels;
    }
  EXPECT_GT(bluePixels, 3);
  EXPECT_EQ(ReadFileBytes(txt), "A car in Paris.\r\ncaf\xE9\r\n");
}

TEST(TextEditor, ImportReplacesTheTextAndAnUnreadableFileChangesNothing) {
  Launch l;
  auto form = l.Start({"TEXT"});
  const fs::path doc = l.dirs.Write("doc.txt", "Imported caf\xC3\xA9 text");
  Edit(*form, [&](TFieldEditor& e) {
    // A missing file is named in a message and leaves the memo unchanged.
    l.ui.Queue(l.dirs.root() / "missing.txt");
    e.ImportClick();
    EXPECT_TRUE(l.ui.Saw("missing.txt"));
    EXPECT_EQ(e.Fmemo->toPlainText(), "A car in Paris.");
    l.ui.Queue(doc);
    // The imported file is read as UTF-8, so "café" arrives as one character.
    e.ImportClick();
    EXPECT_EQ(e.Fmemo->toPlainText(), QString::fromUtf8("Imported caf\xC3\xA9 text"));
  });
  // Posted on close as cp1252; ReadBack prints UTF-8, so the expected é is its two UTF-8 bytes.
  EXPECT_EQ(ReadBack(l.data)[0], "Imported caf\xC3\xA9 text");
}

TEST(TextEditor, OpensAtTheKeywordInContextRow) {
  Launch l;
  auto form = l.Start({"TEXT"});
  TKwicDlg& k = *form->KwicDlg;
  // Lists the occurrences of the VEHICLES words; Order maps each displayed row to its entry in
  // Rows.
  k.SearchFor(static_cast<int>(KwicList::Included), "VEHICLES");
  ASSERT_GE(k.Order.size(), 3u);
  // The third row of the listing.
  k.KwicGrid->setCurrentIndex(k.KwicGrid->model()->index(2, 0));
  const KwicRow row = k.Rows[k.Order[2]];
  const std::string text = kTexts[row.RecNo - 1];
  Edit(*form, [&](TFieldEditor& e) {
    // The editor opens on the record of the current KWIC row.
    EXPECT_EQ(e.Panel10->text(), QString::fromStdString(std::to_string(row.RecNo) + " / 5"));
    EXPECT_EQ(e.Fmemo->toPlainText(), QString::fromStdString(text));
    // Just after the listed occurrence: the one followed by its context.
    const QString before = e.Fmemo->toPlainText().left(e.Fmemo->textCursor().position());
    EXPECT_TRUE(before.endsWith(QString::fromStdString(row.Keyword), Qt::CaseInsensitive)) << FromQString(before);
    // The text after the caret starts like the row's right context; only three characters of the
    // simplified context are compared.
    EXPECT_TRUE(QString::fromStdString(text).mid(e.Fmemo->textCursor().position()).simplified().startsWith(
        QString::fromStdString(row.Right).simplified().left(3), Qt::CaseInsensitive));
    // The category box opens on the category that was searched in KWIC.
    EXPECT_EQ(e.CategoryBox->currentText(), "VEHICLES");
  });
}

TEST(TextEditor, RichTextShowsItsPlainTextOnTheHighlightPage) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  const fs::path data = dirs.root() / "data/RICH.DBF";
  fs::create_directories(data.parent_path());
  // A single rich case with REGION 2.
  auto t = DbfTable::Create(data, {{"TEXT", 'G', 10, 0}, {"REGION", 'N', 1, 0}});
  t->Append();
  t->SetMemo(0, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 A {\\b car} in Paris.\\par}");
  t->SetNumber(1, 2);
  t->Post();
  t->Close();
  const fs::path dict = dirs.Write("data/RICH.CAT", "VEHICLES\r\n\tCAR (1)\r\n");
  dirs.Write("data/RICH.OPT", "[Lexitune]\r\nCategorize=1\r\nCategory List=" + dict.string() + "\r\n");
  auto form = test::StartMainWindow({data.string(), "TEXT", "/", "REGION"}, dirs.folders, ui, dm);
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  Edit(*form, [&](TFieldEditor& e) {
    EXPECT_TRUE(e.RichText());
    // For rich text the first tab reads " Highlight ", and the edit tab is shown and enabled.
    EXPECT_EQ(e.Notebook1->tabText(0), " Highlight ");
    EXPECT_TRUE(e.Notebook1->isTabVisible(1));
    EXPECT_TRUE(e.Notebook1->isTabEnabled(1));
    EXPECT_TRUE(e.FMemo2->isVisible());
    EXPECT_FALSE(e.Fmemo->isVisible());
    // The read-only FMemo2 replaces Fmemo and is highlighted like plain text.
    EXPECT_TRUE(e.FMemo2->isReadOnly());
    EXPECT_EQ(e.FMemo2->toPlainText().trimmed(), "A car in Paris.");
    e.CategoryBox->setCurrentText("VEHICLES");
    EXPECT_EQ(Formats(*e.FMemo2)["car"].first, QColor(0, 0, 255));
  });
}

TEST(ReportFindDialog, WholeWordsAndDirection) {
  QTextEdit editor;
  // "Cat scatter cat": "cat" starts at 0, at 5 inside "scatter", and at 12.
  editor.setPlainText("Cat scatter cat");
  ReportFindDialog d(editor, true, nullptr);
  d.FindText->setText("cat");
  struct Step {
    bool whole, up, matchCase;
    int selectionStart;  // -1: not found
  } steps[] = {{false, false, false, 0}, {false, false, false, 5}, {true, false, false, 12},
               {true, false, false, -1}, {true, true, false, 12}, {true, true, false, 0},
               {false, false, true, 5}};
  for (const Step& s : steps) {
    d.WholeWord->setChecked(s.whole);
    d.Up->setChecked(s.up);
    d.Down->setChecked(!s.up);
    d.MatchCase->setChecked(s.matchCase);
    const bool found = d.FindNext();
    EXPECT_EQ(found, s.selectionStart >= 0);
    if (found) EXPECT_EQ(editor.textCursor().selectionStart(), s.selectionStart);
    // After a failed step the caret is put at the end, so the next step starts from there.
    if (!found) editor.moveCursor(QTextCursor::End);
  }
  // Replace all takes every occurrence whatever the direction.
  d.Up->setChecked(true);
  d.WholeWord->setChecked(true);
  d.MatchCase->setChecked(false);
  d.ReplaceText->setText("dog");
  // Only the two whole words are replaced, whatever the direction, and the Up setting is kept.
  EXPECT_EQ(d.ReplaceAll(), 2);
  EXPECT_EQ(editor.toPlainText(), "dog scatter dog");
  EXPECT_TRUE(d.Up->isChecked());
}

TEST(TextEditor, ACaseThatCannotBePostedIsReportedAndKept) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  const fs::path data = dirs.root() / "data/SHORT.DBF";
  fs::create_directories(data.parent_path());
  // Character fields 12 wide, so the length limit decides whether a post is accepted.
  auto t = DbfTable::Create(data, {{"TEXT", 'C', 12, 0}, {"NOTE", 'C', 12, 0}, {"REGION", 'N', 1, 0}});
  for (const char* text : {"short one", "short two"}) {
    t->Append();
    t->SetString(0, text);
    t->SetString(1, "note");
    t->SetNumber(2, 1);
    t->Post();
  }
  t->Close();
  dirs.Write("data/SHORT.OPT", "[Lexitune]\r\n");
  auto form = test::StartMainWindow({data.string(), "TEXT", "NOTE", "/", "REGION"}, dirs.folders, ui, dm);
  Edit(*form, [&](TFieldEditor& e) {
    e.Fmemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.Fmemo, " is now too long");
    // "short one is now too long" exceeds 12 characters: the post is refused with a message, and
    // the editor stays on case 1 with the text kept.
    EXPECT_FALSE(e.Navigate(2));
    EXPECT_TRUE(ui.Saw("holds at most 12"));
    EXPECT_EQ(e.Panel10->text(), "1 / 2");
    EXPECT_EQ(e.Fmemo->toPlainText(), "short one is now too long");
    // Another variable: refused too, and the field list keeps the edited one.
    e.VarNames->setCurrentText("NOTE");
    EXPECT_EQ(e.FieldName(), "TEXT");
    EXPECT_EQ(e.VarNames->currentText(), "TEXT");
    EXPECT_EQ(e.Fmemo->toPlainText(), "short one is now too long");
    // Shortened: posted.
    QTextCursor c = e.Fmemo->textCursor();
    c.select(QTextCursor::Document);
    c.insertText("one");
    EXPECT_TRUE(e.Navigate(2));
    EXPECT_EQ(e.Panel10->text(), "2 / 2");
    // Typed at the caret on case 2 without selecting, which makes the text too long.
    QTest::keyClicks(e.Fmemo, "far too long now ");
    // Closing reports the failure and stays; corrected, the edit is posted.
    e.close();
    EXPECT_TRUE(e.isVisible());
    c = e.Fmemo->textCursor();
    c.select(QTextCursor::Document);
    c.insertText("two ok");
    e.close();
    EXPECT_FALSE(e.isVisible());
  });
  // Closing again after a refusal, with no change, drops the edit.
  Edit(*form, [&](TFieldEditor& e) {
    // The first close is refused; the second close with no change in between drops the edit, so
    // record 2 keeps "two ok".
    QTest::keyClicks(e.Fmemo, "far too long now ");
    e.close();
    EXPECT_TRUE(e.isVisible());
    e.close();
    EXPECT_FALSE(e.isVisible());
  });
  auto back = DbfTable::Open(data);
  back->Go(1);
  EXPECT_EQ(back->GetString(0), "one");
  back->Go(2);
  EXPECT_EQ(back->GetString(0), "two ok");
}

}  // namespace text_editor_test
}  // namespace lexi
