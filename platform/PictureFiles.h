#pragma once
// Bitmap and JPEG pictures, each written whole or not at all, reading the
// picture band by band.
#include <filesystem>

#include "platform/Picture.h"

namespace lexi {

// A 24-bit Windows bitmap (".BMP"), rows from the bottom as the format
// keeps them. Throws PictureError "Error Opening File <name>!" or "Error
// Writing BMP File!".
void SaveBitmapFile(const std::filesystem::path& fileName, const PictureSource& picture);

// A JPEG picture through libjpeg with the given quality and progressive
// encoding. A picture wider or taller than a JPEG file holds is refused
// before anything is written. Throws PictureError "Error Opening File
// <name>!", "Error Writing JPEG File!" or the size refusal.
void SaveJpegFile(const std::filesystem::path& fileName, const PictureSource& picture, int quality = 90,
                  bool progressive = true);

// The 40-byte bitmap information header of a bottom-up 24-bit picture
// (also the head of a metafile's bitmap record).
inline constexpr size_t kBitmapInfoSize = 40;
void PutBitmapInfo(uint8_t* out, int width, int height, int pixelsPerMetre);
// Bytes of one 24-bit row, padded to a multiple of 4.
size_t BitmapRowBytes(int width);
// Writes the picture's rows bottom first, blue-green-red, each padded to a
// multiple of 4 bytes. False when the stream fails.
bool WriteBitmapRows(std::FILE* out, const PictureSource& picture);

}  // namespace lexi
