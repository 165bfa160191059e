/*
 * Shows, for an item of a KeywordClusterResult run, its proximity rows as a text plot under a
 * scale and as a table. SetRun stores the run, its source and unit and fills the word list.
 * ShowPage lays out the top controls and calls TheWordListChange, which rebuilds rows_ with
 * ProximityRows and feeds the table model, the plot lines and the scale from them. Changes of
 * selection or tab refresh the keyword search (keyword runs only, passed to host_.retrieve), the
 * document grid (case runs only) and the buttons. Save, print and copy turn the plot into a banded
 * picture, or the table into a grid source, through the host's callbacks.
 */
#include "maps/ui/ProximityPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/GridSource.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/CaseText.h"
#include "engine/DataModule.h"
#include "maps/CaseList.h"
#include "engine/ui/PictureSaving.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace proximity_page_impl {

// Light yellow behind the plot's lines in its picture.
const QColor kPlotBackground(255, 255, 191);

// The scale above the plot: a base line and the ticks 1.0 .. 0.0 at the
// indentation each value gets in the plot's font.
class ProximityScale : public QWidget {
 public:
  explicit ProximityScale(QWidget* parent) : QWidget(parent) {}
  void Set(const QFont& plotFont, int multiplier, int offset) {
    plotFont_ = plotFont;
    multiplier_ = multiplier;
    offset_ = offset;
    // The layout must leave room for the labels above the ticks.
    setMinimumHeight(ScaleHeight());
    update();
  }
  // Example: a label font 16 pixels high gives 28. The base line is then at 24, the ticks run from
  // 19 to 24 and the labels sit on 17.
  int ScaleHeight() const { return QFontMetrics(font()).height() + 12; }
  // Paints the scale at the top of a band of the given width.
  void PaintScale(QPainter& p, int width) const {
    const QFontMetrics plot(plotFont_);
    const QFontMetrics labels(font());
    const int base = ScaleHeight() - 4;
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawLine(0, base, width, base);
    // The ticks are measured in the plot's font, so each tick lands where that value's indentation
    // falls in a plot line. offset_ adds the list's frame and margin.
    for (const ScaleTick& t : ProximityScaleTicks(multiplier_, [&](const std::string& s) {
           return plot.horizontalAdvance(ToQString(s));
         })) {
      const int x = offset_ + t.x;
      p.drawLine(x, base - 5, x, base);
      const QString label = ToQString(t.label);
      const int w = labels.horizontalAdvance(label);
      // Each label is centred on its tick.
      p.drawText(x - w / 2, base - 7, label);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintScale(p, width());
  }

 private:
  QFont plotFont_;
  int multiplier_ = kScaleMultiplierDefault;
  int offset_ = 0;
};

// Only valid for ScalePanel, which the constructor creates as a ProximityScale.
ProximityScale* ScaleOf(QWidget* w) { return static_cast<ProximityScale*>(w); }

}  // namespace proximity_page_impl

using namespace proximity_page_impl;

// ---- The table's model ----

void ProximityTableModel::SetRows(std::vector<std::string> headings, std::vector<ProximityRow> rows) {
  beginResetModel();
  headings_ = std::move(headings);
  rows_ = std::move(rows);
  endResetModel();
}

int ProximityTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // An empty result still shows one row; data returns nothing for it, because its row is not below
  // rows_.size().
  return std::max<int>(1, static_cast<int>(rows_.size()));
}

int ProximityTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ProximityTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  // The whole row is formatted for each cell asked for. Columns beyond the formatted cells stay
  // empty.
  const std::vector<std::string> cells = ProximityCells(rows_[static_cast<size_t>(index.row())]);
  return index.column() < static_cast<int>(cells.size()) ? ToQString(cells[static_cast<size_t>(index.column())])
                                                         : QVariant();
}

QVariant ProximityTableModel::headerData(int section, Qt::Orientation o, int role) const {
  // Only horizontal headers exist; the vertical header is hidden.
  if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 || section >= static_cast<int>(headings_.size()))
    return {};
  return ToQString(headings_[static_cast<size_t>(section)]);
}

// ---- The page ----

