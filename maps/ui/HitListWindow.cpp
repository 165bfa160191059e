/*
 * Shows the cells' hits in a table with a text view of each hit's case below it. HitListModel
 * gives four fixed columns per hit plus an optional fifth taken from the data file. That fifth
 * column is chosen in AddVar, read per record and cached. THitDlg shows the selected hit's case
 * text with its keywords highlighted. Column fitting waits until the window is shown and then
 * covers only the rows in view, since each extra cell costs a record read. The window's placement
 * and chosen variable are read by Initialize and written once by done.
 */
#include "maps/ui/HitListWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/RetrievalReport.h"
#include "engine/CaseRecords.h"
#include "engine/CaseText.h"
#include "engine/UiHelpers.h"
#include "engine/ui/QtText.h"
#include "maps/CaseList.h"
#include "maps/ui/WindowPlacement.h"
#include "platform/Cp1252.h"
#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

namespace lexi {

namespace hitlist_impl {

constexpr const char* kHitSection = "OPTIONS";
constexpr const char* kNone = "<none>";
constexpr const char* kTitle = "Crosstabulation hits";
// The additional column, when present, sits at index kColumns.
constexpr int kColumns = 4;

}  // namespace hitlist_impl

using namespace hitlist_impl;

// ---- The model ----

HitListModel::HitListModel(const HitListHost& host, const std::vector<HeatHit>& hits, QObject* parent)
    : QAbstractTableModel(parent), host_(host), hits_(hits) {}

int HitListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int HitListModel::columnCount(const QModelIndex& parent) const {
  // This gives 4 columns, or 5 when an additional field is set.
  return parent.isValid() ? 0 : kColumns + (extraField_ >= 0 ? 1 : 0);
}

std::string HitListModel::CellText(int row, int column) const {
  const HeatHit& hit = hits_[static_cast<size_t>(row)];
  const HitTextSource& s = host_.source.text;
  switch (column) {
    case 0: return std::to_string(hit.recNo);
    // With no keyword store the keyword cell is empty.
    case 1: return s.store ? s.store->KeywordText(hit.keyword) : std::string();
    case 2: return HitValueText(s, hit);
    case 3: return HitVariableText(s, hit);
    // Every column past the fixed four is the additional field.
    default: return ExtraText(row);
  }
}

// Results are cached by record number, so hits that share a record read it once. Failed reads are
// cached as empty text and are not retried.
std::string HitListModel::ExtraText(int row) const {
  if (extraField_ < 0 || !host_.source.table) return {};
  const uint32_t rec = hits_[static_cast<size_t>(row)].recNo;
  if (auto it = extraCache_.find(rec); it != extraCache_.end()) return it->second;
  std::string text;
  try {
    DbfTable& t = *host_.source.table;
    ++reads_;
    const XbaseRecord& record = t.GoTo(rec);
    // A memo as it is, a rich-text binary field as plain text.
    text = extraLong_ ? GetCaseText(record, extraField_, CodeFilterOptions{}, nullptr)
                      : RecordValueLabel(record, extraField_, extraName_, host_.source.text.variables);
    // Editor line ends are applied to memo and blob text only.
    if (extraLong_) text = ToEditorLineEnds(text);
  } catch (const std::exception&) {
    text.clear();
  }
  extraCache_.emplace(rec, text);
  return text;
}

QVariant HitListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return ToQString(CellText(index.row(), index.column()));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(index.column()));
  return {};
}

Qt::Alignment HitListModel::Alignment(int column) const {
  // Columns 0 to 3 centred; the additional one too unless it holds text.
  const bool centred = column < kColumns || !extraText_;
  // Text in the additional column is left-aligned; a non-text field stays centred like the fixed
  // columns.
  return centred ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
}

QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // The vertical header gives 1-based row numbers.
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case 0: return "RECNO";
    case 1: return "KEYWORD";
    // "VALUE" is the heading unless the host supplies its own.
    case 2: return host_.source.valueHeading.empty() ? QString("VALUE") : ToQString(host_.source.valueHeading);
    case 3: return "VARIABLE";
    default: return ToQString(extraName_);
  }
}

