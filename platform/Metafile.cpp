/*
 * Writes a picture as an enhanced or a Windows metafile that holds one uncompressed 24-bit bitmap
 * record. Each writer checks the picture and works out every record size in 64 bits, refusing
 * totals past the format's limits. It then builds the header, the bitmap record's fixed fields and
 * the bitmap info in one Bytes buffer, and the end record in another. WriteFile streams head, the
 * bottom-up bitmap rows and tail into a work file and commits it over the target only after every
 * write succeeded.
 */
#include "platform/Metafile.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/PictureFiles.h"
#include "platform/TextFile.h"

namespace lexi {

namespace metafile_detail {

constexpr uint32_t kSrcCopy = 0x00CC0020;

// Little-endian record bytes.
class Bytes {
 public:
  Bytes& U16(uint32_t v) {
    b_.push_back(uint8_t(v));
    b_.push_back(uint8_t(v >> 8));
    return *this;
  }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& I32(int32_t v) { return U32(uint32_t(v)); }
  Bytes& Raw(const uint8_t* p, size_t n) {
    b_.insert(b_.end(), p, p + n);
    return *this;
  }
  const std::vector<uint8_t>& Data() const { return b_; }
  size_t Size() const { return b_.size(); }

 private:
  std::vector<uint8_t> b_;
};

// Resolution is stored per metre: at 96 dots an inch, 96 / 0.0254 = 3779.5, rounded to 3780.
std::vector<uint8_t> BitmapInfo(const PictureSource& picture, double dpi) {
  std::vector<uint8_t> info(kBitmapInfoSize);
  PutBitmapInfo(info.data(), picture.Width(), picture.Height(), int(std::lround(dpi / 0.0254)));
  return info;
}

// Writes head, the picture's bitmap rows and tail into a work file beside
// fileName and renames it over the target.
void WriteFile(const std::filesystem::path& fileName, const PictureSource& picture, const Bytes& head,
               const Bytes& tail, const char* failure) {
  PictureFileStream file(fileName);
  std::FILE* out = file.Stream();
  bool ok = std::fwrite(head.Data().data(), 1, head.Size(), out) == head.Size();
  ok = ok && WriteBitmapRows(out, picture);
  ok = ok && std::fwrite(tail.Data().data(), 1, tail.Size(), out) == tail.Size();
  // Any failed write throws here, before Commit, so the target is replaced only after head, rows
  // and tail all went out.
  if (!ok) throw PictureError(failure);
  file.Commit(failure);
}

// Callers pass the whole file size computed in 64 bits, so this check sees values that would not
// fit the 32-bit size fields.
void CheckSize(uint64_t bytes) {
  if (bytes > 0x7FFFFFFFu) throw PictureError("The picture is too large for a metafile.");
}

}  // namespace metafile_detail

void SaveEnhancedMetafile(const std::filesystem::path& fileName, const PictureSource& picture, double dotsPerInch) {
  using metafile_detail::Bytes;
  CheckPictureSize(picture);
  const int w = picture.Width(), h = picture.Height();
  // Each bitmap row is padded to four bytes, and the product is taken in 64 bits so a huge picture
  // cannot wrap before CheckSize.
  const uint64_t bits = uint64_t(BitmapRowBytes(w)) * h;
  // 108 bytes is the header exactly as written below: type and size, two rectangles, four counts,
  // handles, description and palette fields, device pixels, device millimetres, three pixel-format
  // fields and the micrometre size; the bitmap record's fixed part is 80 bytes ahead of its info
  // and bits, and the end record 20.
  constexpr uint32_t kHeaderSize = 108, kStretchFixed = 80, kEofSize = 20;
  const uint64_t stretchSize = kStretchFixed + kBitmapInfoSize + bits;
  const uint64_t total = kHeaderSize + stretchSize + kEofSize;
  metafile_detail::CheckSize(total);
  // The reference device: a screen of 1920 x 1080 pixels at the given resolution.
  const int devW = 1920, devH = 1080;
  // Pixels to hundredths of a millimetre: at 96 dpi, 1000 pixels give 1000 × 2540 / 96 = 26458.3,
  // rounded to 26458.
  const auto hundredthsMm = [&](int pixels) { return int32_t(std::lround(pixels * 2540.0 / dotsPerInch)); };
  // Reference device size in millimetres: 1920 × 25.4 / 96 = 508 and 1080 × 25.4 / 96 = 285.75,
  // rounded to 286.
  const int32_t mmW = int32_t(std::lround(devW * 25.4 / dotsPerInch));
  const int32_t mmH = int32_t(std::lround(devH * 25.4 / dotsPerInch));
  Bytes head;
  head.U32(1).U32(kHeaderSize);                         // EMR_HEADER
  head.I32(0).I32(0).I32(w - 1).I32(h - 1);             // bounds, inclusive
  head.I32(0).I32(0).I32(hundredthsMm(w) - 1).I32(hundredthsMm(h) - 1);  // frame
  // Then the whole file's byte count and the record count, 3: this header, the bitmap record and
  // the end record.
  head.U32(0x464D4520).U32(0x10000).U32(uint32_t(total)).U32(3);
  head.U16(1).U16(0);                                    // handles, reserved
  head.U32(0).U32(0).U32(0);                             // description, palette
  head.I32(devW).I32(devH).I32(mmW).I32(mmH);
  head.U32(0).U32(0).U32(0);                             // pixel format, OpenGL
  // The same device size in micrometres.
  head.I32(mmW * 1000).I32(mmH * 1000);
  head.U32(81).U32(uint32_t(stretchSize));              // EMR_STRETCHDIBITS
  // The bitmap record's bounds, inclusive like the header's.
  head.I32(0).I32(0).I32(w - 1).I32(h - 1);
  head.I32(0).I32(0).I32(0).I32(0).I32(w).I32(h);       // destination, source
  // Offsets count from the record's start: the bitmap info comes right after the 80 fixed bytes,
  // the bits right after the info.
  head.U32(kStretchFixed).U32(kBitmapInfoSize).U32(kStretchFixed + kBitmapInfoSize).U32(uint32_t(bits));
  // Colour usage 0, a plain copy, and a destination of w by h, so the bitmap is drawn one pixel to
  // one unit.
  head.U32(0).U32(metafile_detail::kSrcCopy).I32(w).I32(h);
  const auto info = metafile_detail::BitmapInfo(picture, dotsPerInch);
  head.Raw(info.data(), info.size());
  Bytes tail;
  // No palette entries; the last field repeats the record size.
  tail.U32(14).U32(kEofSize).U32(0).U32(16).U32(kEofSize);  // EMR_EOF
  metafile_detail::WriteFile(fileName, picture, head, tail, "Error Writing EMF File!");
}

void SaveWindowsMetafile(const std::filesystem::path& fileName, const PictureSource& picture, double dotsPerInch) {
  using metafile_detail::Bytes;
  CheckPictureSize(picture);
  const int w = picture.Width(), h = picture.Height();
  // Sides are written as 16-bit words below, so larger ones would wrap.
  if (w > 32767 || h > 32767)
    throw PictureError("The picture is " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels: a Windows metafile holds at most 32767 pixels each way.");
  const uint64_t bits = uint64_t(BitmapRowBytes(w)) * h;
  // 28 fixed bytes: size, function, raster operation, colour usage and eight 16-bit source and
  // destination fields.
  constexpr uint32_t kStretchFixed = 28;
  const uint64_t stretchBytes = kStretchFixed + kBitmapInfoSize + bits;
  // Bytes of the 18-byte header, the two 10-byte window records, the bitmap record and the 6-byte
  // end record; the 22-byte placeable header is added for the size check.
  const uint64_t bodyBytes = 18 + 10 + 10 + stretchBytes + 6;
  metafile_detail::CheckSize(bodyBytes + 22);
  // Picture units per inch for the placeable header, so w units span w / dotsPerInch inches.
  const uint16_t inch = uint16_t(std::lround(dotsPerInch));
  // The placeable header, its checksum the XOR of its first ten words.
  uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(w), uint16_t(h), inch, 0, 0};
  uint16_t checksum = 0;
  for (uint16_t word : words) checksum ^= word;
  Bytes head;
  for (uint16_t word : words) head.U16(word);
  head.U16(checksum);
  // The standard header: 9 words long, then the body length and the largest record's length in
  // 16-bit words, the largest being the bitmap record.
  head.U16(1).U16(9).U16(0x0300).U32(uint32_t(bodyBytes / 2)).U16(0).U32(uint32_t(stretchBytes / 2)).U16(0);
  head.U32(5).U16(0x020B).U16(0).U16(0);                   // META_SETWINDOWORG y, x
  head.U32(5).U16(0x020C).U16(uint32_t(h)).U16(uint32_t(w));  // META_SETWINDOWEXT y, x
  head.U32(uint32_t(stretchBytes / 2)).U16(0x0F43).U32(metafile_detail::kSrcCopy).U16(0);  // META_STRETCHDIB
  head.U16(uint32_t(h)).U16(uint32_t(w)).U16(0).U16(0);    // source height, width, y, x
  head.U16(uint32_t(h)).U16(uint32_t(w)).U16(0).U16(0);    // destination height, width, y, x
  const auto info = metafile_detail::BitmapInfo(picture, dotsPerInch);
  head.Raw(info.data(), info.size());
  Bytes tail;
  // Three words long, function 0.
  tail.U32(3).U16(0);  // META_EOF
  metafile_detail::WriteFile(fileName, picture, head, tail, "Error Writing WMF File!");
}

}  // namespace lexi
