#pragma once
// The outline control on screen: a one-column item view of the visible
// items of a TOutlineCPlus, each row drawn as the control's style lays it
// out (check box, picture, text), with the control's mouse and keyboard
// rules. The check flags, expansion and the current item are the core's
// own; the view keeps no copy of them.
#include <QListView>
#include <QPixmap>
#include <functional>

#include "engine/UiServices.h"
#include "mainwin/Outline.h"

namespace lexi {

class OutlineRowsModel;

class OutlineView : public QListView {
  Q_OBJECT
 public:
  // ui shows the errors of items that could not be attached.
  explicit OutlineView(UiServices& ui, QWidget* parent = nullptr);
  ~OutlineView() override;

  TOutlineCPlus& Outline() { return outline_; }

  // The expand and collapse pictures of the plus-minus styles, which are
  // also the check box's glyphs (checked and unchecked).
  QPixmap PicturePlus, PictureMinus, PictureOpen, PictureClosed, PictureLeaf;
  // May replace a picture for one node.
  std::function<void(TOutlineNodePlus*, TOutlineBitmap, QPixmap&)> OnGetBitmap;
  // Paints a row under otOwnerDraw.
  struct DrawState {
    bool selected = false;
    bool focused = false;
  };
  std::function<void(QPainter&, const QRect&, int row, DrawState)> OnDrawItem;

  // Check-box glyphs of our own that fit the 15-pixel square, for
  // PicturePlus (checked) and PictureMinus (unchecked).
  static QPixmap CheckedGlyph();
  static QPixmap UncheckedGlyph();

  // The number of the visible item in the row under the point (client
  // coordinates of the rows' area); -1 for an empty tree.
  int GetItemAt(int x, int y);
  // The row height H.
  int ItemHeight() const { return itemHeight_; }
  // In owner-draw style: the row height, with the font height 100/120 of it.
  void SetItemHeight(int height);
  int FontHeight() const { return fontHeight_; }
  // Keys refused so far (each beeped).
  int Beeps() const { return beeps_; }
  // The check box was shown or hidden, or the style changed: lay out again.
  void Relayout();
  // The row's parts, from the row's left edge.
  struct RowLayout {
    int check = 0;        // the check box's left edge
    int plusMinus = -1;   // the plus-minus square, -1 when none
    int picture = -1;     // the picture's square, -1 when none
    int text = 0;         // the text's left edge
  };
  RowLayout LayoutOf(const TOutlineNodePlus& node) const;
  // The picture of a kind for a node, after OnGetBitmap.
  QPixmap PictureFor(TOutlineNodePlus* node, TOutlineBitmap kind) const;
  // Paints one row (the delegate's work).
  void PaintRow(QPainter& painter, const QRect& rect, int row) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void ShowCurrent();
  void FontChanged();
  UiServices& ui_;
  TOutlineCPlus outline_;
  OutlineRowsModel* model_ = nullptr;
  int itemHeight_ = 16;
  int fontHeight_ = 13;
  bool syncing_ = false;
  int beeps_ = 0;
};

}  // namespace lexi
