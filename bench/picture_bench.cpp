// Picture files on one core (run under taskset -c N):
//   square: a 4,000 x 4,000 chart-like picture saved as PNG (ours and Qt's
//           own QImageWriter on the same image), JPEG, BMP and EMF; the
//           median of 3 runs of each.
//   tall:   an 800 x 60,000 picture painted band by band (as a dendrogram)
//           saved as PNG and BMP, with the peak memory above the program's
//           before the saves; then as progressive JPEG, whose coefficients
//           stay in memory, with its peak.
// Run each mode in its own process, so the peaks do not mix:
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/picture_bench square
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/picture_bench tall
#include <QApplication>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/ui/Pictures.h"
#include "platform/Folders.h"
#include "platform/Metafile.h"
#include "platform/PictureFiles.h"
#include "platform/PngFile.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::Ms;

double MedianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    run();
    times.push_back(Ms(t0, Clock::now()));
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// Lines, boxes and labels on white, as a chart or dendrogram has them.
void PaintChart(QPainter& p, const QRect& band, int width) {
  lexi::bench::Rng rng;
  const int step = 12;
  for (int y = std::max(0, band.top() / step * step - step); y <= band.bottom() + step; y += step) {
    rng.s = 0x9E3779B97F4A7C15ULL ^ uint64_t(y);  // each row of the drawing the same in every band
    const int x = 40 + int(rng.Next() % uint64_t(width - 80));
    p.setPen(QColor(20, 40, 160));
    p.drawLine(0, y, x, y);
    p.drawLine(x, y, x, y + step);
    p.setPen(Qt::black);
    p.drawText(2, y - 2, QString("item %1").arg(y / step));
  }
}

void Square(const std::filesystem::path& dir) {
  QImage image(4000, 4000, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    PaintChart(p, image.rect(), image.width());
    for (int i = 0; i < 200; ++i) p.fillRect((i * 97) % 3900, (i * 191) % 3900, 60, 40, QColor::fromHsv(i % 360, 120, 230));
  }
  const lexi::QtPicture picture = lexi::PictureOfImage(image);
  const lexi::PaintedPicture source(picture);
  const double ours = MedianMs([&] { lexi::SaveGraphicAsPng(dir / "a.png", source); });
  const double qt = MedianMs([&] {
    QImageWriter w(QString::fromStdString((dir / "q.png").string()), "png");
    if (!w.write(image)) std::fprintf(stderr, "Qt's writer failed\n");
  });
  const double jpeg = MedianMs([&] { lexi::SaveJpegFile(dir / "a.jpg", source); });
  const double bmp = MedianMs([&] { lexi::SaveBitmapFile(dir / "a.bmp", source); });
  const double emf = MedianMs([&] { lexi::SaveEnhancedMetafile(dir / "a.emf", source); });
  const auto size = [&](const char* f) { return double(std::filesystem::file_size(dir / f)) / 1e6; };
  std::printf("4000 x 4000 picture, median of 3 runs\n");
  std::printf("  PNG (libpng, ours)   %8.1f ms  %6.2f MB\n", ours, size("a.png"));
  std::printf("  PNG (QImageWriter)   %8.1f ms  %6.2f MB   ours / Qt's = %.2f\n", qt, size("q.png"), ours / qt);
  std::printf("  JPEG (q90, progr.)   %8.1f ms  %6.2f MB\n", jpeg, size("a.jpg"));
  std::printf("  BMP                  %8.1f ms  %6.2f MB\n", bmp, size("a.bmp"));
  std::printf("  EMF                  %8.1f ms  %6.2f MB\n", emf, size("a.emf"));
}

void Tall(const std::filesystem::path& dir) {
  const int width = 800, height = 60000;
  const lexi::QtPicture picture = lexi::PictureOfPainter(
      QSize(width, height), [&](QPainter& p, const QRect& band) { PaintChart(p, band, width); });
  const lexi::PaintedPicture source(picture);
  const double base = lexi::bench::PeakMiB();
  auto t0 = Clock::now();
  lexi::SaveGraphicAsPng(dir / "tall.png", source);
  const double png = Ms(t0, Clock::now());
  t0 = Clock::now();
  lexi::SaveBitmapFile(dir / "tall.bmp", source);
  const double bmp = Ms(t0, Clock::now());
  const double bandPeak = lexi::bench::PeakMiB() - base;
  t0 = Clock::now();
  lexi::SaveJpegFile(dir / "tall.jpg", source);
  const double jpeg = Ms(t0, Clock::now());
  const double jpegPeak = lexi::bench::PeakMiB() - base;
  std::printf("800 x 60000 picture painted band by band (one run each)\n");
  std::printf("  PNG                  %8.1f ms\n", png);
  std::printf("  BMP                  %8.1f ms\n", bmp);
  std::printf("  peak above the program's before the saves, PNG and BMP: %.1f MiB\n", bandPeak);
  std::printf("  JPEG (progressive)   %8.1f ms, peak above the program's: %.1f MiB\n", jpeg, jpegPeak);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "square";
  lexi::PrivateTempFolder dir;
  if (mode == "tall") Tall(dir.path());
  else Square(dir.path());
  return 0;
}
