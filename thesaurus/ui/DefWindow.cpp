/*
 * Builds and drives the definitions tool window, where only one of the word panel and the category
 * panel is visible at a time. ShowWord fills WordList through FindWordList, which selects the
 * first row with signals blocked and then calls WordListClick itself. WordListClick passes the
 * current row's text to ShowDefinition, which looks it up in the owned database and lists one line
 * per synset. A row the user makes current, or clicks, takes the same WordListClick path;
 * rowShownSincePress_ is shared by the event filter and both signal handlers so that one click
 * does not look a word up twice.
 */
#include "thesaurus/ui/DefWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <exception>
#include <vector>

#include "engine/UiHelpers.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "thesaurus/Definitions.h"

namespace lexi {

namespace defwindow_impl {

constexpr PlatformColor kCategoryBackground = 12713983;  // pale yellow
constexpr int kFontPixels = 12;
// Starting width of the word list; the sense list starts at four times it (160 and 640 pixels) and
// takes any extra width through its stretch factor.
constexpr int kWordListWidth = 160;

QFont ArialFont() {
  QFont f("Arial");
  f.setPixelSize(kFontPixels);
  return f;
}

// A description's lines as the text box holds them.
QString DescriptionText(std::string description) {
  // Every CR LF pair becomes one LF, so "A\r\nB" becomes "A\nB"; a lone CR or LF is left as it is.
  for (size_t at; (at = description.find("\r\n")) != std::string::npos;) description.replace(at, 2, "\n");
  return ToQString(description);
}

}  // namespace defwindow_impl

// The database object is made here from the folder's file name but is first read in
// ShowDefinition; programFolder_ is kept so that ShowDefinition can resolve the file name again.
TDefWindow::TDefWindow(const std::filesystem::path& programFolder, UiServices& ui, Speller& spell,
                       std::function<SpellerSetup()> spellerSetup, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(ui),
      spell_(spell),
      spellerSetup_(std::move(spellerSetup)),
      programFolder_(programFolder),
      database_(std::make_unique<TWWDatabase>(ThesaurusDatabaseFile(programFolder))) {
  setObjectName("DefWindow");
  setWindowTitle("Definitions");
  setFont(defwindow_impl::ArialFont());
  BuildWindow();
}

TDefWindow::~TDefWindow() = default;

void TDefWindow::BuildWindow() {
  Panel1 = new QLabel(this);
  Panel1->setObjectName("Panel1");
  Panel1->hide();

  WordPanel = new QWidget(this);
  WordPanel->setObjectName("WordPanel");
  Splitter1 = new QSplitter(Qt::Horizontal, WordPanel);
  Splitter1->setObjectName("Splitter1");
  WordList = new QListWidget(Splitter1);
  WordList->setObjectName("WordList");
  Definition = new QListWidget(Splitter1);
  Definition->setObjectName("Definition");
  Splitter1->addWidget(WordList);
  Splitter1->addWidget(Definition);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({defwindow_impl::kWordListWidth, 4 * defwindow_impl::kWordListWidth});
  auto* words = new QHBoxLayout(WordPanel);
  words->setContentsMargins(0, 0, 0, 0);
  words->addWidget(Splitter1);

  CatPanel = new QPlainTextEdit(this);
  CatPanel->setObjectName("CatPanel");
  CatPanel->setReadOnly(true);
  CatPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CatPanel->setFont(defwindow_impl::ArialFont());
  QPalette palette = CatPanel->palette();
  palette.setColor(QPalette::Base, ToQColor(defwindow_impl::kCategoryBackground));
  CatPanel->setPalette(palette);
  CatPanel->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(WordPanel, 1);
  layout->addWidget(CatPanel, 1);

  // Every row made current is shown, by the keyboard or the mouse (a press
  // and a drag to another row included). A click shows its word again
  // unless its press has just shown it.
  WordList->viewport()->installEventFilter(this);
  connect(WordList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    rowShownSincePress_ = true;
    WordListClick();
  });
  connect(WordList, &QListWidget::itemClicked, this, [this] {
    if (!rowShownSincePress_) WordListClick();
  });
}

bool TDefWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only a press on the list's viewport clears the flag; the event is passed on to the base
  // filter, so the list still handles the press.
  if (watched == WordList->viewport() && event->type() == QEvent::MouseButtonPress) rowShownSincePress_ = false;
  return QWidget::eventFilter(watched, event);
}

void TDefWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placement and width are set on the first show only; later shows keep wherever the user left
  // the window.
  if (activated_) return;
  activated_ = true;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const FirstActivationPlace p = DefWindowFirstPlace(s->geometry().width());
  move(p.Left, p.Top);
  // Only the width comes from the computed place; the height stays as it is.
  resize(p.Width, height());
}

void TDefWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Closed();
}

void TDefWindow::FindWordList(const std::string& text, bool quiet) {
  {
    // Clearing with signals blocked keeps currentRowChanged from firing a lookup while the list is
    // emptied; this blocker's name hides the quiet parameter only inside this block.
    const QSignalBlocker quiet(WordList);
    WordList->clear();
  }
  bool ok = true;
  // The speller is set up again from spellerSetup_ on every call, so pattern lookups follow the
  // current settings.
  ConfigureSpeller(spell_, spellerSetup_(), ui_, ok);
  Definition->clear();
  const WordListRequest request = ParseWordListText(text);
  QStringList items;
  if (request.Pattern) {
    std::vector<std::string> words;
    GetPrefixWords(spell_, request.Text, words);
    for (const std::string& w : words) items << ToQString(w);
  } else {
    items << ToQString(request.Text);
  }
  {
    // setCurrentRow(0) is blocked as well, because the handler would look the word up without the
    // caller's quiet flag; the lookup after the block passes it explicitly.
    const QSignalBlocker quiet(WordList);
    WordList->addItems(items);
    if (WordList->count() > 0) WordList->setCurrentRow(0);
  }
  if (WordList->count() > 0) WordListClick(quiet);
}

void TDefWindow::WordListClick(bool quiet) {
  const QListWidgetItem* item = WordList->currentItem();
  // With no current row nothing is looked up, and Definition keeps what it held.
  if (item) ShowDefinition(FromQString(item->text()), quiet);
}

void TDefWindow::ShowDefinition(const std::string& word, bool quiet) {
  Definition->clear();
  Panel1->setText(ToQString(word));
  try {
    // A file put in place since the last lookup is found in any letter case.
    std::error_code missing;
    // Only while the database is closed and its file is not found is the file name resolved again;
    // the error_code form keeps exists from throwing.
    if (!database_->IsOpen() && !std::filesystem::exists(database_->FileName(), missing))
      database_->SetFileName(ThesaurusDatabaseFile(programFolder_));
    database_->Lookup(word);
  } catch (const std::exception& e) {
    // On a failure Definition stays empty, because it was cleared above and lines are added only
    // after a lookup succeeds.
    if (!quiet) ShowErrorBox(ui_, e.what());
    return;
  }
  const TWordLookup& results = database_->Results();
  QStringList lines;
  for (size_t i = 0; i < results.Count(); ++i) lines << ToQString(DefinitionLine(results.SynsetAt(i)));
  Definition->addItems(lines);
}

void TDefWindow::ShowIfHidden() {
  if (isHidden()) show();
}

void TDefWindow::ShowWord(const std::string& word, const std::string& text, bool toFront, bool quiet) {
  ShowIfHidden();
  setWindowTitle(ToQString(std::string(kWordDefinitionCaption) + word));
  CatPanel->hide();
  WordPanel->show();
  FindWordList(text, quiet);
  // In front, but the focus stays where the user is working.
  if (toFront) raise();
}

void TDefWindow::ShowCategory(const std::string& category, const std::string& description, bool toFront) {
  ShowIfHidden();
  WordPanel->hide();
  CatPanel->show();
  CatPanel->setPlainText(defwindow_impl::DescriptionText(description));
  setWindowTitle(ToQString(std::string(kCategoryDefinitionCaption) + category));
  if (toFront) raise();
}

}  // namespace lexi
