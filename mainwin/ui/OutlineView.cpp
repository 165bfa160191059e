/*
 * Shows a TOutlineCPlus as a Qt list view. OutlineRowsModel exposes only the outline's visible
 * items as rows, and OutlineDelegate hands each row's painting and size back to OutlineView, which
 * places the check box, plus-minus square, picture and text by the outline's style. The outline
 * core owns the current item, expansion and check state. The view reacts to its Changed and
 * ItemChanged callbacks by resetting the model and moving Qt's current index to the core's current
 * row. The syncing_ flag keeps each direction from echoing back into the other, and mouse and key
 * events become calls on the core.
 */
#include "mainwin/ui/OutlineView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>
#include <optional>

#include "mainwin/ui/QtText.h"

namespace lexi {

// The visible items as rows.
class OutlineRowsModel : public QAbstractListModel {
 public:
  // Holds only a reference, so the outline must outlive the model; here it is a member of the
  // owning view, and the model is a child of that view.
  OutlineRowsModel(TOutlineCPlus& outline, QObject* parent) : QAbstractListModel(parent), outline_(outline) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat list: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : outline_.VisibleCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    TOutlineNodePlus* node = outline_.VisibleItem(index.row());
    // A row past the visible count gives a null node and an empty variant. Only the display role
    // carries data, because painting goes through the delegate.
    if (!node || role != Qt::DisplayRole) return {};
    return ToQString(node->Text());
  }
  // The model stores no rows of its own, so an empty reset pair is enough to make Qt ask rowCount
  // and data again after the outline changes.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TOutlineCPlus& outline_;
};

namespace outlineview_impl {

// Text is cut to this many characters before it is measured and painted. The delegate's sizeHint
// uses the same 255 as a literal, so the two must change together.
constexpr int kMaxDrawnCharacters = 255;

// Renders a size×size pixmap through draw on a transparent background. The painter is closed when
// g leaves scope, before the pixmap is returned.
QPixmap Square(int size, const std::function<void(QPainter&)>& draw) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  QPainter g(&p);
  draw(g);
  return p;
}

// A 9-pixel boxed minus sign, with a vertical stroke added for plus. PaintRow also uses these as
// the check box glyphs.
QPixmap Sign(bool plus) {
  return Square(9, [plus](QPainter& g) {
    g.setPen(QColor(110, 110, 110));
    g.setBrush(Qt::white);
    g.drawRect(0, 0, 8, 8);
    g.setPen(Qt::black);
    g.drawLine(2, 4, 6, 4);
    if (plus) g.drawLine(4, 2, 4, 6);
  });
}

// Folder picture; the open one has a lighter fill and an extra line across the body.
QPixmap Folder(bool open) {
  return Square(16, [open](QPainter& g) {
    g.setPen(QColor(150, 110, 20));
    g.setBrush(open ? QColor(252, 226, 130) : QColor(240, 200, 80));
    g.drawRect(1, 3, 6, 2);
    g.drawRect(1, 5, 13, 9);
    if (open) g.drawLine(3, 8, 14, 8);
  });
}

QPixmap Leaf() {
  return Square(16, [](QPainter& g) {
    g.setPen(QColor(70, 90, 140));
    g.setBrush(Qt::white);
    g.drawRect(3, 1, 10, 14);
    g.drawLine(5, 5, 11, 5);
    g.drawLine(5, 8, 11, 8);
  });
}

// A 15-pixel box; only the checked one draws its tick, and antialiasing is turned on only for that
// tick.
QPixmap Box(bool checked) {
  return Square(15, [checked](QPainter& g) {
    g.setPen(QColor(90, 90, 90));
    g.setBrush(Qt::white);
    g.drawRect(1, 1, 12, 12);
    if (checked) {
      g.setRenderHint(QPainter::Antialiasing);
      g.setPen(QPen(Qt::black, 2));
      g.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 10), QPointF(11, 4)}));
    }
  });
}

