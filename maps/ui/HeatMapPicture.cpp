// The heat map window: the grid's geometry, the side trees and the
// pictures of the map and of the dendrograms.
#include <QCheckBox>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QTableView>
#include <cmath>

#include "engine/ui/PictureSaving.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/DendrogramPainter.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"

namespace lexi {

namespace heatmappicture_impl {

// Paints the links of the dendrogram rows src.top .. src.bottom (its y),
// from its x src.left (the leaves' side) to src.right (the root's), into
// dst: beside the row labels with the leaves at dst's right edge, or
// transposed above the column labels with the leaves at its bottom edge.
// Each line keeps its own width however far the tree is squeezed, so no
// join is lost. Only the part inside `needed` is painted.
void PaintSideTree(QPainter& p, const DendrogramLayout& layout, const QRectF& src, const QRectF& dst,
                   bool transposed, const QRectF& needed) {
  // Empty source ranges, or targets smaller than 2 pixels, paint nothing.
  if (src.width() <= 0 || src.height() <= 0 || dst.width() < 2 || dst.height() < 2) return;
  const QRectF visible = dst.intersected(needed);
  if (visible.isEmpty()) return;
  p.save();
  p.setClipRect(visible, Qt::IntersectClip);
  // Without antialiasing, whole-pixel lines stay one pixel sharp.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The leaves' edge is the last pixel row (or column) inside dst.
  // The leaves' lines start at the layout's label width.
  const double leaves = std::max<double>(src.left(), layout.labelWidth);
  // One pixel less than the target, so depth 0 lands on dst's last pixel.
  const double depthRoom = (transposed ? dst.height() : dst.width()) - 1;
  // With a source from 100 to 300 and a target 51 wide, along is 0.25: a point at x = 200 has
  // depth 25 and lands 25 pixels from dst's left.
  const double along = depthRoom / std::max(1.0, src.right() - leaves);
  const double across = (transposed ? dst.width() : dst.height()) / src.height();
  const auto map = [&](const DendrogramPoint& q) {
    const double depth = std::max(0.0, (q.x - leaves) * along);
    const double at = (q.y - src.top()) * across;
    // On whole pixels: the lines fall on the same pixels whatever band
    // of the picture is painted.
    return transposed ? QPoint(int(std::lround(dst.left() + at)), int(std::lround(dst.top() + depthRoom - depth)))
                      : QPoint(int(std::lround(dst.left() + depthRoom - depth)), int(std::lround(dst.top() + at)));
  };
  for (const DendrogramLink& link : layout.links) {
    // Links wholly above or below the painted rows are skipped.
    if (link.Bottom() < src.top() || link.Top() > src.bottom()) continue;
    QPen pen = DendrogramLinkPen(link);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);  // the leaves' ends reach the edge
    p.setPen(pen);
    QPoint points[4];
    for (size_t k = 0; k < 4; ++k) points[k] = map(link.points[k]);
    p.drawPolyline(points, 4);
  }
  p.restore();
}

}  // namespace heatmappicture_impl

using namespace heatmappicture_impl;

// ---- Geometry ----

int THeatMapDlg::RowHeight() const {
  const QFontMetrics fm(ToQFont(FontSpec::Arial(heatFontSize_, false)));
  // At a font height of 15 the row height is 17 (16.5 rounded up), and the column width is 20
  // (20.4 rounded).
  return std::max(1, static_cast<int>(std::lround(1.1 * fm.height())));
}

int THeatMapDlg::ColumnWidth() const { return std::max(1, static_cast<int>(std::lround(1.2 * RowHeight()))); }

void THeatMapDlg::ResizeGrid() {
  const QFont font = ToQFont(FontSpec::Arial(heatFontSize_, false));
  HeatGrid->setFont(font);
  HeatHeader->setFont(font);
  QHeaderView* rows = HeatGrid->verticalHeader();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(RowHeight());
  HeatHeader->setMinimumSectionSize(1);
  HeatHeader->setDefaultSectionSize(ColumnWidth());
  // Column 0 is sized below, from the keywords.
  for (int c = 1; c < model_->columnCount(); ++c) HeatGrid->setColumnWidth(c, ColumnWidth());
  // The heading row fitted to its text, then 15 pixels lower.
  HeatHeader->fixedHeight = HeatHeader->TextHeight() + 6 + 15;
  HeatHeader->setFixedHeight(HeatHeader->fixedHeight);
  const QFontMetrics fm(font);
  // The keyword column fits the widest keyword plus 8 pixels, with at least 20 pixels for the
  // text.
  int labels = 20;
  for (const std::string& k : input_.keywords) labels = std::max(labels, fm.horizontalAdvance(ToQString(k)));
  HeatGrid->setColumnWidth(0, labels + 8);
  RedrawSideTrees();
}

