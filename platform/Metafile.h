#pragma once
// Metafiles of a rendered picture, written by our own small writer: the
// picture as one 24-bit bitmap record at its size. Vector records would
// need a paint engine of our own.
#include <filesystem>

#include "platform/Picture.h"

namespace lexi {

// An enhanced metafile (".EMF"): the header (bounds in pixels, frame in
// 0.01 mm from the screen's resolution `dotsPerInch`), one stretch-bitmap
// record and the end record.
void SaveEnhancedMetafile(const std::filesystem::path& fileName, const PictureSource& picture,
                          double dotsPerInch = 96);

// A Windows metafile (".WMF") with the placeable header: window origin and
// extent, one stretch-bitmap record and the end record. The format's
// 16-bit coordinates hold at most 32,767 pixels each way.
void SaveWindowsMetafile(const std::filesystem::path& fileName, const PictureSource& picture,
                         double dotsPerInch = 96);

}  // namespace lexi
