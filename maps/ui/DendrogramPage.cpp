// The "&Dendrogram" page of the dendrogram window: the cluster cut, the
// drawing, the selection of a cluster, its search, pictures and the
// clusters saved as a categorization dictionary.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/UiHelpers.h"
#include "engine/ui/PictureSaving.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "maps/DendrogramLayout.h"
#include "maps/ui/DendrogramPainter.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ExTrackBar.h"
#include "maps/ui/ImageZoom.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {

// Only builds and lays out the widgets; ConnectDendrogramPage wires their signals.
QWidget* TDendrogram::BuildDendrogramPage() {
  auto* page = new QWidget(OvcNotebook1);
  auto* column = new QVBoxLayout(page);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel("Display:", page));
  Leaves = new QComboBox(page);
  Leaves->setObjectName("Leaves");
  for (const char* item : LeavesItems()) Leaves->addItem(item);
  top->addWidget(Leaves);
  top->addWidget(new QLabel("Nb clusters:", page));
  NbCluster3 = new QSpinBox(page);
  NbCluster3->setObjectName("NbCluster3");
  // The cluster box starts with the range 1 to 1 and the track bar with 0 to 1. SetClusterBoxes
  // clamps to whatever maxima they hold when it runs.
  NbCluster3->setRange(1, 1);
  top->addWidget(NbCluster3);
  Reduce = new QCheckBox("Remove single word clusters", page);
  Reduce->setObjectName("Reduce");
  top->addWidget(Reduce);
  ZoomIn = new QToolButton(page);
  ZoomIn->setObjectName("ZoomIn");
  ZoomIn->setText("+");
  ZoomIn->setToolTip("Zoom in");
  ZoomOut = new QToolButton(page);
  ZoomOut->setObjectName("ZoomOut");
  ZoomOut->setText("-");
  ZoomOut->setToolTip("Zoom out");
  top->addWidget(ZoomIn);
  top->addWidget(ZoomOut);
  top->addStretch(1);
  column->addLayout(top);

  TrackBar = new TExTrackBar(page);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setOrientation(Qt::Horizontal);
  TrackBar->setRange(0, 1);
  column->addWidget(TrackBar);

  Tree = new TImageZoom(page);
  Tree->setObjectName("Tree");
  Tree->SetScrollBar(true);
  // The tree's context menu offers copy, save, print and search, and ShowSearchState enables each
  // entry.
  TreeMenu = new QMenu(Tree);
  CopyItem = TreeMenu->addAction("Copy");
  SaveItem = TreeMenu->addAction("Save...");
  PrintItem = TreeMenu->addAction("Print...");
  SearchItem = TreeMenu->addAction("Search...");
  Tree->SetPopupMenu(TreeMenu);
  column->addWidget(Tree, 1);

  auto* buttons = new QHBoxLayout();
  // Each button is appended to the bottom row in call order. The stretch after SearchBtn keeps it
  // alone at the left and pushes the rest to the right.
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, page);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  SearchBtn = button("SearchBtn", "Search...");
  buttons->addStretch(1);
  BitBtn6 = button("BitBtn6", "Save as dictionary");
  PrintBtn = button("PrintBtn", "Print");
  SaveImageBtn = button("SaveImageBtn", "Save image");
  CloseBtn = button("CloseBtn", "Close");
  column->addLayout(buttons);
  return page;
}

void TDendrogram::ConnectDendrogramPage() {
  connect(Leaves, &QComboBox::currentIndexChanged, this, [this] { LeavesChange(); });
  // settingBoxes_ is set only while SetClusterBoxes writes both boxes. These handlers therefore
  // ignore those writes and cannot feed back into each other.
  connect(NbCluster3, &QSpinBox::valueChanged, this, [this] {
    if (!settingBoxes_) PaintDendrogram(true);
  });
  connect(TrackBar, &QSlider::valueChanged, this, [this](int position) {
    if (settingBoxes_) return;
    // The track bar runs opposite to the cluster count: clusters = maximum minus position, at
    // least 1. For example, maximum 10 and position 3 give 7 clusters. Position 10 would give 0,
    // which is raised to 1.
    NbCluster3->setValue(std::max(1, TrackBar->maximum() - position));
  });
  connect(Reduce, &QCheckBox::toggled, this, [this] { ReduceClick(); });
  connect(ZoomIn, &QToolButton::clicked, this, [this] { ZoomClick(1); });
  connect(ZoomOut, &QToolButton::clicked, this, [this] { ZoomClick(-1); });
  connect(Tree, &TImageZoom::mousePressed, this, [this](QMouseEvent* e) {
    // Only left clicks select a cluster. The widget's Y is converted to picture coordinates before
    // the row lookup.
    if (e->button() == Qt::LeftButton) TreeMouseDown(Tree->ClientToPictureY(e->position().toPoint().y()));
  });
  connect(Tree, &TImageZoom::resized, this, [this] {
    // A resize lays the tree out again at the new size, but only once a drawing exists.
    if (layout_) Button1Click();
  });
  connect(CopyItem, &QAction::triggered, this, &TDendrogram::CopyClick);
  connect(SaveItem, &QAction::triggered, this, &TDendrogram::SavePictureClick);
  connect(PrintItem, &QAction::triggered, this, &TDendrogram::PrintClick);
  connect(SearchItem, &QAction::triggered, this, &TDendrogram::SearchDendroClick);
  connect(SearchBtn, &QPushButton::clicked, this, &TDendrogram::SearchDendroClick);
  connect(BitBtn6, &QPushButton::clicked, this, &TDendrogram::BitBtn6Click);
  connect(PrintBtn, &QPushButton::clicked, this, &TDendrogram::PrintClick);
  connect(SaveImageBtn, &QPushButton::clicked, this, &TDendrogram::SavePictureClick);
  connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
  // Sets the starting enabled state of the buttons and menu entries.
  ShowSearchState();
}

