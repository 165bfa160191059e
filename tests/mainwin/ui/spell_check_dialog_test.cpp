// The spelling dialog's controls, and the text editor's two spelling
// buttons offscreen on data files made for the test, with the committed
// small hunspell dictionary as the only spelling dictionary. The dialog is
// answered by clicking its buttons.
#include "mainwin/ui/SpellCheckDialog.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <deque>

#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/RtfReader.h"
#include "platform/TextFile.h"
#include "tests/mainwin/SpellCaseFiles.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ModalWindow.h"

namespace lexi {
namespace spell_check_dialog_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

TEST(SpellDialog, ControlsAndAnswers) {
  const SpellQuestion q{"teh", "A cat sat on teh mat & more.", 13, {"the", "ten", "tea"}};
  {
    TSpellDlg d;
    d.Prepare(q);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Spelling");
    EXPECT_EQ(d.WordLabel->text(), "Not in dictionary:");
    EXPECT_EQ(d.WordEdit->text(), "teh");
    EXPECT_TRUE(d.WordEdit->isReadOnly());
    EXPECT_EQ(d.SentenceView->toPlainText(), "A cat sat on teh mat & more.");
    // The word is marked: bold, in its own colour.
    QTextCursor c(d.SentenceView->document());
    c.setPosition(14);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(3);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
    ASSERT_EQ(d.SuggestionList->count(), 3);
    EXPECT_EQ(d.SuggestionList->currentRow(), 0);
    EXPECT_EQ(d.ChangeToLabel->text(), "Change &to:");
    EXPECT_EQ(d.ChangeTo->text(), "the");
    const Texts captions = {FromQString(d.IgnoreBtn->text()),    FromQString(d.IgnoreAllBtn->text()),
                            FromQString(d.ChangeBtn->text()),    FromQString(d.ChangeAllBtn->text()),
                            FromQString(d.AddBtn->text()),       FromQString(d.CancelBtn->text())};
    EXPECT_EQ(captions, (Texts{"Ignore", "Ignore all", "Change", "Change all", "Add", "Cancel"}));
    test::SaveShot(d, "spell_check_dialog.png");
    d.SuggestionList->setCurrentRow(2);
    EXPECT_EQ(d.ChangeTo->text(), "tea");
    d.ChangeTo->clear();
    EXPECT_FALSE(d.ChangeBtn->isEnabled());
    EXPECT_FALSE(d.ChangeAllBtn->isEnabled());
  }
  // Each button's answer, with the text of "Change to:".
  const struct {
    QPushButton* TSpellDlg::*button;
    SpellChoice action;
    int result;
  } buttons[] = {{&TSpellDlg::IgnoreBtn, SpellChoice::Ignore, QDialog::Accepted},
                 {&TSpellDlg::IgnoreAllBtn, SpellChoice::IgnoreAll, QDialog::Accepted},
                 {&TSpellDlg::ChangeBtn, SpellChoice::Change, QDialog::Accepted},
                 {&TSpellDlg::ChangeAllBtn, SpellChoice::ChangeAll, QDialog::Accepted},
                 {&TSpellDlg::AddBtn, SpellChoice::Add, QDialog::Accepted},
                 {&TSpellDlg::CancelBtn, SpellChoice::Cancel, QDialog::Rejected}};
  for (const auto& b : buttons) {
    TSpellDlg d;
    d.Prepare(q);
    d.ChangeTo->setText("then");
    (d.*b.button)->click();
    EXPECT_EQ(d.result(), b.result);
    EXPECT_EQ(d.Answer().Action, b.action);
    EXPECT_EQ(d.Answer().ChangeTo, "then");
  }
  // Without suggestions "Change to:" holds the word; Escape cancels.
  TSpellDlg d;
  d.Prepare({"zqx", "zqx", 0, {}});
  EXPECT_EQ(d.ChangeTo->text(), "zqx");
  d.show();
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.Answer().Action, SpellChoice::Cancel);
}

// A data file of two cases (TEXT of the given type) opened in the main
// window, the committed dictionary ticked.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;
  std::unique_ptr<TForm1> form;

  Launch(const Texts& texts, char type = 'M', int width = 10, const std::string& dictionaries = "Small.dic\t") {
    test::CopySmallDictionary(dirs.folders.programFolder);
    const fs::path proof = dirs.folders.programFolder / "Proof";
    if (dictionaries.find("Gone.dic") != std::string::npos)
      for (const char* f : {"Small.dic", "Small.aff"})
        fs::copy_file(proof / f, proof / ("Gone" + std::string(f).substr(5)));
    data = dirs.root() / "data/SPELL.DBF";
    test::WriteTextCases(data, texts, type, width);
    dirs.Write("data/SPELL.OPT",
               "[Lexitune]\r\n[Spelling]\r\nDictionaries=" + dictionaries + "\r\nIgnore Words in Uppercase=0\r\n");
    form = test::StartMainWindow({data.string(), "TEXT", "/", "REGION"}, dirs.folders, ui, dm);
  }
  Texts ReadBack() const { return test::ReadBackTexts(data); }
  // Opens the editor; inspect runs while it is shown, then it closes.
  void Edit(const std::function<void(TFieldEditor&)>& inspect) {
    const bool shown = test::OnModal<TFieldEditor>([&] { form->EditBtn->click(); }, [&](TFieldEditor& e) {
      inspect(e);
      if (e.isVisible()) e.close();
    });
    EXPECT_TRUE(shown);
  }
};

