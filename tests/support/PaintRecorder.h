#pragma once
// A paint device that keeps what is painted on it instead of pixels: every
// text with the rectangle it covers, and every filled polygon and line in
// device coordinates, each with its colours. Window and picture tests check
// what was drawn where (a label inside the picture, a join in a tree)
// without reading pixels.
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <vector>

namespace lexi::test {

struct PaintedText {
  QString text;
  QRectF rect;  // device coordinates
  QColor color;  // the pen's
  QPointF baseline;  // where the text starts on its baseline
};

struct PaintedShape {
  QPolygonF polygon;  // device coordinates; a line is two points
  QColor brush;       // invalid when not filled
  QColor pen;         // invalid when not outlined
  double penWidth = 0;  // in device pixels
};

class PaintRecorder : public QPaintDevice {
 public:
  explicit PaintRecorder(QSize size) : size_(size), engine_(this) {}
  QPaintEngine* paintEngine() const override { return &engine_; }

  std::vector<PaintedText> texts;
  std::vector<PaintedShape> shapes;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(PaintRecorder* device) : QPaintEngine(AllFeatures), device_(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override {
      if (s.state() & DirtyPen) pen_ = s.pen();
      if (s.state() & DirtyBrush) brush_ = s.brush();
      if (s.state() & DirtyTransform) transform_ = s.transform();
      if (s.state() & DirtyFont) font_ = s.font();
    }
    Type type() const override { return User; }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { Add(QPolygonF(r), true); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
      Add(QPolygonF(r), true);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
      QPolygonF poly;
      for (int i = 0; i < count; ++i) poly << points[i];
      Add(poly, mode != PolylineMode);
    }
    void drawPath(const QPainterPath& path) override {
      for (const QPolygonF& poly : path.toSubpathPolygons()) Add(poly, true);
    }
    void drawRects(const QRectF* rects, int count) override {
      for (int i = 0; i < count; ++i) Add(QPolygonF(rects[i]), true);
    }
    void drawLines(const QLineF* lines, int count) override {
      for (int i = 0; i < count; ++i) Add(QPolygonF({lines[i].p1(), lines[i].p2()}), false);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
      device_->texts.push_back({item.text(), transform_.mapRect(local), pen_.color(), transform_.map(p)});
    }

   private:
    void Add(const QPolygonF& poly, bool filled) {
      PaintedShape s;
      s.polygon = transform_.map(poly);
      if (filled && brush_.style() != Qt::NoBrush) s.brush = brush_.color();
      if (pen_.style() != Qt::NoPen) {
        s.pen = pen_.color();
        const double scale = std::sqrt(std::abs(transform_.determinant()));
        const double w = pen_.widthF() > 0 ? pen_.widthF() : 1;
        s.penWidth = pen_.isCosmetic() ? w : w * scale;
      }
      device_->shapes.push_back(s);
    }
    PaintRecorder* device_;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    QFont font_;
  };

  QSize size_;
  mutable Engine engine_;
};

}  // namespace lexi::test
