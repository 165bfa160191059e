#pragma once
// A picture of known size whose pixels are read band by band, so that the
// writers never hold a tall picture whole (a dendrogram can be 60,000
// pixels tall). An image held in memory is one kind of source; the window
// side adds a painter that draws any band on request.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/PlatformColor.h"

namespace lexi {

// A picture could not be written; the text is the one the user sees.
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Fills rows top .. top + count - 1 as 8-bit red, green, blue, 3 bytes a
  // pixel, each row `stride` bytes after the previous one.
  virtual void ReadRows(int top, int count, uint8_t* rgb, size_t stride) const = 0;
};

// An image held whole, rows from the top.
class RgbImage : public PictureSource {
 public:
  RgbImage(int width, int height, Rgb fill = {255, 255, 255});
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void ReadRows(int top, int count, uint8_t* rgb, size_t stride) const override;
  void Set(int x, int y, Rgb c);
  Rgb At(int x, int y) const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// How many rows a band holds for a picture this wide: about 4 MB of
// pixels, at least one row.
int BandRows(int width);

// The largest width and height a JPEG file can hold.
inline constexpr int kJpegMaxSide = 65500;

// Refuses an empty picture with a clear message.
void CheckPictureSize(const PictureSource& picture);

// A picture file written whole or not at all through a C stream (the
// encoders write C streams): the work file of an AtomicFileWriter.
class PictureFileStream {
 public:
  // Throws PictureError "Error Opening File <name>!" when the file cannot
  // be made.
  explicit PictureFileStream(const std::filesystem::path& fileName);
  ~PictureFileStream();
  PictureFileStream(const PictureFileStream&) = delete;
  PictureFileStream& operator=(const PictureFileStream&) = delete;
  std::FILE* Stream() { return stream_; }
  // Closes the stream and renames the file over the target; throws
  // PictureError(failure) when the stream failed or the rename does.
  void Commit(const char* failure);

 private:
  std::optional<AtomicFileWriter> writer_;
  std::FILE* stream_ = nullptr;
};

}  // namespace lexi
