/*
 * Writes pictures as BMP and JPEG files and supplies the bitmap pieces that the metafile writers
 * reuse. Rows are always pulled from the PictureSource band by band. WriteBitmapRows reads bands
 * from the bottom up and writes padded BGR rows, while LineFeed hands libjpeg one top-down row at
 * a time through a plain function pointer. Each saver checks the picture's size against its
 * format, writes through a PictureFileStream and commits only when every write succeeded.
 */
#include "platform/PictureFiles.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextFile.h"

namespace lexi {

namespace picturefiles_detail {

// Little-endian, as every field of the bitmap headers is.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Gives the next scan line (top first, RGB); null when the picture could
// not give it. Never throws.
using NextLine = const uint8_t* (*)(void* context);

// manager comes first so that the err pointer libjpeg hands back can be cast to the whole struct
// to reach jump.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
// Jumps back to the setjmp in WriteJpeg instead of returning into libjpeg.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings and trace messages are dropped.
void OnJpegMessage(j_common_ptr) {}

// The encoder: a plain function that owns no C++ object, so the longjmp out
// of a libjpeg error skips no destructor.
bool WriteJpeg(std::FILE* file, int width, int height, int quality, bool progressive, NextLine next, void* context) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  // Reached again with 1 after any libjpeg error; the compressor is torn down and the write
  // reported as failed.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE keeps the quantization tables within baseline limits.
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // A null row from the source aborts the file.
    JSAMPROW row = const_cast<JSAMPROW>(next(context));
    if (!row) {
      jpeg_destroy_compress(&info);
      return false;
    }
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Rows of a picture, top first, read band by band.
struct LineFeed {
  const PictureSource& source;
  // Members initialise in declaration order: bandRows must come before band, whose size it sets.
  int bandRows = BandRows(source.Width());
  std::vector<uint8_t> band = std::vector<uint8_t>(size_t(bandRows) * source.Width() * 3);
  int nextRow = 0, bandTop = 0, bandCount = 0;

  const uint8_t* Next() noexcept {
    try {
      // A new band is read once the next row passes the current one, and the last band is shorter:
      // 3000 rows in bands of 1398 end with rows 2796 to 2999.
      if (nextRow >= bandTop + bandCount) {
        bandTop = nextRow;
        bandCount = std::min(bandRows, source.Height() - bandTop);
        source.ReadRows(bandTop, bandCount, band.data(), size_t(source.Width()) * 3);
      }
      return band.data() + size_t(nextRow++ - bandTop) * source.Width() * 3;
    } catch (...) {
      return nullptr;
    }
  }
  // Adapts the object to the NextLine function pointer, with the LineFeed itself as context.
  static const uint8_t* Call(void* self) { return static_cast<LineFeed*>(self)->Next(); }
};

}  // namespace picturefiles_detail

// Rows pad to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
size_t BitmapRowBytes(int width) { return (size_t(width) * 3 + 3) / 4 * 4; }

void PutBitmapInfo(uint8_t* out, int width, int height, int pixelsPerMetre) {
  using picturefiles_detail::Put16;
  using picturefiles_detail::Put32;
  // Zero fill leaves compression and the colour counts at 0.
  std::fill(out, out + kBitmapInfoSize, uint8_t(0));
  // A 40-byte header, one plane, 24 bits a pixel.
  Put32(out, 40);
  Put32(out + 4, uint32_t(width));
  Put32(out + 8, uint32_t(height));  // positive: rows from the bottom
  Put16(out + 12, 1);
  Put16(out + 14, 24);
  Put32(out + 20, uint32_t(BitmapRowBytes(width) * height));
  Put32(out + 24, uint32_t(pixelsPerMetre));
  Put32(out + 28, uint32_t(pixelsPerMetre));
}

bool WriteBitmapRows(std::FILE* out, const PictureSource& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int bandRows = BandRows(w);
  const size_t rowBytes = BitmapRowBytes(w);
  std::vector<uint8_t> band(size_t(bandRows) * w * 3);
  // Only the first w × 3 bytes change for each row, so the padding bytes stay zero.
  std::vector<uint8_t> row(rowBytes, 0);
  // Bands from the bottom of the picture up, each written bottom row first.
  for (int bottom = h; bottom > 0;) {
    // 3000 rows in bands of 1398 are read as rows 1602 to 2999, then 204 to 1601, then 0 to 203.
    const int top = std::max(0, bottom - bandRows);
    picture.ReadRows(top, bottom - top, band.data(), size_t(w) * 3);
    for (int y = bottom - 1; y >= top; --y) {
      const uint8_t* p = band.data() + size_t(y - top) * w * 3;
      for (int x = 0; x < w; ++x) {
        // Source pixels are red, green, blue; the bitmap stores blue, green, red.
        row[x * 3] = p[x * 3 + 2];
        row[x * 3 + 1] = p[x * 3 + 1];
        row[x * 3 + 2] = p[x * 3];
      }
      if (std::fwrite(row.data(), 1, rowBytes, out) != rowBytes) return false;
    }
    bottom = top;
  }
  return true;
}

void SaveBitmapFile(const std::filesystem::path& fileName, const PictureSource& picture) {
  using picturefiles_detail::Put32;
  CheckPictureSize(picture);
  // Computed in 64 bits because the file size field is 32 bits wide and must not wrap.
  const uint64_t size = 14 + kBitmapInfoSize + uint64_t(BitmapRowBytes(picture.Width())) * picture.Height();
  if (size > 0xFFFFFFFFu)
    throw PictureError("The picture is too large for a bitmap file (" + std::to_string(picture.Width()) + " x " +
                       std::to_string(picture.Height()) + " pixels).");
  PictureFileStream file(fileName);
  // The rest of the array, including the reserved fields, starts as zero.
  uint8_t head[14 + kBitmapInfoSize] = {'B', 'M'};
  Put32(head + 2, uint32_t(size));
  // Offset of the pixel data: right after both headers.
  Put32(head + 10, 14 + kBitmapInfoSize);
  PutBitmapInfo(head + 14, picture.Width(), picture.Height(), 3780);  // 96 pixels an inch
  bool ok = std::fwrite(head, 1, sizeof head, file.Stream()) == sizeof head;
  // A short write throws before Commit, so the target is not replaced.
  if (!ok || !WriteBitmapRows(file.Stream(), picture)) throw PictureError("Error Writing BMP File!");
  file.Commit("Error Writing BMP File!");
}

void SaveJpegFile(const std::filesystem::path& fileName, const PictureSource& picture, int quality, bool progressive) {
  CheckPictureSize(picture);
  if (picture.Width() > kJpegMaxSide || picture.Height() > kJpegMaxSide)
    throw PictureError("The picture is " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
                       " pixels: a JPEG file holds at most " + std::to_string(kJpegMaxSide) +
                       " pixels each way. Save it as PNG or BMP.");
  PictureFileStream file(fileName);
  // The feed must outlive WriteJpeg, which pulls every row through it.
  picturefiles_detail::LineFeed feed{picture};
  const bool ok = picturefiles_detail::WriteJpeg(file.Stream(), picture.Width(), picture.Height(), quality, progressive,
                                                 &picturefiles_detail::LineFeed::Call, &feed);
  if (!ok) throw PictureError("Error Writing JPEG File!");
  file.Commit("Error Writing JPEG File!");
}

}  // namespace lexi