// The model resets its flags and cache first, so an unknown name or a missing table leaves no
// additional column. A Memo field sets long and text, a Blob sets blob, long and text, a String
// sets text only, and any other field class is shown centred.
void HitListModel::SetExtraField(const std::string& name) {
  beginResetModel();
  extraCache_.clear();
  extraName_.clear();
  extraField_ = -1;
  extraText_ = extraLong_ = extraBlob_ = false;
  if (!name.empty() && host_.source.table) {
    if (const std::optional<int> f = host_.source.table->FieldIndex(name)) {
      extraName_ = name;
      extraField_ = *f;
      const DbfFieldClass c = host_.source.table->FieldClass(*f);
      extraBlob_ = c == DbfFieldClass::Blob;
      extraLong_ = extraBlob_ || c == DbfFieldClass::Memo;
      extraText_ = extraLong_ || c == DbfFieldClass::String;
    }
  }
  endResetModel();
}

// ---- The window ----

THitDlg::THitDlg(HitListHost host, std::vector<HeatHit> hits, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), hits_(std::move(hits)) {
  setObjectName("HitDlg");
  // The caption is built from the number of hits.
  setWindowTitle(ToQString(HitListCaption(hits_.size())));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel("View additional variable:", this);
  AddVar = new QComboBox(this);
  AddVar->setObjectName("AddVar");
  label->setBuddy(AddVar);
  top->addWidget(label);
  top->addWidget(AddVar);
  top->addStretch();
  layout->addLayout(top);
  auto* split = new QSplitter(Qt::Vertical, this);
  HitGrid = new QTableView(split);
  HitGrid->setObjectName("HitGrid");
  // The model holds references to the dialog's host_ and hits_ members.
  model_ = new HitListModel(host_, hits_, HitGrid);
  HitGrid->setModel(model_);
  HitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HitGrid->setWordWrap(false);
  HitGrid->verticalHeader()->setVisible(false);
  HitGrid->verticalHeader()->setDefaultSectionSize(20);
  HitGrid->horizontalHeader()->setStretchLastSection(false);
  // Columns are fitted to the rows in view only: the additional column
  // reads a data-file record per row it measures.
  HitGrid->horizontalHeader()->setResizeContentsPrecision(0);
  // The read-only view shows the selected hit's case text.
  FMemo2 = new QTextEdit(split);
  FMemo2->setObjectName("FMemo2");
  FMemo2->setReadOnly(true);
  split->addWidget(HitGrid);
  split->addWidget(FMemo2);
  // The grid and the text view share the height 3 to 2.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  auto* bottom = new QHBoxLayout;
  SpeedButton11 = new QPushButton("Save", this);
  SpeedButton11->setObjectName("SpeedButton11");
  SpeedButton11->setEnabled(static_cast<bool>(host_.saveTable));
  SpeedButton10 = new QPushButton("Print", this);
  SpeedButton10->setObjectName("SpeedButton10");
  SpeedButton10->setEnabled(static_cast<bool>(host_.printTable));
  SpeedButton6 = new QPushButton("Close", this);
  SpeedButton6->setObjectName("SpeedButton6");
  bottom->addStretch();
  bottom->addWidget(SpeedButton11);
  bottom->addWidget(SpeedButton10);
  bottom->addWidget(SpeedButton6);
  layout->addLayout(bottom);
  resize(700, 520);

  // FillAddVar blocks AddVar's signals, so filling it never calls AddVarChange.
  FillAddVar();
  // The columns are fitted when the window is first shown.

  connect(HitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { HitGridSelectCell(current.row()); });
  connect(AddVar, &QComboBox::currentIndexChanged, this, [this] { AddVarChange(); });
  connect(HitGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RefitVisibleRows(); });
  connect(HitGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
    // Only resizing a fixed column refits the rest; a resize of the additional column, which
    // HitGridUpdateColumnSize itself makes, does not call it again.
    if (column < kColumns) HitGridUpdateColumnSize();
  });
  // The grid resizes with the window and with the splitter.
  HitGrid->viewport()->installEventFilter(this);
  connect(SpeedButton11, &QPushButton::clicked, this, &THitDlg::SpeedButton11Click);
  connect(SpeedButton10, &QPushButton::clicked, this, &THitDlg::SpeedButton10Click);
  connect(SpeedButton6, &QPushButton::clicked, this, &THitDlg::SpeedButton6Click);
}