void TDendrogram::SetClusterBoxes(int k) {
  settingBoxes_ = true;
  // Writes both boxes with the handlers muted. k is clamped to 1..maximum, and the track bar gets
  // the mirrored position. For example, k = 12 with a box maximum of 8 shows 8; with a track
  // maximum of 10 the bar then sits at 2. boxK_ keeps the value actually shown.
  NbCluster3->setValue(std::clamp(k, 1, NbCluster3->maximum()));
  TrackBar->setValue(TrackBar->maximum() - NbCluster3->value());
  settingBoxes_ = false;
  boxK_ = NbCluster3->value();
}

void TDendrogram::PaintDendrogram(bool boxChanged) {
  // Nothing is drawn until a run exists and its matrix has been read. Clearing searchWords_ drops
  // any cluster selected before.
  if (!run_ || !flags_.MatrixRead) return;
  searchWords_.clear();
  WaitCursor wait;
  RunState& s = *host_.state;
  // On a user change, the box value becomes the state's count; otherwise the state's count is
  // pushed into the boxes. Either way the clamped value is written back, so the state never holds
  // a count the box cannot show.
  if (boxChanged) {
    s.ClusterCount = NbCluster3->value();
  }
  SetClusterBoxes(s.ClusterCount);
  s.ClusterCount = NbCluster3->value();
  SetMDSColor();
  Button1Click();
}

void TDendrogram::Button1Click() {
  // Drawing needs exactly one membership entry per item. Otherwise this returns and leaves the old
  // picture.
  if (!run_ || membership_.size() != run_->ItemNames.size()) return;
  const AnalysisOptions& o = *host_.options;
  std::vector<ClusterListEntry> list;
  list.reserve(run_->ItemNames.size());
  for (size_t i = 0; i < run_->ItemNames.size(); ++i)
    list.push_back({run_->ItemNames[i], static_cast<double>(membership_[i])});
  DendrogramOptions d;
  d.clusterCount = host_.state->ClusterCount;
  d.fontSize = o.FontSize;
  // Leaves choice 1 draws by similarity; any other index does not.
  d.bySimilarity = o.Leaves == 1;
  d.title = DendrogramTitle(o);
  d.searchWords = searchWords_;
  d.reduce = o.Reduce;
  d.decimalSeparator = host_.ui->DecimalSeparator();
  d.leafItems = run_->LeafOrder;
  std::string error;
  auto layout = DrawDendrogram(*Tree, clusterFileLines_, host_.state->ClusterStepLines, list, d, labelWidth_,
                               host_.state->DrawnClusterLines, error);
  // On failure the previous layout_ stays. An error box appears only when the layout reported a
  // message.
  if (layout) {
    host_.state->DrawnClusterItems = layout->drawnItems;
    layout_ = std::move(layout);
  } else if (!error.empty()) {
    ShowErrorBox(*host_.ui, error);
  }
  ShowSearchState();
}

void TDendrogram::ShowSearchState() {
  const bool any = !searchWords_.empty();
  const bool keywords = host_.options->ClusterWord;
  // Search needs selected words and the callback for the current mode: retrieval for keyword
  // clustering, case listing otherwise.
  const bool can = any && (keywords ? static_cast<bool>(host_.retrieve) : static_cast<bool>(host_.listCases));
  SearchBtn->setEnabled(can);
  SearchItem->setEnabled(can);
  const bool picture = static_cast<bool>(layout_);
  CopyItem->setEnabled(picture);
  // Saving also needs the save dialog and the picture folder. The image button mirrors the menu
  // entry.
  SaveItem->setEnabled(picture && host_.saveChartDlg && host_.pictureFolder);
  SaveImageBtn->setEnabled(SaveItem->isEnabled());
  PrintItem->setEnabled(picture);
  PrintBtn->setEnabled(picture);
  BitBtn6->setEnabled(picture);
  // These limits match the 4 to 30 clamp in ZoomClick.
  ZoomIn->setEnabled(host_.options->FontSize < 30);
  ZoomOut->setEnabled(host_.options->FontSize > 4);
}