// A picture in the H-wide square at x: as high as the font at most, centred
// in the row; smaller ones at their own size; stretched with the option.
void DrawPicture(QPainter& g, const QPixmap& picture, int x, const QRect& row, int squareWidth, int fontHeight,
                 bool stretch) {
  // A null picture, for example one cleared by OnGetBitmap, draws nothing.
  if (picture.isNull()) return;
  // side is the font height capped at the row height. For example, font 13 in a 16-pixel row gives
  // side 13 and a square top of row.top()+1.
  const int side = std::min(fontHeight, row.height());
  const QRect square(row.left() + x, row.top() + (row.height() - side) / 2, squareWidth, side);
  if (stretch) {
    g.drawPixmap(QRect(square.left(), square.top(), side, side), picture);
  } else if (picture.width() <= square.width() && picture.height() <= side) {
    g.drawPixmap(square.left() + (square.width() - picture.width()) / 2,
                 row.top() + (row.height() - picture.height()) / 2, picture);
  } else {
    // A picture too large for the square is scaled into side×side at the square's left edge, the
    // same as stretching.
    g.drawPixmap(QRect(square.left(), square.top(), side, side), picture);
  }
}

}  // namespace outlineview_impl

// Paints the rows through the view.
class OutlineDelegate : public QStyledItemDelegate {
 public:
  explicit OutlineDelegate(OutlineView& view) : QStyledItemDelegate(&view), view_(view) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The delegate only forwards the row number. Current and focus come from the outline core, not
    // from option.state.
    view_.PaintRow(*painter, option.rect, index.row());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    TOutlineNodePlus* node = view_.Outline().VisibleItem(index.row());
    // Measures the same first 255 characters that PaintRow draws; a row past the items measures 0.
    const int text = node ? view_.fontMetrics().horizontalAdvance(ToQString(node->Text().substr(0, 255))) : 0;
    // left is the text's offset from the row's left edge, as computed by LayoutOf.
    const int left = node ? view_.LayoutOf(*node).text : 0;
    // The extent: the item's width plus the check width plus 3.
    return {left + text + view_.Outline().CheckWidth() + 3, view_.ItemHeight()};
  }

 private:
  OutlineView& view_;
};

// The pictures are built before the model and delegate so the first paint finds them. The
// callbacks are set before FontChanged, whose Relayout resets the model and reselects the current
// row.
OutlineView::OutlineView(UiServices& ui, QWidget* parent) : QListView(parent), ui_(ui) {
  using namespace outlineview_impl;
  setObjectName("Outline");
  resize(121, 97);
  PicturePlus = Sign(true);
  PictureMinus = Sign(false);
  PictureOpen = Folder(true);
  PictureClosed = Folder(false);
  PictureLeaf = Leaf();
  model_ = new OutlineRowsModel(outline_, this);
  setModel(model_);
  setItemDelegate(new OutlineDelegate(*this));
  // Every row is ItemHeight() high, so Qt can take one size hint for all rows.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  outline_.ShowError = [this](const std::string& text) { ui_.ShowError(text); };
  outline_.Changed = [this] {
    // While the view itself pushes a row into Qt, core notifications are ignored, so the model is
    // not reset in the middle of setCurrentIndex.
    if (syncing_) return;
    model_->Reset();
    ShowCurrent();
  };
  // An item repainted, or a new current item whose row becomes current.
  outline_.ItemChanged = [this](TOutlineNodePlus*) {
    if (!syncing_) ShowCurrent();
  };
  FontChanged();
}

// Removes the callbacks that capture this before the members, outline_ among them, are destroyed.
OutlineView::~OutlineView() {
  outline_.Changed = nullptr;
  outline_.ItemChanged = nullptr;
}

QPixmap OutlineView::CheckedGlyph() { return outlineview_impl::Box(true); }
QPixmap OutlineView::UncheckedGlyph() { return outlineview_impl::Box(false); }

void OutlineView::FontChanged() {
  // QFontInfo gives the actual pixel height, even when the font was set in points.
  fontHeight_ = QFontInfo(font()).pixelSize();
  // Only the standard style takes the row height from the font: 1.2 times, rounded, so 13 px gives
  // 16. Owner-draw keeps the height given to SetItemHeight.
  if (outline_.Style == TOutlineType::otStandard) itemHeight_ = static_cast<int>(std::lround(fontHeight_ * 1.2));
  Relayout();
}