// The base QDialog destructor deletes the child widgets only after host_ and hits_ are destroyed,
// so the view drops the model first and no longer queries it.
THitDlg::~THitDlg() { HitGrid->setModel(nullptr); }

void THitDlg::FillAddVar() {
  const QSignalBlocker block(AddVar);
  AddVar->clear();
  AddVar->addItem(kNone);
  if (!host_.source.table) return;
  const DbfTable& t = *host_.source.table;
  for (int f = 0; f < t.FieldCount(); ++f) {
    const std::string& name = t.Field(f).name;
    const std::string& cross = host_.source.text.crossVariable;
    // The cross variable is left out, compared case-insensitively under cp1252.
    if (!cross.empty() && cp1252::ToUpper(name) == cp1252::ToUpper(cross)) continue;
    AddVar->addItem(ToQString(name));
  }
}

void THitDlg::Initialize() {
  const IniFile ini = IniFile::Load(host_.settingsFile);
  RestoreTabPlacement(*this, ini.ReadString(kHitSection, "Hit", ""));
  if (ini.ReadBool(kHitSection, "Hit State", false)) setWindowState(windowState() | Qt::WindowMaximized);
  const QString var = ToQString(ini.ReadString(kHitSection, "Hit var", ""));
  const int at = var.isEmpty() ? -1 : AddVar->findText(var);
  if (at > 0) AddVar->setCurrentIndex(at);  // AddVarChange follows
}

void THitDlg::FormDestroy() const {
  IniFile ini = IniFile::Load(host_.settingsFile);
  const bool maximised = isMaximized();
  // Geometry is saved only when the window is not maximised, so the saved placement is always the
  // normal one.
  if (!maximised) ini.WriteString(kHitSection, "Hit", CurrentTabPlacement(*this));
  ini.WriteBool(kHitSection, "Hit State", maximised);
  ini.WriteString(kHitSection, "Hit var", FromQString(AddVar->currentText()));
  ini.Save(host_.settingsFile);
}

void THitDlg::done(int result) {
  // written_ makes the settings get written only once even if done runs twice, and a write error
  // is shown to the user instead of being thrown.
  if (!written_) {
    written_ = true;
    try {
      FormDestroy();
    } catch (const std::exception& e) {
      if (host_.ui) ShowErrorBox(*host_.ui, e.what());
    }
  }
  QDialog::done(result);
}

void THitDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The columns are fitted and the first row selected on the first show only; later shows only
  // refit the additional column.
  if (!activated_) {
    activated_ = true;
    // Fitted once shown: the grid then measures only the rows in view.
    for (int c = 0; c < kColumns; ++c) HitGrid->resizeColumnToContents(c);
    FormActivate();
  }
  HitGridUpdateColumnSize();
}

bool THitDlg::eventFilter(QObject* watched, QEvent* event) {
  // A viewport resize, whether from the window or the splitter, refits the columns.
  if (watched == HitGrid->viewport() && event->type() == QEvent::Resize) HitGridResize();
  return QDialog::eventFilter(watched, event);
}

void THitDlg::FormActivate() {
  // An empty list selects nothing and leaves the text view blank.
  if (hits_.empty()) return;
  HitGrid->setCurrentIndex(model_->index(0, 0));
  HitGridSelectCell(0);
}

