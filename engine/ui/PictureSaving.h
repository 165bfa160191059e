#pragma once
// Saving and copying pictures and charts for every window: the picture save
// dialog (PNG, BMP, JPEG), the chart save dialog (chart file, BMP, WMF,
// EMF), and the clipboard as a bitmap or as SVG.
#include <filesystem>
#include <functional>

#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"

namespace lexi {

// `TForm1.SavePicture`: the picture save dialog `SaveChartDlg` starting in
// folder; the chosen file's folder becomes the next start. The extension
// is replaced by the chosen entry's: 1 ".PNG" (no transparent colour), 2
// ".BMP", 3 ".JPG" (quality 90, progressive). A replaced name that exists
// already is replaced only when the user agrees. Errors are shown; true
// when the picture was written.
bool SavePicture(UiServices& ui, const TFileDialog& saveChartDlg, std::filesystem::path& folder,
                 const QtPicture& picture);

// `TForm1.SaveChartToDisk`: the chart save dialog `SaveChartDialog1`; by
// its entry the chart goes to 1 ".QVX" through writeChartFile (the chart's
// own file writer), 2 ".BMP", 3 ".WMF" or 4 ".EMF"; the extension is
// appended when the chosen name has none. A metafile's frame comes from
// the screen's resolution. Errors are shown; true when the file was
// written.
using ChartFileWriter = std::function<void(const std::filesystem::path&)>;
bool SaveChartToDisk(UiServices& ui, const TFileDialog& saveChartDialog1, const QtPicture& chart,
                     const ChartFileWriter& writeChartFile);

// "Copy as bitmap": the picture on the clipboard as an image.
void CopyAsBitmap(const QtPicture& picture);
// "Copy as Metafile": the picture on the clipboard as SVG ("image/svg+xml"),
// the vector form Linux programs paste.
void CopyAsMetafile(const QtPicture& picture);

}  // namespace lexi