TProximityPage::TProximityPage(ProximityHost host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
  setObjectName("ProximityPage");
  auto* column = new QVBoxLayout(this);
  // The top panel places its controls by hand: the list is sized to its
  // items on every showing.
  TopPanel = new QWidget(this);
  TopPanel->setObjectName("TopPanel");
  TheWordList = new QComboBox(TopPanel);
  TheWordList->setObjectName("TheWordList");
  SearchBtn = new QPushButton("Search", TopPanel);
  SearchBtn->setObjectName("ProximitySearchBtn");
  SearchText = new QLabel(TopPanel);
  SearchText->setObjectName("SearchText");
  ViewDocuments = new QCheckBox("View documents", TopPanel);
  ViewDocuments->setObjectName("ViewDocuments");
  auto* scaleLabel = new QLabel("Scale:", TopPanel);
  scaleLabel->setObjectName("ScaleLabel");
  ScaleMultiplier = new QSpinBox(TopPanel);
  ScaleMultiplier->setObjectName("ScaleMultiplier");
  ScaleMultiplier->setRange(kScaleMultiplierMin, kScaleMultiplierMax);
  ScaleMultiplier->setSingleStep(kScaleMultiplierStep);
  ScaleMultiplier->setValue(kScaleMultiplierDefault);
  // Room for two rows of controls: the word list and Search, then the scale and View documents.
  TopPanel->setMinimumHeight(2 * SearchBtn->sizeHint().height() + 14);
  column->addWidget(TopPanel);

  ProximityPages = new QTabWidget(this);
  ProximityPages->setObjectName("ProximityPages");
  auto* plot = new QWidget(ProximityPages);
  auto* plotColumn = new QVBoxLayout(plot);
  ScalePanel = new ProximityScale(plot);
  ScalePanel->setObjectName("ScalePanel");
  plotColumn->addWidget(ScalePanel);
  CoocMemo = new QListWidget(plot);
  CoocMemo->setObjectName("CoocMemo");
  CoocMemo->setUniformItemSizes(true);
  plotColumn->addWidget(CoocMemo, 3);
  DocGrid = new QTableWidget(plot);
  DocGrid->setObjectName("DocGrid");
  DocGrid->setColumnCount(3);
  DocGrid->verticalHeader()->hide();
  DocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DocGrid->setWordWrap(true);
  // The two texts share the width left by the variable names.
  DocGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  DocGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  DocGrid->hide();
  plotColumn->addWidget(DocGrid, 2);
  ProximityPages->addTab(plot, "Proximity Plot");
  CoocGrid = new QTableView(ProximityPages);
  CoocGrid->setObjectName("CoocGrid");
  model_ = new ProximityTableModel(CoocGrid);
  CoocGrid->setModel(model_);
  CoocGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CoocGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  CoocGrid->verticalHeader()->hide();
  CoocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ProximityPages->addTab(CoocGrid, "Table");
  column->addWidget(ProximityPages, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  CopyBtn = button("ProximityCopyBtn", "Copy");
  SaveBtn = button("ProximitySaveBtn", "Save");
  PrintBtn = button("ProximityPrintBtn", "Print");
  column->addLayout(buttons);

  // A new scale rebuilds the rows and the plot, like a new item.
  connect(TheWordList, &QComboBox::currentIndexChanged, this, [this] { TheWordListChange(); });
  connect(ScaleMultiplier, &QSpinBox::valueChanged, this, [this] { TheWordListChange(); });
  // ChooseItem ignores text that is not an exact entry of the word list.
  connect(CoocMemo, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ChooseItem(FromQString(item->text().trimmed())); });
  connect(CoocGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Only the first column of a real row chooses; the blank row of an empty table is skipped.
    if (index.column() == 0 && index.row() < static_cast<int>(rows_.size()))
      ChooseItem(rows_[static_cast<size_t>(index.row())].name);
  });
  connect(CoocMemo, &QListWidget::currentRowChanged, this, [this] {
    ShowSearchState();
    ShowDocuments();
  });
  connect(CoocGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    ShowSearchState();
    ShowDocuments();
  });
  connect(ProximityPages, &QTabWidget::currentChanged, this, [this] {
    ShowSearchState();
    ShowDocuments();
    ShowButtons();
  });
  connect(ViewDocuments, &QCheckBox::toggled, this, [this] { ShowDocuments(); });
  connect(SearchBtn, &QPushButton::clicked, this, &TProximityPage::SearchBtnClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TProximityPage::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &TProximityPage::PrintClick);
  connect(CopyBtn, &QPushButton::clicked, this, &TProximityPage::CopyClick);
  ShowButtons();
  ShowSearchState();
}

