// Saving pictures and charts through the scripted services' save dialog,
// the replaced extensions, the question before another file is replaced,
// band-painted pictures, and the clipboard copies.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "engine/DataModule.h"
#include "engine/ui/PictureSaving.h"
#include "platform/PngFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace picture_saving_test {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::SavedAs;
using test::ScriptedUiServices;

// Rows alternate between two colours, so every row of the picture has content.
QtPicture Striped(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const QRgb c = y % 2 ? qRgb(200, 30, 30) : qRgb(20, 40, 220);
    for (int x = 0; x < w; ++x) image.setPixel(x, y, c);
  }
  return PictureOfImage(image);
}

TEST(PictureSaving, ExtensionIsTheChosenEntrysAndAnotherFileIsReplacedOnlyWhenAsked) {
  test::TestFolders t;
  ScriptedUiServices ui;
  TDM dm(ui);
  fs::path folder = t.root();
  const fs::path pictures = t.root() / "pics";
  fs::create_directories(pictures);
  const QtPicture picture = Striped(7, 5);

  struct Case {
    const char* name;
    int entry;
    const char* written;
    const char* magic;
  };
  // The chosen entry picks the format, not the typed extension: "x.bmp" with entry 1 is written as
  // x.PNG, and "z" with entry 3 gets .JPG; each magic prefix checks that the file really is in
  // that format.
  const Case cases[] = {{"x.bmp", 1, "x.PNG", "\x89PNG"}, {"y.png", 2, "y.BMP", "BM"}, {"z", 3, "z.JPG", "\xFF\xD8"}};
  for (const Case& c : cases) {
    ui.Queue(SavedAs{pictures / c.name, c.entry});
    ASSERT_TRUE(SavePicture(ui, dm.SaveChartDlg, folder, picture)) << c.name;
    EXPECT_EQ(ReadBytes(pictures / c.written).substr(0, std::strlen(c.magic)), c.magic);
    // A file with the name as typed is never made.
    EXPECT_FALSE(fs::exists(pictures / c.name)) << c.name;
  }
  EXPECT_EQ(folder, pictures);  // the next dialog starts in the chosen folder
  // The dialog's filter is the picture dialog's.
  EXPECT_TRUE(ui.Saw("save: "));

  // "x.bmp" again with PNG: x.PNG exists, so the user is asked; No keeps it.
  const std::string before = ReadBytes(pictures / "x.PNG");
  // Answers are taken in queue order: first the save dialog's choice, then false for the replace
  // question.
  ui.Queue(SavedAs{pictures / "x.bmp", 1});
  ui.Queue(false);
  EXPECT_FALSE(SavePicture(ui, dm.SaveChartDlg, folder, Striped(3, 3)));
  EXPECT_TRUE(ui.Saw("x.PNG already exists."));
  EXPECT_EQ(ReadBytes(pictures / "x.PNG"), before);
  // Cancelled: nothing.
  ui.Queue(std::nullopt);
  EXPECT_FALSE(SavePicture(ui, dm.SaveChartDlg, folder, picture));
  // Every queued answer was used, so no expected dialog or question was skipped.
  EXPECT_TRUE(ui.AllAnswersUsed());
}

TEST(PictureSaving, TooLargeForJpegIsRefusedWithAMessage) {
  test::TestFolders t;
  ScriptedUiServices ui;
  TDM dm(ui);
  fs::path folder = t.root();
  // 70000 rows is more than the 65500 in the message, so the save stops before writing; the empty
  // painter draws nothing.
  const QtPicture tall = PictureOfPainter(QSize(10, 70000), [](QPainter&, const QRect&) {});
  ui.Queue(SavedAs{t.root() / "tall.jpg", 3});
  EXPECT_FALSE(SavePicture(ui, dm.SaveChartDlg, folder, tall));
  EXPECT_TRUE(ui.Saw("error: The picture is 10 x 70000 pixels: a JPEG file holds at most 65500"));
  // No file is left, not even under the replaced extension.
  EXPECT_FALSE(fs::exists(t.root() / "tall.JPG"));
}

TEST(PictureSaving, BandPaintedPictureIsWrittenRowByRow) {
  // A painter that draws a horizontal line every 100 rows: the bands must
  // put each line at its own row.
  test::TestFolders t;
  const QtPicture painted = PictureOfPainter(QSize(50, 1000), [](QPainter& p, const QRect& band) {
    // The band's top is rounded up to a multiple of 100, so a band only draws lines that fall
    // inside it; a band from 250 to 349 draws row 300 alone.
    for (int y = (band.top() + 99) / 100 * 100; y <= band.bottom(); y += 100) p.fillRect(0, y, 50, 1, Qt::red);
  });
  const PaintedPicture source(painted);
  const fs::path file = t.root() / "lines.png";
  SaveGraphicAsPng(file, source);
  const QImage back(QString::fromStdString(file.string()));
  ASSERT_EQ(back.size(), QSize(50, 1000));
  for (int y = 0; y < 1000; ++y)
    EXPECT_EQ(back.pixelColor(25, y) == QColor(Qt::red), y % 100 == 0) << y;
}

TEST(PictureSaving, ChartGoesToTheEntrysFormatWithTheExtensionAppended) {
  test::TestFolders t;
  ScriptedUiServices ui;
  TDM dm(ui);
  const QtPicture chart = Striped(40, 20);
  std::vector<fs::path> chartFiles;
  const ChartFileWriter writer = [&](const fs::path& f) { chartFiles.push_back(f); };
  struct Case {
    const char* name;
    int entry;
    const char* written;
  };
  // Entry 1 goes to the chart file writer, so only higher entries leave a picture on disk; "e.emf"
  // with entry 3 keeps its name, while "c" with entry 3 gets .WMF.
  for (const Case& c : {Case{"a", 1, "a.QVX"}, Case{"b", 2, "b.BMP"}, Case{"c", 3, "c.WMF"}, Case{"d", 4, "d.EMF"},
                        Case{"e.emf", 3, "e.emf"}}) {
    ui.Queue(SavedAs{t.root() / c.name, c.entry});
    ASSERT_TRUE(SaveChartToDisk(ui, dm.SaveChartDialog1, chart, writer)) << c.name;
    if (c.entry > 1) EXPECT_TRUE(fs::exists(t.root() / c.written)) << c.written;
  }
  // The writer was called once, for the entry 1 case, with the extension already appended.
  EXPECT_EQ(chartFiles, std::vector<fs::path>{t.root() / "a.QVX"});
  // A window without a chart file writer says so.
  ui.Queue(SavedAs{t.root() / "f", 1});
  // Entry 1 with a null writer fails and shows an error.
  EXPECT_FALSE(SaveChartToDisk(ui, dm.SaveChartDialog1, chart, nullptr));
  EXPECT_TRUE(ui.Saw("error: "));
}

TEST(PictureSaving, CopiesPutAnImageAndSvgOnTheClipboard) {
  const QtPicture chart = Striped(30, 10);
  // The bitmap copy puts an image of the picture's own size on the clipboard.
  CopyAsBitmap(chart);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(30, 10));
  // The metafile copy is checked as SVG text under its MIME type, not as an image.
  CopyAsMetafile(chart);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->hasFormat("image/svg+xml"));
  EXPECT_TRUE(data->data("image/svg+xml").contains("<svg"));
}

}  // namespace picture_saving_test
}  // namespace lexi