void THitDlg::HitGridSelectCell(int row) {
  FMemo2->clear();
  // A row out of range or a missing data table leaves the view empty.
  if (row < 0 || static_cast<size_t>(row) >= hits_.size() || !host_.source.table) return;
  try {
    const HeatHit& hit = hits_[static_cast<size_t>(row)];
    // The hit's variable names the field whose case text is shown.
    const std::string variable = HitVariableText(host_.source.text, hit);
    const std::string text =
        ToEditorLineEnds(GetCaseText(host_.source.table->GoTo(hit.recNo), variable, CodeFilterOptions{}, nullptr));
    // The text in plain format: the caret's format (inside the last
    // highlight) must not carry over.
    FMemo2->setCurrentCharFormat(QTextCharFormat());
    FMemo2->setPlainText(ToQString(text));
    QTextCharFormat mark;
    mark.setBackground(palette().color(QPalette::Highlight));
    mark.setForeground(palette().color(QPalette::HighlightedText));
    const std::vector<HighlightSpan> spans =
        HighlightSpans(text, host_.keywords, host_.source.caseSensitive, WholeWordHighlightRule());
    for (const HighlightSpan& s : spans) {
      QTextCursor c(FMemo2->document());
      c.setPosition(static_cast<int>(s.Start));
      // Each span is selected from its start to start plus length, and the highlight colours are
      // merged into its format.
      c.setPosition(static_cast<int>(s.Start + s.Length), QTextCursor::KeepAnchor);
      c.mergeCharFormat(mark);
    }
    QTextCursor c(FMemo2->document());
    // The caret goes to the first highlight, or to the start when there is none, and the view
    // scrolls to it.
    c.setPosition(spans.empty() ? 0 : static_cast<int>(spans.front().Start));
    FMemo2->setTextCursor(c);
    FMemo2->ensureCursorVisible();
  } catch (const std::exception&) {
    // A case text that cannot be read leaves the view empty.
    FMemo2->clear();
  }
}

void THitDlg::AddVarChange() {
  const QString chosen = AddVar->currentIndex() <= 0 ? QString() : AddVar->currentText();
  // The current row is kept because the model reset below clears the view's current index.
  const int current = HitGrid->currentIndex().row();
  model_->SetExtraField(FromQString(chosen));
  // Rows wrap only when the additional field is a memo or a blob.
  HitGrid->setWordWrap(model_->ExtraIsLong());
  if (current >= 0) HitGrid->setCurrentIndex(model_->index(current, 0));
  HitGridUpdateColumnSize();
}

Qt::Alignment THitDlg::HitGridGetAlignment(int column) const { return model_->Alignment(column); }

void THitDlg::HitGridResize() { HitGridUpdateColumnSize(); }

void THitDlg::HitGridUpdateColumnSize() {
  // A hidden grid measures up to a thousand rows, each read from the data
  // file for the additional column: showEvent fits instead.
  if (!HitGrid->isVisible()) return;
  if (model_->columnCount() > kColumns && model_->ExtraIsLong()) {
    // The memo column takes the rest of the grid's width, its cells show
    // several lines, and the rows shown are refitted.
    int others = 0;
    for (int c = 0; c < kColumns; ++c) others += HitGrid->columnWidth(c);
    // For example, a viewport 800 wide with fixed columns totalling 500 gives 800 - 500 - 20 =
    // 280; any result under 50 is raised to 50.
    HitGrid->setColumnWidth(kColumns, std::max(50, HitGrid->viewport()->width() - others - 20));
    RefitVisibleRows();
    return;
  }
  // One line per row again, also after a memo column made rows taller.
  HitGrid->verticalHeader()->setDefaultSectionSize(20);
  // A short additional field is fitted to its contents.
  if (model_->columnCount() > kColumns) HitGrid->resizeColumnToContents(kColumns);
}

void THitDlg::RefitVisibleRows() {
  if (!model_->ExtraIsLong() || hits_.empty() || !HitGrid->isVisible()) return;
  // Only the rows in view: the data file is read for what is painted.
  const int first = std::max(0, HitGrid->rowAt(0));
  int last = HitGrid->rowAt(HitGrid->viewport()->height() - 1);
  // rowAt returns -1 when the rows end above the viewport's bottom, so up to 51 rows from the
  // first are taken instead; for example, 10 hits with first 0 give last = min(9, 50) = 9.
  if (last < 0) last = std::min(static_cast<int>(hits_.size()) - 1, first + 50);
  for (int r = first; r <= last; ++r) HitGrid->resizeRowToContents(r);
}

void THitDlg::SpeedButton11Click() {
  // Nothing happens when the host supplies no save callback; the button is disabled in that case
  // as well.
  if (host_.saveTable) host_.saveTable(kTitle, *HitGrid);
}

void THitDlg::SpeedButton10Click() {
  if (host_.printTable) host_.printTable(kTitle, *HitGrid);
}

void THitDlg::SpeedButton6Click() { close(); }

}  // namespace lexi