void TProximityPage::SetRun(std::shared_ptr<const KeywordClusterResult> run, const ProximitySource& source,
                            int unit) {
  run_ = std::move(run);
  source_ = source;
  // source_.run points into this page's own shared_ptr, so the run stays alive while the source
  // refers to it.
  source_.run = run_.get();
  unit_ = unit;
  itemOf_.clear();
  // Clearing and refilling the list would call TheWordListChange for each change. Rows are rebuilt
  // on the next ShowPage instead.
  const QSignalBlocker block(TheWordList);
  TheWordList->clear();
  if (run_) {
    // Names map to their 1-based position in ItemNames. With a repeated name, emplace keeps the
    // first.
    for (size_t i = 0; i < run_->ItemNames.size(); ++i) itemOf_.emplace(run_->ItemNames[i], static_cast<int>(i) + 1);
    for (const std::string& name : ProximityWordList(*run_)) TheWordList->addItem(ToQString(name));
  }
  const bool cases = source_.cases;
  ViewDocuments->setVisible(cases);
  // A hidden box is also unchecked, so ShowDocuments stays off for keyword runs.
  if (!cases) ViewDocuments->setChecked(false);
  rows_.clear();
  model_->SetRows({}, {});
  CoocMemo->clear();
}

void TProximityPage::PlaceTopControls() {
  const QFontMetrics fm(TheWordList->font());
  int widest = 0;
  for (int i = 0; i < TheWordList->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(TheWordList->itemText(i)));
  const int left = 8, top = 6;
  // The panel width less the left margin, the button, a gap of 10 and a right margin of 8.
  const int room = TopPanel->width() - left - SearchBtn->sizeHint().width() - 10 - 8;
  // Example: items 120 wide give 200, the least width; items 300 wide with room for 250 give 250.
  // A panel too narrow gives 0.
  const int width = std::max(0, std::min(std::max(widest + 20, 200), room));
  TheWordList->setGeometry(left, top, width, TheWordList->sizeHint().height());
  const int buttonX = TheWordList->geometry().right() + 1 + 10;
  SearchBtn->setGeometry(buttonX, top, SearchBtn->sizeHint().width(), SearchBtn->sizeHint().height());
  SearchText->move(SearchBtn->geometry().right() + 1 + 5, top + 4);
  SearchText->resize(std::max(0, TopPanel->width() - SearchText->x()), SearchText->sizeHint().height());
  ViewDocuments->move(buttonX, SearchBtn->geometry().bottom() + 4);
  ViewDocuments->resize(ViewDocuments->sizeHint());
  // The label is local to the constructor, so it is found by its object name.
  auto* scaleLabel = TopPanel->findChild<QLabel*>("ScaleLabel");
  const int row2 = TheWordList->geometry().bottom() + 6;
  scaleLabel->move(left, row2 + 3);
  scaleLabel->resize(scaleLabel->sizeHint());
  ScaleMultiplier->setGeometry(left + scaleLabel->sizeHint().width() + 6, row2, ScaleMultiplier->sizeHint().width(),
                               ScaleMultiplier->sizeHint().height());
}

void TProximityPage::ShowPage() {
  PlaceTopControls();
  TheWordListChange();
}

std::string TProximityPage::ChosenItem() const { return FromQString(TheWordList->currentText()); }

void TProximityPage::TheWordListChange() {
  rows_.clear();
  const std::string item = ChosenItem();
  const auto found = itemOf_.find(item);
  // With no run or an unknown item, rows_ stays empty, but the headings are still set.
  if (run_ && found != itemOf_.end()) rows_ = ProximityRows(source_, found->second);
  model_->SetRows(ProximityHeadings(source_), rows_);
  const bool hidden = ProximityCountsHidden(source_);
  // Columns 1 to 3 hold counts, hidden when the source says so.
  for (int c = 1; c <= 3; ++c) CoocGrid->setColumnHidden(c, hidden);
  CoocMemo->clear();
  if (run_ && found != itemOf_.end()) {
    QStringList lines;
    for (const std::string& line : ProximityPlotLines(item, rows_, ScaleMultiplier->value())) lines << ToQString(line);
    CoocMemo->addItems(lines);
  }
  // The ticks line up with the text of the plot's lines.
  ScaleOf(ScalePanel)->Set(CoocMemo->font(), ScaleMultiplier->value(), CoocMemo->frameWidth() + 2);
  ShowSearchState();
  ShowDocuments();
  ShowButtons();
}

