#pragma once
// `TDefWindow` ("Definitions"): a sizeable tool window that stays on top
// and shows either the senses of words from the thesaurus database (the
// word panel: candidate words at the left, one line per sense at the right)
// or the description of a category (the category panel). It is made once
// with the main window, owns the program's one `ThesaurusDatabase`, and is
// shown, filled and hidden by the windows that offer definitions while the
// main window's "View definition" is ticked.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Speller.h"
#include "engine/UiServices.h"
#include "thesaurus/WWDatabase.h"

namespace lexi {

class TDefWindow : public QWidget {
  Q_OBJECT
 public:
  // The database is programFolder's "Proof/DIru16.WWD" (any letter case).
  // The spell checker, which lists the words of a pattern, is set up from
  // spellerSetup at each use.
  TDefWindow(const std::filesystem::path& programFolder, UiServices& ui, Speller& spell,
             std::function<SpellerSetup()> spellerSetup, QWidget* parent = nullptr);
  ~TDefWindow() override;

  // ---- Controls ----
  QLabel* Panel1 = nullptr;  // hidden; its caption holds the word shown
  QWidget* WordPanel = nullptr;
  QListWidget* WordList = nullptr;
  QSplitter* Splitter1 = nullptr;
  QListWidget* Definition = nullptr;
  QPlainTextEdit* CatPanel = nullptr;

  TWWDatabase& ThesaurusDatabase() { return *database_; }

  // The word of text, or for a pattern ("HAP*") the spelling dictionary's
  // words that begin with it, in `WordList`; the first one selected and
  // its senses shown. quiet: as for ShowDefinition.
  void FindWordList(const std::string& text, bool quiet = false);
  // The senses of word in `Definition`. A database failure is shown in an
  // error box (none when quiet) and leaves `Definition` as far as it was
  // filled; the next lookup tries again.
  void ShowDefinition(const std::string& word, bool quiet = false);
  // The senses of `WordList`'s selected word.
  void WordListClick(bool quiet = false);

  // What the callers do: shown when hidden, the caption, the word panel
  // (with `FindWordList` on text) or the category panel (with the
  // description), and, when asked, the window brought to the front
  // (without taking the focus). quiet: a database failure shows no box.
  void ShowWord(const std::string& word, const std::string& text, bool toFront, bool quiet = false);
  void ShowCategory(const std::string& category, const std::string& description, bool toFront);

 signals:
  // The user closed the window.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void ShowIfHidden();
  UiServices& ui_;
  Speller& spell_;
  std::function<SpellerSetup()> spellerSetup_;
  std::filesystem::path programFolder_;
  std::unique_ptr<TWWDatabase> database_;
  bool activated_ = false;
  // A row was made current (and shown) since the last mouse press in `WordList`.
  bool rowShownSincePress_ = false;
};

}  // namespace lexi