void OutlineView::SetItemHeight(int height) {
  // Ignored outside owner-draw and for heights of zero or less.
  if (outline_.Style != TOutlineType::otOwnerDraw || height <= 0) return;
  itemHeight_ = height;
  // The inverse of the 1.2 ratio in integer arithmetic: 20 gives 16 and 16 gives 13.
  fontHeight_ = height * 100 / 120;
  Relayout();
}

// Row sizes depend on itemHeight_ and the style, so the model is reset to drop Qt's cached
// geometry. The core's current row is then reselected, because the reset clears Qt's current
// index.
void OutlineView::Relayout() {
  model_->Reset();
  ShowCurrent();
}

void OutlineView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) FontChanged();
  QListView::changeEvent(event);
}

void OutlineView::ShowCurrent() {
  // A negative row leaves Qt's current index as it is. The viewport is repainted anyway, because
  // the highlight follows the core.
  const int row = outline_.CurrentRow();
  // Set so that currentChanged does not send this row back to the core as a new selection.
  syncing_ = true;
  if (row >= 0) setCurrentIndex(model_->index(row));
  syncing_ = false;
  viewport()->update();
}

void OutlineView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  // The grid's current row moved (arrow keys, page keys): its item is current.
  if (!syncing_ && current.isValid()) {
    syncing_ = true;
    // Selects the node through its index in the core. The flag keeps the core's Changed and
    // ItemChanged from resetting the model during Qt's current-index change.
    if (TOutlineNodePlus* node = outline_.VisibleItem(current.row())) outline_.SetSelectedItem(node->Index());
    syncing_ = false;
  }
}

// Offsets are measured from the row's left edge, one row height H per level. Without
// ooDrawTreeRoot everything moves one H to the left. For example, with H=16, level 2, the root
// drawn and osPlusMinusPictureText, plus-minus is at 16 and the picture at 32.
OutlineView::RowLayout OutlineView::LayoutOf(const TOutlineNodePlus& node) const {
  const int H = itemHeight_;
  const int L = node.Level();
  const int shift = (outline_.Options & ooDrawTreeRoot) ? 0 : -H;
  const int cw = outline_.CheckWidth();
  RowLayout r;
  // The check box's edge comes from the core, which is given H.
  r.check = outline_.CheckBoxLeft(node, H);
  switch (outline_.OutlineStyle) {
    case TOutlineStyle::osText:
    case TOutlineStyle::osTreeText:
      r.text = r.check + cw + 3;
      break;
    case TOutlineStyle::osPictureText:
      r.picture = r.check + cw + 2;
      // Here the text edge is computed from the level, not from r.check. For example, H=16, L=1,
      // the root drawn and cw=0 give 19.
      r.text = L * H + shift + cw + 3;
      break;
    case TOutlineStyle::osPlusMinusText:
      // One level left of the item's own column. For L=1 with the root hidden this gives -H, which
      // PaintRow's >= 0 test treats as no square.
      r.plusMinus = (L - 1) * H + shift;
      r.text = r.check + cw + 3;
      break;
    case TOutlineStyle::osPlusMinusPictureText:
      r.plusMinus = (L - 1) * H + shift;
      r.picture = L * H + shift;
      r.text = r.check + cw + 3;
      break;
    case TOutlineStyle::osTreePictureText:
      r.picture = L * H + shift;
      r.text = r.check + cw + 3;
      break;
  }
  return r;
}

// Starts from the view's picture for the kind and lets OnGetBitmap replace it for this node. The
// handler works on a local copy, so the view's own picture members are not reassigned.
QPixmap OutlineView::PictureFor(TOutlineNodePlus* node, TOutlineBitmap kind) const {
  const QPixmap* base = nullptr;
  switch (kind) {
    case TOutlineBitmap::obPlus: base = &PicturePlus; break;
    case TOutlineBitmap::obMinus: base = &PictureMinus; break;
    case TOutlineBitmap::obOpen: base = &PictureOpen; break;
    case TOutlineBitmap::obClose: base = &PictureClosed; break;
    case TOutlineBitmap::obLeaf: base = &PictureLeaf; break;
  }
  QPixmap picture = *base;
  if (OnGetBitmap) OnGetBitmap(node, kind, picture);
  return picture;
}

