#pragma once
// A picture on the Qt side: an image, or a painter that draws any band of
// a picture of known size (the dendrogram's painter is one). The picture
// writers read it band by band through PaintedPicture.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <functional>

#include "platform/Picture.h"

namespace lexi {

struct QtPicture {
  QSize size;
  // Paints the picture in its own coordinates; `band` is the part that is
  // needed (the painter clips to it), so a painter may skip the rest.
  std::function<void(QPainter&, const QRect& band)> paint;
  // Set when the picture is an image held whole.
  QImage image;
};

QtPicture PictureOfImage(const QImage& image);
QtPicture PictureOfPainter(QSize size, std::function<void(QPainter&, const QRect&)> paint);

// A QtPicture as the writers read it: each band painted on white into an
// image of the band's size (an image is copied row by row).
class PaintedPicture : public PictureSource {
 public:
  explicit PaintedPicture(const QtPicture& picture);
  int Width() const override { return picture_.size.width(); }
  int Height() const override { return picture_.size.height(); }
  void ReadRows(int top, int count, uint8_t* rgb, size_t stride) const override;

 private:
  const QtPicture& picture_;
  QImage rgbImage_;  // the image in 8-bit RGB, when the picture is an image
};

// The whole picture as one image (copying to the clipboard, printing).
QImage RenderPicture(const QtPicture& picture);

}  // namespace lexi