void THeatMapDlg::ZoomHeat(int delta) {
  // The font size has no upper limit here; only Initialize clamps a restored size to 72.
  heatFontSize_ = std::max(1, heatFontSize_ + delta);
  ResizeGrid();
}

int THeatMapDlg::LeftTreeWidth() const {
  // Zero when the rows are not shown in cluster order, so the picture leaves no room for the tree.
  // The minimum width covers a tree that has not been laid out yet.
  return ClusterRow->isChecked() && rows_.clustered ? std::max(LeftTree->width(), LeftTree->minimumWidth()) : 0;
}

int THeatMapDlg::TopTreeHeight() const {
  return ClusterCol->isChecked() && cols_.clustered ? std::max(TopTree->height(), TopTree->minimumHeight()) : 0;
}

void THeatMapDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  RedrawSideTrees();
}

// ---- Side trees ----

void THeatMapDlg::RedrawSideTrees() {
  LeftTree->update();
  TopTree->update();
}

void THeatMapDlg::PaintLeftTree(QPainter& p, const QSize& size) const {
  // Nothing is painted before a layout exists or when the rows are not in cluster order.
  if (!wLayout_ || !state_->rowLines || input_.rows == 0) return;
  const DendrogramLayout& d = *wLayout_;
  const int rowH = RowHeight(), L = d.lineHeight;
  // rowAt gives -1 on an empty view, which becomes 0.
  const int first = std::max(0, HeatGrid->rowAt(0));
  // Two extra rows cover partly shown rows at both ends, limited to the rows left.
  const int visible = std::min(HeatGrid->viewport()->height() / rowH + 2, input_.rows - first);
  // The first visible row's top in the tree's coordinates; it is negative within the viewport when
  // that row is partly scrolled away.
  const int top = HeatGrid->frameWidth() + HeatHeader->height() + HeatGrid->rowViewportPosition(first);
  const double x0 = std::max(0, wLabelWidth_ - 2);
  // Dendrogram row r is centred at r * L. With L = 12 and first = 3, the band starts at 42 and
  // spans visible * 12.
  const QRectF src(x0, (first + 1) * L - L / 2.0, d.width - x0, visible * L);
  const QRectF dst(0, top, size.width(), visible * rowH);
  // The clip keeps the tree from painting beside the heading row.
  p.setClipRect(QRect(0, HeatGrid->frameWidth() + HeatHeader->height(), size.width(), size.height()));
  PaintSideTree(p, d, src, dst, false, QRectF(QPointF(0, 0), QSizeF(size)));
}

void THeatMapDlg::PaintTopTree(QPainter& p, const QSize& size) const {
  if (!gLayout_ || !state_->colLines || input_.cols == 0) return;
  const DendrogramLayout& d = *gLayout_;
  const int colW = ColumnWidth(), L = d.lineHeight;
  // Data columns start at 1; a view scrolled to the keyword column still starts at the first
  // group.
  const int first = std::max(1, HeatGrid->columnAt(0));
  const int visible = std::min(HeatGrid->viewport()->width() / colW + 2, input_.cols - first + 1);
  const int left = HeatGrid->frameWidth() + HeatGrid->columnViewportPosition(first);
  const double x0 = std::max(0, gLabelWidth_ - 2);
  // Grid column c is dendrogram row c, hence first * L, with no + 1 as in the row tree.
  const QRectF src(x0, first * L - L / 2.0, d.width - x0, visible * L);
  const QRectF dst(left, 0, visible * colW, size.height());
  // The clip keeps the tree from painting above the keyword column.
  p.setClipRect(QRect(HeatGrid->frameWidth() + HeatGrid->columnWidth(0), 0, size.width(), size.height()));
  PaintSideTree(p, d, src, dst, true, QRectF(QPointF(0, 0), QSizeF(size)));
}