void TProximityPage::ChooseItem(const std::string& name) {
  const int index = TheWordList->findText(ToQString(name), Qt::MatchExactly);
  // A new index raises currentIndexChanged, which runs TheWordListChange; the current item does
  // nothing.
  if (index >= 0 && index != TheWordList->currentIndex()) TheWordList->setCurrentIndex(index);
}

std::string TProximityPage::SearchPartner() const {
  if (source_.cases || rows_.empty()) return {};
  if (ProximityPages->currentIndex() == 0) {
    const int line = CoocMemo->currentRow();
    return line >= 1 && line <= static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(line - 1)].name
                                                              : std::string();
  }
  const int row = std::max(0, CoocGrid->currentIndex().row());
  return rows_[static_cast<size_t>(std::min<int>(row, static_cast<int>(rows_.size()) - 1))].name;
}

void TProximityPage::ShowSearchState() {
  const bool keywords = !source_.cases;
  SearchBtn->setVisible(keywords);
  const std::string other = SearchPartner();
  // The button also needs a retrieve callback from the host.
  const bool enabled = keywords && !other.empty() && static_cast<bool>(host_.retrieve);
  SearchBtn->setEnabled(enabled);
  SearchText->setText(enabled ? ToQString(ChosenItem() + " and " + other) : QString());
  SearchText->setVisible(enabled);
}

void TProximityPage::ShowButtons() {
  const bool plot = ProximityPages->currentIndex() == 0;
  CopyBtn->setVisible(plot);
  // A run is enough for every command: a plot of one line is a picture too.
  SaveBtn->setEnabled(static_cast<bool>(run_) &&
                      (plot ? host_.saveChartDlg && host_.pictureFolder : static_cast<bool>(host_.saveTable)));
  PrintBtn->setEnabled(static_cast<bool>(run_));
  CopyBtn->setEnabled(static_cast<bool>(run_));
}

void TProximityPage::SearchBtnClick() {
  const std::string other = SearchPartner();
  if (other.empty() || !host_.retrieve) return;
  // The two items go to retrieve joined by ";".
  host_.retrieve(ChosenItem() + ";" + other, unit_, 2);
}

// ---- View documents ----

std::string TProximityPage::SelectedCase() const {
  if (rows_.empty()) return {};
  if (ProximityPages->currentIndex() == 0) {
    const int line = CoocMemo->currentRow();
    if (line >= 1 && line <= static_cast<int>(rows_.size())) return rows_[static_cast<size_t>(line - 1)].name;
    // Unlike SearchPartner, a plot with no row line chosen falls back to the first row.
    return rows_.front().name;
  }
  const int row = std::max(0, CoocGrid->currentIndex().row());
  return rows_[static_cast<size_t>(std::min<int>(row, static_cast<int>(rows_.size()) - 1))].name;
}

std::string TProximityPage::CaseText(const std::string& caseName, const std::string& variable) const {
  XbaseTable* table = host_.table1 ? host_.table1() : nullptr;
  if (!table) return {};
  // Only a record of the data file as it is now: an old run's name may
  // point past its end.
  const std::optional<uint32_t> record = CaseRecordOfName(caseName, table->RecordCount());
  if (!record) return {};
  try {
    return GetCaseText(table->GoTo(*record), variable, CodeFilterOptions{}, nullptr);
  } catch (const std::exception&) {
    return {};  // a record or field that cannot be read shows nothing
  }
}

