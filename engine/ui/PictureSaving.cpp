/*
 * Runs the save dialog for pictures and charts, settles the extension from the filter entry
 * picked, asks before replacing an existing file under a name other than the one picked, and
 * writes through the platform writers, turning any std::exception into an error box. Copying puts
 * the picture on the clipboard either as a rendered image or as SVG drawn by the picture's own
 * painter.
 */
#include "engine/ui/PictureSaving.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSvgGenerator>

#include "engine/UiHelpers.h"
#include "engine/ui/QtText.h"
#include "platform/Metafile.h"
#include "platform/PictureFiles.h"
#include "platform/PngFile.h"

namespace lexi {

namespace picturesaving_detail {

std::string PathText(const std::filesystem::path& p) { return FromQString(QString::fromStdString(p.string())); }

std::optional<std::filesystem::path> ChooseFile(UiServices& ui, const TFileDialog& dialog,
                                                const std::filesystem::path& folder, int& entry) {
  FileChoice choice;
  choice.filter = dialog.filter;
  choice.initialFolder = folder;
  choice.defaultExtension = dialog.defaultExt;
  // entry is reset to the first filter before the dialog gets the chance to change it through its
  // pointer.
  entry = 1;
  return ui.ChooseSaveFile(choice, &entry);
}

// A name other than the one chosen in the dialog is replaced only when the
// user agrees (the dialog asked about the chosen name only).
bool MayReplace(UiServices& ui, const std::filesystem::path& file, const std::filesystem::path& chosen) {
  std::error_code ec;
  // A name the same as the one picked was already confirmed in the dialog; a file whose existence
  // cannot be checked (error code set) counts as absent.
  if (file == chosen || !std::filesystem::exists(file, ec)) return true;
  return AskYesNo(ui, PathText(file) + " already exists.\r\nDo you want to replace it?");
}

// Runs a writer, showing its error; true when it wrote the file.
bool Write(UiServices& ui, const std::function<void()>& write) {
  try {
    // Any std::exception from the writer becomes an error box and a false result; other exceptions
    // pass on to the caller.
    write();
    return true;
  } catch (const std::exception& e) {
    ShowErrorBox(ui, e.what());
    return false;
  }
}

}  // namespace picturesaving_detail

bool SavePicture(UiServices& ui, const TFileDialog& saveChartDlg, std::filesystem::path& folder,
                 const QtPicture& picture) {
  int entry = 1;
  const auto chosen = picturesaving_detail::ChooseFile(ui, saveChartDlg, folder, entry);
  if (!chosen) return false;
  // The folder is updated before the name checks, so the next dialog starts there even when the
  // user declines to replace.
  folder = chosen->parent_path();
  static const char* const kExtensions[] = {".PNG", ".BMP", ".JPG"};
  // An entry out of range is clamped: 0 gives PNG, 5 gives JPEG.
  entry = std::clamp(entry, 1, 3);
  std::filesystem::path file = *chosen;
  // replace_extension swaps out whatever extension was typed: "chart.bmp" saved with entry 1
  // becomes "chart.PNG".
  file.replace_extension(kExtensions[entry - 1]);
  if (!picturesaving_detail::MayReplace(ui, file, *chosen)) return false;
  // PaintedPicture keeps a reference to picture, so it is used only inside this call.
  const PaintedPicture source(picture);
  return picturesaving_detail::Write(ui, [&] {
    switch (entry) {
      case 1: SaveGraphicAsPng(file, source, kNoTransparentColor); break;
      case 2: SaveBitmapFile(file, source); break;
      default: SaveJpegFile(file, source, 90, true); break;
    }
  });
}

bool SaveChartToDisk(UiServices& ui, const TFileDialog& saveChartDialog1, const QtPicture& chart,
                     const ChartFileWriter& writeChartFile) {
  int entry = 1;
  // Unlike SavePicture, no start folder is given and none is remembered.
  const auto chosen = picturesaving_detail::ChooseFile(ui, saveChartDialog1, {}, entry);
  if (!chosen) return false;
  static const char* const kExtensions[] = {".QVX", ".BMP", ".WMF", ".EMF"};
  entry = std::clamp(entry, 1, 4);
  std::filesystem::path file = *chosen;
  // An extension the user typed is kept whatever the entry: "a.bmp" with entry 4 still goes to the
  // EMF writer under the name a.bmp.
  if (!file.has_extension()) file += kExtensions[entry - 1];
  if (!picturesaving_detail::MayReplace(ui, file, *chosen)) return false;
  const PaintedPicture source(chart);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The metafile writers get the primary screen's logical resolution, or 96 when there is no
  // screen or it reports none.
  const double dotsPerInch = screen && screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96;
  return picturesaving_detail::Write(ui, [&] {
    switch (entry) {
      case 1:
        // Entry 1 needs the window's chart writer; without one, PictureError is thrown from inside
        // the writer.
        if (!writeChartFile) throw PictureError("This window cannot save a chart file.");
        writeChartFile(file);
        break;
      case 2: SaveBitmapFile(file, source); break;
      case 3: SaveWindowsMetafile(file, source, dotsPerInch); break;
      default: SaveEnhancedMetafile(file, source, dotsPerInch); break;
    }
  });
}

// The whole picture is rendered (the held image itself, when there is one) and placed on the
// clipboard.
void CopyAsBitmap(const QtPicture& picture) { QGuiApplication::clipboard()->setImage(RenderPicture(picture)); }

void CopyAsMetafile(const QtPicture& picture) {
  QByteArray svg;
  QBuffer buffer(&svg);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(picture.size);
  generator.setViewBox(QRect(QPoint(0, 0), picture.size));
  {
    // The painter closes at the end of this block, which completes the SVG in svg before the bytes
    // are read.
    QPainter painter(&generator);
    picture.paint(painter, QRect(QPoint(0, 0), picture.size));
  }
  // The clipboard takes ownership of the QMimeData.
  auto* data = new QMimeData;
  data->setData("image/svg+xml", svg);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace lexi