// Paints the background, then either hands the row to OnDrawItem or draws tree lines, plus-minus,
// picture, check box and text in that order. "Current" means the core's current item.
void OutlineView::PaintRow(QPainter& g, const QRect& rect, int row) const {
  using namespace outlineview_impl;
  TOutlineCPlus& o = const_cast<TOutlineCPlus&>(outline_);
  TOutlineNodePlus* node = o.VisibleItem(row);
  const bool current = node && node == o.Current();
  const bool focused = current && hasFocus();
  g.fillRect(rect, palette().base());
  // Rows past the visible items get only the background.
  if (!node) return;
  // The handler gets the whole row and its state. The focus rectangle, if the option is set, is
  // then drawn around the whole row.
  if (o.Style == TOutlineType::otOwnerDraw && OnDrawItem) {
    OnDrawItem(g, rect, row, {current, focused});
    if (focused && (o.Options & ooDrawFocusRect)) g.drawRect(rect.adjusted(0, 0, -1, -1));
    return;
  }
  const RowLayout r = LayoutOf(*node);
  const int H = itemHeight_;
  const bool stretch = o.Options & ooStretchBitmaps;
  const bool tree = o.OutlineStyle == TOutlineStyle::osTreeText || o.OutlineStyle == TOutlineStyle::osTreePictureText;
  if (tree) {
    // A line down from every ancestor that has a later sibling, and the
    // elbow to the item.
    g.setPen(Qt::black);
    const int shift = (o.Options & ooDrawTreeRoot) ? 0 : -H;
    const int mid = rect.top() + rect.height() / 2;
    // column(level) is the x of the centre of that level's plus-minus square. For example, with
    // H=16 and the root drawn, level 2 gives left+24.
    auto column = [&](int level) { return rect.left() + (level - 1) * H + shift + H / 2; };
    // Walks up from the parent and stops below the root. An ancestor that is not its parent's last
    // child has siblings further down, so its vertical line passes through this row.
    for (const TOutlineNodePlus* a = node->Parent(); a && a->Parent(); a = a->Parent()) {
      const TOutlineNodePlus* p = a->Parent();
      if (p->Child(p->ChildCount() - 1) != a) g.drawLine(column(a->Level()), rect.top(), column(a->Level()), rect.bottom());
    }
    const TOutlineNodePlus* parent = node->Parent();
    // A last child's line stops at mid-row to form an elbow; any other child's line runs on to the
    // next sibling.
    const bool last = parent->Child(parent->ChildCount() - 1) == node;
    const int x = column(node->Level());
    g.drawLine(x, rect.top(), x, last ? mid : rect.bottom());
    g.drawLine(x, mid, x + H / 2, mid);
  }
  // Only items with children get a sign: minus when expanded, plus when collapsed.
  if (r.plusMinus >= 0 && node->GetHasItems())
    DrawPicture(g, PictureFor(node, node->Expanded() ? TOutlineBitmap::obMinus : TOutlineBitmap::obPlus), r.plusMinus,
                rect, H, fontHeight_, stretch);
  if (r.picture >= 0) {
    // Leaf for items without children; otherwise an open or closed folder by expansion.
    const TOutlineBitmap kind = !node->GetHasItems() ? TOutlineBitmap::obLeaf
                                : node->Expanded()   ? TOutlineBitmap::obOpen
                                                     : TOutlineBitmap::obClose;
    DrawPicture(g, PictureFor(node, kind), r.picture, rect, H, fontHeight_, stretch);
  }
  const int cw = o.CheckWidth();
  if (cw > 0) {
    // Checked draws PicturePlus and unchecked draws PictureMinus. Source and target are both cw×cw
    // from the top-left corner, 2 pixels below the row top, so the glyph is not scaled.
    const QPixmap& glyph = node->Checked() ? PicturePlus : PictureMinus;
    g.drawPixmap(QRect(rect.left() + r.check, rect.top() + 2, cw, cw), glyph, QRect(0, 0, cw, cw));
  }
  const QString text = ToQString(node->Text()).left(kMaxDrawnCharacters);
  const int width = fontMetrics().horizontalAdvance(text);
  // The highlight covers the text width plus 4 pixels, not the whole row; the text is drawn 2
  // pixels in from its left edge.
  QRect textRect(rect.left() + r.text, rect.top(), width + 4, rect.height());
  // An empty text gets neither a highlight nor a focus rectangle.
  if (current && !text.isEmpty()) {
    g.fillRect(textRect, palette().highlight());
    g.setPen(palette().highlightedText().color());
  } else {
    g.setPen(palette().text().color());
  }
  g.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  if (focused && (o.Options & ooDrawFocusRect) && !text.isEmpty()) {
    g.setPen(QPen(palette().highlightedText().color(), 1, Qt::DotLine));
    g.drawRect(textRect.adjusted(0, 0, -1, -1));
  }
}

