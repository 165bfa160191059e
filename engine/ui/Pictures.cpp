/*
 * Wraps images and painter callbacks as pictures and hands rows of RGB bytes to the picture
 * writers. An image is converted to 24-bit RGB once and its rows copied; a painted picture is
 * drawn band by band into a white scratch image of the band's size.
 */
#include "engine/ui/Pictures.h"

#include <cstring>

namespace lexi {

QtPicture PictureOfImage(const QImage& image) {
  QtPicture p;
  p.size = image.size();
  p.image = image;
  // The image is captured by value, so the painter keeps working after the source is gone; it
  // draws the whole image and ignores the band.
  p.paint = [image](QPainter& painter, const QRect&) { painter.drawImage(0, 0, image); };
  return p;
}

QtPicture PictureOfPainter(QSize size, std::function<void(QPainter&, const QRect&)> paint) {
  QtPicture p;
  p.size = size;
  p.paint = std::move(paint);
  return p;
}

PaintedPicture::PaintedPicture(const QtPicture& picture) : picture_(picture) {
  if (!picture.image.isNull()) rgbImage_ = picture.image.convertToFormat(QImage::Format_RGB888);
}

void PaintedPicture::ReadRows(int top, int count, uint8_t* rgb, size_t stride) const {
  const size_t rowBytes = size_t(Width()) * 3;
  if (!rgbImage_.isNull()) {
    // Rows are copied directly from the converted image; top + count must stay within its height.
    for (int i = 0; i < count; ++i) std::memcpy(rgb + i * stride, rgbImage_.constScanLine(top + i), rowBytes);
    return;
  }
  QImage band(Width(), count, QImage::Format_RGB888);
  band.fill(Qt::white);
  {
    QPainter painter(&band);
    // Shifting up by top puts picture row top on band row 0: with top 100 and count 50, rows 100
    // to 149 are painted.
    painter.translate(0, -top);
    const QRect part(0, top, Width(), count);
    painter.setClipRect(part);
    picture_.paint(painter, part);
  }
  for (int i = 0; i < count; ++i) std::memcpy(rgb + i * stride, band.constScanLine(i), rowBytes);
}

QImage RenderPicture(const QtPicture& picture) {
  // A held image is returned in its own format; only a painted picture is rendered into RGB32 on
  // white.
  if (!picture.image.isNull()) return picture.image;
  QImage image(picture.size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  picture.paint(painter, QRect(QPoint(0, 0), picture.size));
  return image;
}

}  // namespace lexi