void TProximityPage::ShowDocuments() {
  // Only for case runs, with the box checked, on the plot tab.
  const bool show = source_.cases && ViewDocuments->isChecked() && ProximityPages->currentIndex() == 0;
  DocGrid->setVisible(show);
  if (!show) return;
  const std::string chosen = ChosenItem();
  const std::string other = SelectedCase();
  const std::vector<std::string> variables = host_.textVariables ? host_.textVariables() : std::vector<std::string>{};
  DocGrid->setHorizontalHeaderLabels({QString(), ToQString(chosen), ToQString(other)});
  DocGrid->setRowCount(static_cast<int>(variables.size()));
  for (size_t v = 0; v < variables.size(); ++v) {
    const int r = static_cast<int>(v);
    DocGrid->setItem(r, 0, new QTableWidgetItem(ToQString(variables[v])));
    DocGrid->setItem(r, 1, new QTableWidgetItem(ToQString(CaseText(chosen, variables[v]))));
    // With no second case, the third column stays empty.
    DocGrid->setItem(r, 2, new QTableWidgetItem(other.empty() ? QString() : ToQString(CaseText(other, variables[v]))));
  }
}

// ---- Save, print, copy ----

QtPicture TProximityPage::PlotPicture() const {
  if (!run_) return {};
  const QFont font = CoocMemo->font();
  const int lineHeight = QFontMetrics(font).height();
  const int scaleHeight = ScaleOf(ScalePanel)->ScaleHeight();
  std::vector<QString> lines;
  for (int i = 0; i < CoocMemo->count(); ++i) lines.push_back(CoocMemo->item(i)->text());
  // The picture's size comes from the scale's width, the height of the two bands and the number of
  // lines.
  const PlotPictureSize size =
      ProximityPictureSize(ScalePanel->width(), scaleHeight, static_cast<int>(lines.size()), lineHeight);
  const QString title = ToQString("Proximity plot for " + ChosenItem());
  const auto* scale = ScaleOf(ScalePanel);
  const QFont scaleFont = ScalePanel->font();
  const int left = CoocMemo->frameWidth() + 2;
  return PictureOfPainter(QSize(size.width, size.height), [=](QPainter& p, const QRect& band) {
    p.fillRect(QRect(0, 0, size.width, size.height), Qt::white);
    // Example with scaleHeight 28: the title fills 0 to 27, the scale is drawn from 28 and the
    // framed plot area starts at 56.
    const QRect area(0, 2 * scaleHeight, size.width - 1, size.height - 2 * scaleHeight - 1);
    p.fillRect(area, kPlotBackground);
    p.setPen(Qt::black);
    p.drawRect(area);
    QFont titleFont = font;
    titleFont.setPointSize(16);
    p.setFont(titleFont);
    p.drawText(QRect(0, 0, size.width, scaleHeight), Qt::AlignCenter, title);
    p.save();
    p.translate(1, scaleHeight);
    p.setFont(scaleFont);
    scale->PaintScale(p, size.width - 2);
    p.restore();
    p.setFont(font);
    // Only the lines that cross the band: a long plot is written band by
    // band.
    const int top = 2 * scaleHeight + 1;
    const int lineCount = static_cast<int>(lines.size());
    const int first = std::clamp((band.top() - top) / std::max(1, lineHeight), 0, lineCount);
    const int last = std::clamp((band.bottom() - top) / std::max(1, lineHeight) + 1, 0, lineCount);
    const int ascent = QFontMetrics(font).ascent();
    for (int i = first; i < last; ++i)
      p.drawText(left, top + i * lineHeight + ascent, lines[static_cast<size_t>(i)]);
  });
}

void TProximityPage::SaveClick() {
  if (!run_) return;
  if (ProximityPages->currentIndex() == 0) {
    if (host_.saveChartDlg && host_.pictureFolder)
      SavePicture(*host_.ui, *host_.saveChartDlg, *host_.pictureFolder, PlotPicture());
    return;
  }
  if (host_.saveTable) host_.saveTable("Co-occurrences with " + ChosenItem(), ViewGridSource(*CoocGrid, true));
}

void TProximityPage::PrintClick() {
  if (!run_) return;
  if (ProximityPages->currentIndex() == 0) {
    PrintPictureBand(*host_.ui, PlotPicture(), QFont("Arial", 12), 0.12, 0.76, 5);
    return;
  }
  // The table prints with the same title that saving gives it.
  PrintGridTitled(*host_.ui, "Co-occurrences with " + ChosenItem(), GridPrintSourceOf(*CoocGrid, GridKind::Other));
}

void TProximityPage::CopyClick() {
  // Without a run there is nothing to copy.
  if (run_) CopyAsBitmap(PlotPicture());
}

}  // namespace lexi
