#include "platform/PngFile.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/TextFile.h"

namespace lexi {

namespace png_detail {

// Gives the next row of the picture, top first, in the file's layout; null
// when the picture could not give it. Never throws.
using NextRow = const uint8_t* (*)(void* context);

void OnError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void OnWarning(png_structp, png_const_charp) {}

// `WritePngFile`: the encoder. A plain function that owns no C++ object, so
// libpng's longjmp out of an error skips no destructor.
bool WritePngFile(std::FILE* file, uint32_t width, uint32_t height, int colorType, NextRow next, void* context) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_write_status_fn(png, nullptr);
  png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = next(context);
    if (!row) png_error(png, "no row");
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_write_flush(png);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads the picture band by band and hands out its rows in the file's
// layout (RGB, or RGBA with the transparent colour's alpha 0).
struct RowFeed {
  const PictureSource& source;
  bool alpha;
  Rgb transparent;
  int bandRows = BandRows(source.Width());
  std::vector<uint8_t> band = std::vector<uint8_t>(size_t(bandRows) * source.Width() * 3);
  std::vector<uint8_t> rgba = std::vector<uint8_t>(alpha ? size_t(source.Width()) * 4 : 0);
  int nextRow = 0;
  int bandTop = 0;
  int bandCount = 0;

  const uint8_t* Next() noexcept {
    try {
      const int w = source.Width();
      if (nextRow >= bandTop + bandCount) {
        bandTop = nextRow;
        bandCount = std::min(bandRows, source.Height() - bandTop);
        source.ReadRows(bandTop, bandCount, band.data(), size_t(w) * 3);
      }
      const uint8_t* row = band.data() + size_t(nextRow - bandTop) * w * 3;
      ++nextRow;
      if (!alpha) return row;
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + x * 3;
        uint8_t* q = rgba.data() + x * 4;
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        q[3] = (p[0] == transparent.r && p[1] == transparent.g && p[2] == transparent.b) ? 0 : 255;
      }
      return rgba.data();
    } catch (...) {
      return nullptr;
    }
  }
  static const uint8_t* Call(void* self) { return static_cast<RowFeed*>(self)->Next(); }
};

}  // namespace png_detail

void SaveGraphicAsPng(const std::filesystem::path& fileName, const PictureSource& graphic, uint32_t transparentColor) {
  CheckPictureSize(graphic);
  const bool alpha = transparentColor != kNoTransparentColor;
  PictureFileStream file(fileName);
  png_detail::RowFeed feed{graphic, alpha, RgbOfValue(transparentColor & 0xFFFFFF)};
  const bool written = png_detail::WritePngFile(file.Stream(), uint32_t(graphic.Width()), uint32_t(graphic.Height()),
                                                alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                                                &png_detail::RowFeed::Call, &feed);
  if (!written) throw PictureError("Error Writing PNG File!");
  file.Commit("Error Writing PNG File!");
}

}  // namespace lexi