// Clicks the dialog's buttons in turn while command runs; each showing is
// recorded with the word and what the memo had selected.
struct Clicks {
  std::deque<QPushButton* TSpellDlg::*> buttons;
  Texts asked;
  Texts selected;
  void Run(TFieldEditor& e, const std::function<void()>& command) {
    test::OnEachModal<TSpellDlg>(command, [&](TSpellDlg& d) {
      asked.push_back(FromQString(d.WordEdit->text()));
      QPlainTextEdit* memo = e.RichText() ? e.FMemo2 : e.Fmemo;
      selected.push_back(FromQString(memo->textCursor().selectedText()));
      if (buttons.empty()) {
        ADD_FAILURE() << "no answer left";
        d.CancelBtn->click();
        return;
      }
      (d.*buttons.front())->click();
      buttons.pop_front();
    });
    EXPECT_TRUE(buttons.empty());
  }
};

const Texts kTexts = {"teh cat sat on teh mat.", "A dog ran hmoe and teh cat."};

TEST(TextEditorSpelling, ChangeInTheCurrentDocumentChangesOnlyThatCase) {
  Launch l(kTexts);
  l.Edit([&](TFieldEditor& e) {
    ASSERT_TRUE(e.SpellBtn->isEnabled());
    // Cleared here (the window's start may have asked for a count): the
    // check itself must ask for one.
    l.form->Session().State.RecountNeeded = false;
    Clicks c{{&TSpellDlg::ChangeBtn, &TSpellDlg::IgnoreBtn}, {}, {}};
    int nested = 0;
    test::OnEachModal<TSpellDlg>([&] { e.SpellBtn->click(); }, [&](TSpellDlg& d) {
      // While the check runs no second one starts and the case stays.
      if (nested++ == 0) {
        EXPECT_FALSE(e.SpellBtn->isEnabled());
        EXPECT_FALSE(e.SpellAllBtn->isEnabled());
        EXPECT_FALSE(e.NavNext->isEnabled());
        e.SpellBtnClick();
        e.SpellAllBtnClick();
        EXPECT_FALSE(e.Navigate(2));
        test::SaveShot(e, "text_editor_spelling.png");
      }
      c.asked.push_back(FromQString(d.WordEdit->text()));
      c.selected.push_back(FromQString(e.Fmemo->textCursor().selectedText()));
      (d.*c.buttons.front())->click();
      c.buttons.pop_front();
    });
    EXPECT_EQ(nested, 2);
    EXPECT_TRUE(e.SpellBtn->isEnabled());
    EXPECT_EQ(c.asked, (Texts{"teh", "teh"}));
    EXPECT_EQ(c.selected, (Texts{"teh", "teh"}));
    EXPECT_EQ(e.Fmemo->toPlainText(), "the cat sat on teh mat.");
    EXPECT_TRUE(l.form->Session().State.RecountNeeded);
    EXPECT_FALSE(l.ui.Saw("Finished"));
    // One edit of the memo: undone at once.
    e.UndoBtn->click();
    EXPECT_EQ(e.Fmemo->toPlainText(), QString::fromStdString(kTexts[0]));
    e.Fmemo->redo();
    EXPECT_EQ(l.ReadBack(), kTexts);  // not posted before the move
    ASSERT_TRUE(e.Navigate(2));
    EXPECT_EQ(l.ReadBack(), (Texts{"the cat sat on teh mat.", kTexts[1]}));
  });
}

