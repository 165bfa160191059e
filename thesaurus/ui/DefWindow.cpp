#include "thesaurus/ui/DefWindow.h"

#include <QApplication>
#include <QCloseEvent>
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
constexpr int kWordListWidth = 160;

QFont ArialFont() {
  QFont f("Arial");
  f.setPixelSize(kFontPixels);
  return f;
}

// A description's lines as the text box holds them.
QString DescriptionText(std::string description) {
  for (size_t at; (at = description.find("\r\n")) != std::string::npos;) description.replace(at, 2, "\n");
  return ToQString(description);
}

}  // namespace defwindow_impl

TDefWindow::TDefWindow(const std::filesystem::path& programFolder, UiServices& ui, Speller& spell,
                       std::function<SpellerSetup()> spellerSetup, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(ui),
      spell_(spell),
      spellerSetup_(std::move(spellerSetup)),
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

  // A click shows the clicked word; so does a move by the keyboard. The
  // row a mouse press makes current is shown once, at the click.
  connect(WordList, &QListWidget::itemClicked, this, [this] { WordListClick(); });
  connect(WordList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && QApplication::mouseButtons() == Qt::NoButton) WordListClick();
  });
}

void TDefWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activated_) return;
  activated_ = true;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const FirstActivationPlace p = DefWindowFirstPlace(s->geometry().width());
  move(p.Left, p.Top);
  resize(p.Width, height());
}

void TDefWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Closed();
}

void TDefWindow::FindWordList(const std::string& text) {
  {
    const QSignalBlocker quiet(WordList);
    WordList->clear();
  }
  bool ok = true;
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
    const QSignalBlocker quiet(WordList);
    WordList->addItems(items);
    if (WordList->count() > 0) WordList->setCurrentRow(0);
  }
  if (WordList->count() > 0) WordListClick();
}

void TDefWindow::WordListClick() {
  const QListWidgetItem* item = WordList->currentItem();
  if (item) ShowDefinition(FromQString(item->text()));
}

void TDefWindow::ShowDefinition(const std::string& word) {
  Definition->clear();
  Panel1->setText(ToQString(word));
  try {
    database_->Lookup(word);
  } catch (const std::exception& e) {
    ShowErrorBox(ui_, e.what());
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

void TDefWindow::ShowWord(const std::string& word, const std::string& text, bool toFront) {
  ShowIfHidden();
  setWindowTitle(ToQString(std::string(kWordDefinitionCaption) + word));
  CatPanel->hide();
  WordPanel->show();
  FindWordList(text);
  if (toFront) {
    raise();
    activateWindow();
  }
}

void TDefWindow::ShowCategory(const std::string& category, const std::string& description, bool toFront) {
  ShowIfHidden();
  WordPanel->hide();
  CatPanel->show();
  CatPanel->setPlainText(defwindow_impl::DescriptionText(description));
  setWindowTitle(ToQString(std::string(kCategoryDefinitionCaption) + category));
  if (toFront) {
    raise();
    activateWindow();
  }
}

}  // namespace lexi