// ---- Pictures ----

void THeatMapDlg::PaintMap(QPainter& p, const QRect& band) const {
  // The picture has the left tree and the keyword column beside the cells, and the top tree and
  // the headings above the rows.
  const int leftW = LeftTreeWidth(), topH = TopTreeHeight();
  const int col0 = HeatGrid->columnWidth(0), colW = ColumnWidth(), rowH = RowHeight();
  const int headH = HeatHeader->height();
  const int cellsLeft = leftW + col0, rowsTop = topH + headH;
  p.fillRect(band, Qt::white);
  if (leftW > 0 && wLayout_) {
    const double x0 = std::max(0, wLabelWidth_ - 2), L = wLayout_->lineHeight;
    // The whole tree, all rows from L / 2, is stretched over all grid rows; only the band is
    // painted.
    PaintSideTree(p, *wLayout_, QRectF(x0, L / 2, wLayout_->width - x0, input_.rows * L),
                  QRectF(0, rowsTop, leftW, input_.rows * rowH), false, band);
  }
  if (topH > 0 && gLayout_) {
    const double x0 = std::max(0, gLabelWidth_ - 2), L = gLayout_->lineHeight;
    PaintSideTree(p, *gLayout_, QRectF(x0, L / 2, gLayout_->width - x0, input_.cols * L),
                  QRectF(cellsLeft, 0, input_.cols * colW, topH), true, band);
  }
  const QFont font = ToQFont(FontSpec::Arial(heatFontSize_, false));
  p.setFont(font);
  p.setPen(Qt::black);
  // The headings are painted only when the band reaches above the first row.
  if (band.top() < rowsTop) {
    for (int c = 0; c < input_.cols; ++c) {
      const QString text = model_->headerData(c + 1, Qt::Horizontal, Qt::DisplayRole).toString();
      p.save();
      p.translate(cellsLeft + c * colW, rowsTop);
      p.rotate(-90);
      p.drawText(QRect(2, 0, headH - 4, colW), (HeatHeader->topAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                 text);
      p.restore();
    }
  }
  // Only the band's rows are painted. With rowsTop 100, rowH 17 and a band from 0 to 199, these
  // are rows 0 to 5.
  const int firstRow = std::max(0, (band.top() - rowsTop) / rowH);
  const int lastRow = std::min(input_.rows - 1, (band.bottom() - rowsTop) / rowH);
  for (int r = firstRow; r <= lastRow; ++r) {
    const int y = rowsTop + r * rowH;
    p.setPen(Qt::black);
    p.drawText(QRect(leftW + 5, y, col0, rowH), Qt::AlignLeft | Qt::AlignVCenter,
               model_->data(model_->index(r, 0), Qt::DisplayRole).toString());
    for (int c = 1; c <= input_.cols; ++c)
      p.fillRect(QRect(cellsLeft + (c - 1) * colW, y, colW, rowH), HeatQColor(model_->CellColor(r, c)));
  }
}

QtPicture THeatMapDlg::MapPicture() const {
  const QSize size(HeatGrid->columnWidth(0) + input_.cols * ColumnWidth() + LeftTreeWidth(),
                   HeatHeader->height() + input_.rows * RowHeight() + TopTreeHeight());
  // The painter is called once for each band of the picture.
  return PictureOfPainter(size, [this](QPainter& p, const QRect& band) { PaintMap(p, band); });
}

void THeatMapDlg::SaveBtnClick(bool print) {
  const QtPicture picture = MapPicture();
  // Saving needs both the save dialog and a picture folder from the host; printing needs neither.
  if (print)
    PrintGraphic(*host_.ui, picture);
  else if (host_.saveChartDlg && host_.pictureFolder)
    SavePicture(*host_.ui, *host_.saveChartDlg, *host_.pictureFolder, picture);
}

void THeatMapDlg::SaveTree(bool group, bool print) {
  const auto& layout = group ? gLayout_ : wLayout_;
  // A tree never drawn gives no picture.
  if (!layout) return;
  const QtPicture picture = DendrogramPicture(layout);
  if (print)
    PrintGraphic(*host_.ui, picture);
  else if (host_.saveChartDlg && host_.pictureFolder)
    SavePicture(*host_.ui, *host_.saveChartDlg, *host_.pictureFolder, picture);
}

}  // namespace lexi