TEST(TextEditorSpelling, AllCasesEndWithFinishedUnlessCancelled) {
  using D = TSpellDlg;
  const struct {
    const char* name;
    std::deque<QPushButton* D::*> buttons;
    Texts asked;
    Texts result;
    bool finished;
  } cases[] = {
      {"ignore then change", {&D::IgnoreBtn, &D::IgnoreBtn, &D::ChangeBtn, &D::IgnoreBtn},
       {"teh", "teh", "hmoe", "teh"}, {kTexts[0], "A dog ran home and teh cat."}, true},
      {"change all", {&D::ChangeAllBtn, &D::ChangeBtn}, {"teh", "hmoe"},
       {"the cat sat on the mat.", "A dog ran home and the cat."}, true},
      {"cancel keeps what was posted", {&D::ChangeBtn, &D::ChangeBtn, &D::CancelBtn}, {"teh", "teh", "hmoe"},
       {"the cat sat on the mat.", kTexts[1]}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Launch l(kTexts);
    l.Edit([&](TFieldEditor& e) {
      Clicks c{k.buttons, {}, {}};
      c.Run(e, [&] { e.SpellAllBtn->click(); });
      EXPECT_EQ(c.asked, k.asked);
      // Each showing selected the word in the case shown.
      EXPECT_EQ(c.selected, k.asked);
      EXPECT_EQ(l.ui.Saw("info: Finished"), k.finished);
      EXPECT_EQ(l.ReadBack(), k.result);
      // The display shows where the walk ended.
      EXPECT_EQ(e.Panel10->text(), "2 / 2");
      EXPECT_EQ(FromQString(e.Fmemo->toPlainText()), k.result[1]);
      EXPECT_TRUE(e.SpellAllBtn->isEnabled());
    });
  }
}

TEST(TextEditorSpelling, TheCurrentDocumentCheckKeepsTypedEditsAndNothingElseChangesTheMemo) {
  Launch l(kTexts);
  l.Edit([&](TFieldEditor& e) {
    // A typed edit, not posted, with a character the code page lacks.
    QTextCursor c = e.Fmemo->textCursor();
    c.setPosition(0);
    c.insertText(QString::fromUtf8("\u4E2D "));
    e.Fmemo->setTextCursor(c);
    ASSERT_TRUE(e.Fmemo->document()->isModified());
    const QString typed = e.Fmemo->toPlainText();
    Texts selected;
    test::OnEachModal<TSpellDlg>([&] { e.SpellBtn->click(); }, [&](TSpellDlg& d) {
      selected.push_back(FromQString(e.Fmemo->textCursor().selectedText()));
      // The commands that edit the memo wait; Escape does not close it.
      e.EncloseSelection("[", "]");
      e.JoinHyphensClick();
      e.reject();
      EXPECT_EQ(e.Fmemo->toPlainText(), typed);
      d.IgnoreBtn->click();
    });
    EXPECT_EQ(selected, (Texts{"teh", "teh"}));
    EXPECT_EQ(e.Fmemo->toPlainText(), typed);
    EXPECT_TRUE(e.Fmemo->document()->isModified());
    EXPECT_TRUE(e.Fmemo->document()->isUndoAvailable());
    EXPECT_TRUE(e.isVisible());
    // The stop asked during the check does not outlive it.
    EXPECT_FALSE(l.ui.StopRequested());
    // The field cannot hold that character: it goes before the editor closes.
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  });
}

TEST(TextEditorSpelling, TheWordIsSelectedAfterLineBreaks) {
  Launch l({"A cat.\r\n\r\nteh dog\r\nhmoe", "A cat."});
  l.Edit([&](TFieldEditor& e) {
    Clicks c{{&TSpellDlg::IgnoreBtn, &TSpellDlg::IgnoreBtn}, {}, {}};
    c.Run(e, [&] { e.SpellAllBtn->click(); });
    EXPECT_EQ(c.asked, (Texts{"teh", "hmoe"}));
    EXPECT_EQ(c.selected, c.asked);
  });
}

TEST(TextEditorSpelling, AMissingDictionaryIsReportedOncePerOpeningAndTheCheckGoesOn) {
  // A ticked dictionary whose files go away after the window started.
  Launch l(kTexts, 'M', 10, "Gone.dic\tSmall.dic\t");
  for (const char* f : {"Gone.dic", "Gone.aff"}) fs::remove(l.dirs.folders.programFolder / "Proof" / f);
  l.Edit([&](TFieldEditor& e) {
    for (int i = 0; i < 2; ++i) {
      Clicks c{{&TSpellDlg::CancelBtn}, {}, {}};
      c.Run(e, [&] { e.SpellBtn->click(); });
      EXPECT_EQ(c.asked, (Texts{"teh"}));
    }
  });
  EXPECT_EQ(std::count(l.ui.shown.begin(), l.ui.shown.end(), "info: Gone.dic dictionary file not found!"), 1);
}

TEST(TextEditorSpelling, AddedWordIsNotAskedInTheNextCase) {
  Launch l(kTexts);
  l.Edit([&](TFieldEditor& e) {
    Clicks c{{&TSpellDlg::AddBtn, &TSpellDlg::IgnoreBtn}, {}, {}};
    c.Run(e, [&] { e.SpellAllBtn->click(); });
    EXPECT_EQ(c.asked, (Texts{"teh", "hmoe"}));
  });
  EXPECT_EQ(ReadTextLines(l.dirs.folders.programFolder / "Proof" / "CUSTOM.DIC"), (Texts{"teh"}));
}

TEST(TextEditorSpelling, ACaseTooLongForItsFieldStopsTheWalkWithTheChangeKept) {
  Launch l({"a hmoe", "teh"}, 'C', 8);
  l.Edit([&](TFieldEditor& e) {
    test::OnEachModal<TSpellDlg>([&] { e.SpellAllBtn->click(); }, [&](TSpellDlg& d) {
      d.ChangeTo->setText("homestead");
      d.ChangeBtn->click();
    });
    EXPECT_TRUE(l.ui.Saw("holds at most 8"));
    EXPECT_TRUE(l.ui.Saw("The change stays in the editor; closing the editor now drops it."));
    EXPECT_FALSE(l.ui.Saw("Finished"));
    EXPECT_EQ(e.Panel10->text(), "1 / 2");
    EXPECT_EQ(e.Fmemo->toPlainText(), "a homestead");
    EXPECT_TRUE(e.Fmemo->document()->isModified());
  });
  EXPECT_EQ(l.ReadBack(), (Texts{"a hmoe", "teh"}));
}

TEST(TextEditorSpelling, RichTextChangeKeepsTheBookmarkOverTheCorrectedWord) {
  const std::string rich =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b cat} sat on "
      "{\\*\\bkmkstart CODE:1}teh{\\*\\bkmkend CODE:1} mat.\\par}";
  Launch l({rich, "{\\rtf1\\ansi hmoe\\par}"}, 'G');
  l.Edit([&](TFieldEditor& e) {
    ASSERT_TRUE(e.RichText());
    ASSERT_TRUE(e.SpellBtn->isEnabled());
    // Cleared here (the window's start may have asked for a count): the
    // check itself must ask for one.
    l.form->Session().State.RecountNeeded = false;
    Clicks c{{&TSpellDlg::ChangeBtn}, {}, {}};
    c.Run(e, [&] { e.SpellBtn->click(); });
    EXPECT_EQ(c.asked, (Texts{"teh"}));
    EXPECT_EQ(c.selected, (Texts{"teh"}));
    EXPECT_EQ(e.FMemo2->toPlainText().trimmed(), "The cat sat on the mat.");
    EXPECT_TRUE(l.form->Session().State.RecountNeeded);
  });
  auto t = DbfTable::Open(l.data);
  t->Go(1);
  const std::string stored = t->GetString(0);
  const RtfText back = ReadRtf(stored);
  EXPECT_EQ(back.text, "The cat sat on the mat.\r\n");
  ASSERT_EQ(back.bookmarks.size(), 1u);
  EXPECT_EQ(back.text.substr(back.bookmarks[0].start, back.bookmarks[0].length), "the");
  // Every other byte as it was.
  std::string expected = rich;
  expected.replace(rich.find("}teh{") + 1, 3, "the");
  EXPECT_EQ(stored, expected);
  t->Go(2);
  EXPECT_EQ(t->GetString(0), "{\\rtf1\\ansi hmoe\\par}");
}