// A point outside every row maps to the first visible row when above the list and to the last
// otherwise. The core then turns that row into an item number.
int OutlineView::GetItemAt(int x, int y) {
  if (outline_.GetItemCount() == 0) return -1;
  const QModelIndex index = indexAt(QPoint(x, y));
  const int row = index.isValid() ? index.row() : (y < 0 ? 0 : outline_.VisibleCount() - 1);
  return outline_.GetItemAtRow(row);
}

void OutlineView::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first, so Qt's current index, passed on to the core by currentChanged,
  // has already moved when MouseDown runs.
  QListView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  const QRect rect = visualRect(index);
  // The core decides what the click does from the row, the x inside it and H. True means only this
  // row needs repainting; the current row is resynced either way.
  if (outline_.MouseDown(index.row(), event->position().toPoint().x() - rect.left(), itemHeight_))
    viewport()->update(rect);
  ShowCurrent();
}

void OutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (indexAt(event->position().toPoint()).isValid()) {
    // An error from toggling is dropped. The base handler is not called, so QListView's own
    // double-click handling does not run.
    try {
      outline_.ToggleCurrent();
    } catch (const EOutlineError&) {
    }
  }
  event->accept();
}

void OutlineView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  std::optional<OutlineKey> key;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = OutlineKey::Enter; break;
    case Qt::Key_Plus: key = OutlineKey::Plus; break;
    case Qt::Key_Minus: key = OutlineKey::Minus; break;
    // Only Ctrl together with the keypad asterisk maps to CtrlMultiply; any other asterisk is
    // Star.
    case Qt::Key_Asterisk: key = ctrl && keypad ? OutlineKey::CtrlMultiply : OutlineKey::Star; break;
    case Qt::Key_Left: key = OutlineKey::Left; break;
    case Qt::Key_Right: key = OutlineKey::Right; break;
    // Plain Up and Down fall through to QListView, and its moves reach the core through
    // currentChanged.
    case Qt::Key_Up: if (ctrl) key = OutlineKey::CtrlUp; break;
    case Qt::Key_Down: if (ctrl) key = OutlineKey::CtrlDown; break;
    case Qt::Key_Home: key = OutlineKey::Home; break;
    case Qt::Key_End: key = OutlineKey::End; break;
    case Qt::Key_Space:
      // No key toggles a check box.
      event->accept();
      return;
    default: break;
  }
  if (!key) {
    // Keys without an outline meaning keep the list view's default handling.
    QListView::keyPressEvent(event);
    return;
  }
  event->accept();
  bool done = false;
  try {
    // A key the core refuses, or one whose handling throws, counts as a beep.
    done = outline_.HandleKey(*key);
  } catch (const EOutlineError&) {
  }
  if (!done) {
    ++beeps_;
    QApplication::beep();
  }
  ShowCurrent();
}

}  // namespace lexi
