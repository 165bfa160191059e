/*
 * Holds an in-memory picture source and the helpers the picture writers share: band sizing, the
 * empty-picture check and PictureFileStream. PictureFileStream opens the work file of an
 * AtomicFileWriter as a C stream and turns each failure to open or commit it into a PictureError
 * carrying the user's message.
 */
#include "platform/Picture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/TextFile.h"

namespace lexi {

// Negative sizes become 0, giving an empty image; pixels are stored row by row, 3 bytes each.
RgbImage::RgbImage(int width, int height, Rgb fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(size_t(width_) * height_ * 3) {
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
  }
}

void RgbImage::ReadRows(int top, int count, uint8_t* rgb, size_t stride) const {
  const size_t rowBytes = size_t(width_) * 3;
  for (int i = 0; i < count; ++i) std::memcpy(rgb + i * stride, pixels_.data() + (size_t(top) + i) * rowBytes, rowBytes);
}

void RgbImage::Set(int x, int y, Rgb c) {
  uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 3;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

Rgb RgbImage::At(int x, int y) const {
  const uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 3;
  return {p[0], p[1], p[2]};
}

int BandRows(int width) {
  const size_t rowBytes = size_t(std::max(1, width)) * 3;
  // 4 MiB divided by the row size: a 1000-pixel row of 3000 bytes gives 1398 rows, and a width of
  // 0 counts as 1.
  return static_cast<int>(std::max<size_t>(1, (size_t(4) << 20) / rowBytes));
}

void CheckPictureSize(const PictureSource& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) throw PictureError("The picture is empty: nothing to save.");
}

PictureFileStream::PictureFileStream(const std::filesystem::path& fileName) {
  std::string reason;
  try {
    writer_.emplace(fileName);
    stream_ = std::fopen(writer_->ReleaseWorkPath().c_str(), "wb");
    if (!stream_) reason = std::strerror(errno);
  } catch (const FileError& e) {
    reason = e.Reason();
  }
  // Both a failed open and a FileError from the writer end here, with the reason on a second line.
  if (!stream_)
    throw PictureError("Error Opening File " + fileName.string() + "!" + (reason.empty() ? "" : "\r\n" + reason));
}

// Closes a stream left open when Commit was never reached.
PictureFileStream::~PictureFileStream() {
  if (stream_) std::fclose(stream_);
}

void PictureFileStream::Commit(const char* failure) {
  // The error flag is read before fclose, after which the stream may not be touched; clearing
  // stream_ keeps the destructor from closing it again.
  const bool written = std::ferror(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed) throw PictureError(failure);
  try {
    writer_->Commit();
  } catch (const FileError& e) {
    throw PictureError(std::string(failure) + "\r\n" + e.what());
  }
}

}  // namespace lexi