// Edits typed on the edit page are posted before the check, which patches
// what was stored; the edit page then shows the corrected case.
TEST(TextEditorSpelling, RichCasePostsTheEditPageFirst) {
  const std::string rich = "{\\rtf1\\ansi The {\\b cat} sat on teh mat.\\par}";
  Launch l({rich, "{\\rtf1\\ansi fine\\par}"}, 'G');
  l.Edit([&](TFieldEditor& e) {
    ASSERT_TRUE(e.RichText());
    e.Notebook1->setCurrentIndex(1);
    QTextCursor c(e.RichMemo->Editor->document());
    c.setPosition(0);
    c.insertText("A good ");
    ASSERT_TRUE(e.RichMemo->Modified());
    Clicks clicks{{&TSpellDlg::ChangeBtn}, {}, {}};
    clicks.Run(e, [&] { e.SpellBtn->click(); });
    EXPECT_EQ(clicks.asked, (Texts{"teh"}));
    EXPECT_FALSE(e.RichMemo->Modified());
    EXPECT_EQ(e.RichMemo->PlainText(), "A good The cat sat on the mat.\r\n");
  });
  auto t = DbfTable::Open(l.data);
  t->Go(1);
  const RtfText back = ReadRtf(t->GetString(0));
  EXPECT_EQ(back.text, "A good The cat sat on the mat.\r\n");
  // The bold word kept its format.
  EXPECT_NE(t->GetString(0).find("{\\b cat}"), std::string::npos);
}

}  // namespace spell_check_dialog_test
}  // namespace lexi