void TDendrogram::LeavesChange() {
  // While showingOptions_ is set, a change of the box is ignored.
  if (showingOptions_) return;
  host_.options->Leaves = Leaves->currentIndex();
  Button1Click();
}

void TDendrogram::ZoomClick(int delta) {
  AnalysisOptions& o = *host_.options;
  // For example, font size 30 with delta +1 clamps to 30. That equals the current size, so this
  // returns without redrawing.
  const int next = std::clamp(o.FontSize + delta, 4, 30);
  if (next == o.FontSize) return;
  o.FontSize = next;
  {
    // The FontSize control is updated with its signals blocked, so only the single Button1Click
    // below redraws.
    const QSignalBlocker block(FontSize);
    FontSize->setValue(next);
  }
  Button1Click();
}

void TDendrogram::ReduceClick() {
  if (showingOptions_) return;
  host_.options->Reduce = Reduce->isChecked();
  // Turning reduction off after clustering marks both maps stale and rereads the matrix before
  // repainting. PaintDendrogram(false) keeps the state's cluster count.
  if (host_.state->ClusteringDone && run_ && !Reduce->isChecked()) {
    flags_.Map2DComputed = flags_.Map3DComputed = false;
    ReadMatrix();
  }
  PaintDendrogram(false);
}

void TDendrogram::TreeMouseDown(int pictureY) {
  // With one cluster or no drawing, there is nothing to select.
  if (host_.state->ClusterCount <= 1 || !layout_ || !run_) return;
  const int row = DendrogramRowAt(pictureY, layout_->lineHeight);
  // The clicked row picks a cluster whose words become searchWords_. Button1Click passes them to
  // the drawing, and ShowSearchState enables search.
  searchWords_ = ClickedClusterWords(*run_, membership_, host_.state->DrawnClusterLines, layout_->drawnItems, row,
                                     static_cast<int>(layout_->labels.size()));
  Button1Click();
}

void TDendrogram::SearchDendroClick() {
  if (searchWords_.empty()) return;
  if (host_.options->ClusterWord) {
    // In keyword mode the words go to retrieval, with the unit taken from OccIndicator; otherwise
    // they go to the case list. A missing callback does nothing.
    if (host_.retrieve) host_.retrieve(searchWords_, RetrievalUnitOf(host_.options->OccIndicator), 2);
  } else if (host_.listCases) {
    host_.listCases(searchWords_);
  }
}

// Without a layout the picture is empty.
QtPicture TDendrogram::TreePicture() const { return layout_ ? DendrogramPicture(layout_) : QtPicture{}; }

void TDendrogram::CopyClick() {
  if (layout_) CopyAsBitmap(TreePicture());
}

void TDendrogram::SavePictureClick() {
  // Uses the same conditions as SaveItem's enabled state.
  if (layout_ && host_.saveChartDlg && host_.pictureFolder)
    SavePicture(*host_.ui, *host_.saveChartDlg, *host_.pictureFolder, TreePicture());
}

void TDendrogram::PrintClick() {
  if (layout_) PrintGraphic(*host_.ui, TreePicture());
}

void TDendrogram::BitBtn6Click() {
  if (!run_ || membership_.size() != run_->ItemNames.size()) return;
  FileChoice choice;
  choice.caption = "Save cluster as dictionary";
  choice.filter = "Category files|*.CAT";
  choice.defaultExtension = "CAT";
  const std::string& dictionary = host_.options->ChangeL;
  // The dialog opens in the folder of the current dictionary when one is set.
  if (!dictionary.empty()) choice.initialFolder = std::filesystem::path(dictionary).parent_path();
  const auto file = host_.ui->ChooseSaveFile(choice);
  if (!file) return;
  const int clusters = NbCluster3->value();
  // The digit count is the length of the box's text. For example, 12 clusters show "12", so digits
  // is 2.
  const int digits = static_cast<int>(NbCluster3->text().trimmed().size());
  const std::vector<std::string> lines =
      ClusterDictionaryLines(run_->ItemNames, membership_, clusters, digits, host_.state->Dictionary.InclusionList);
  try {
    SaveClusterDictionary(*file, lines);
  } catch (const std::exception& e) {
    // A write failure is shown with the path, converted from UTF-8 to Windows-1252 text, and the
    // exception message.
    ShowErrorBox(*host_.ui, "The clusters could not be saved to " + cp1252::FromUtf8(file->string()) + ": " + e.what());
  }
}

}  // namespace lexi
