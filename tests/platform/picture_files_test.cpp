// The picture writers, read back by independent readers: Debian's
// python3-pil for PNG, BMP, JPEG (and to recognise metafiles), emf2svg-conv
// and wmf2svg for the metafiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "platform/Metafile.h"
#include "platform/PictureFiles.h"
#include "platform/PngFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace picture_files_test {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunCommand;

// Runs the readback fixture script on the file and returns its text output, which the tests search
// for JSON fragments such as the mode, format and pixel list.
std::string Readback(const fs::path& file) {
  return test::RunFixtureScript("pictures/readback.py", {file.string()});
}

// PIL's pixel list of a picture, "[[r, g, b], ...]" (with alpha when given).
std::string PixelList(const RgbImage& image, int alphaOfTransparent = -1, Rgb transparent = {}) {
  std::string s = "\"pixels\": [";
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgb c = image.At(x, y);
      // The first pixel follows the opening bracket directly and each later one gets a comma and
      // space first, matching the script's output so the whole list can be found as one substring.
      if (s.back() != '[') s += ", ";
      s += "[" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b);
      // With alpha requested, pixels equal to the transparent colour get 0 and all others get 255.
      if (alphaOfTransparent >= 0) s += c == transparent ? ", 0" : ", 255";
      s += "]";
    }
  return s + "]";
}

uint32_t Le32(const std::string& b, size_t at) {
  // Bytes are read as unsigned and assembled least significant first. The top byte is widened to
  // uint32_t before the shift by 24 so that a byte of 0x80 or more does not shift into the sign
  // bit of an int.
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A small picture with distinct pixels: 3 wide (rows need padding in a
// bitmap), two rows of different colours.
RgbImage TwoRows() {
  // Each row is 3 x 3 = 9 bytes, which a 24-bit bitmap pads to 12.
  RgbImage image(3, 2);
  image.Set(0, 0, {255, 0, 0});
  image.Set(1, 0, {10, 20, 30});
  image.Set(2, 0, {200, 100, 50});
  image.Set(0, 1, {0, 0, 255});
  image.Set(1, 1, {10, 20, 30});
  image.Set(2, 1, {1, 2, 3});
  return image;
}

// A picture that fails half-way through its rows.
class FailingPicture : public PictureSource {
 public:
  int Width() const override { return 4000; }
  int Height() const override { return 4000; }
  // Serves grey rows until a request reaches past row 2000 of 4000, then throws, so a writer that
  // fetches rows in bands gets about half way before the error.
  void ReadRows(int top, int count, uint8_t* rgb, size_t stride) const override {
    if (top + count > 2000) throw std::runtime_error("painter failed");
    for (int i = 0; i < count; ++i) std::memset(rgb + i * stride, 0x80, size_t(Width()) * 3);
  }
};

TEST(PngFile, OnePixelIsRgbWithDepth8AndNoInterlace) {
  test::TestFolders t;
  RgbImage image(1, 1, {12, 34, 56});
  const fs::path file = t.root() / "one.png";
  SaveGraphicAsPng(file, image, kNoTransparentColor);
  const std::string bytes = ReadBytes(file);
  ASSERT_GT(bytes.size(), 29u);
  // The IHDR data starts at byte 16, after the 8-byte signature, the 4-byte length and the type.
  // Width and height fill bytes 16 to 23, and bit depth, colour type, compression, filter and
  // interlace follow at bytes 24 to 28.
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(int(uint8_t(bytes[24])), 8);   // bit depth
  EXPECT_EQ(int(uint8_t(bytes[25])), 2);   // colour type RGB
  EXPECT_EQ(int(uint8_t(bytes[28])), 0);   // no interlacing
  const std::string read = Readback(file);
  EXPECT_NE(read.find("\"mode\": \"RGB\""), std::string::npos) << read;
  EXPECT_NE(read.find("\"pixels\": [[12, 34, 56]]"), std::string::npos) << read;
}

TEST(PngFile, TopRowFirstAndTransparentColourHasAlphaZeroExactly) {
  test::TestFolders t;
  const RgbImage image = TwoRows();
  const fs::path rgb = t.root() / "rgb.png";
  SaveGraphicAsPng(rgb, image);
  // The pixel list runs row by row from the top, so finding it shows that the PNG stores the top
  // row first.
  EXPECT_NE(Readback(rgb).find(PixelList(image)), std::string::npos) << Readback(rgb);

  // 0x001E140A is red 10, green 20, blue 30 (0x00BBGGRR); the high byte is ignored.
  const fs::path rgba = t.root() / "rgba.png";
  SaveGraphicAsPng(rgba, image, 0x7F1E140A);
  // Colour type 6 is RGBA, used here because a transparent colour was given.
  EXPECT_EQ(int(uint8_t(ReadBytes(rgba)[25])), 6);
  const std::string read = Readback(rgba);
  EXPECT_NE(read.find("\"mode\": \"RGBA\""), std::string::npos) << read;
  EXPECT_NE(read.find(PixelList(image, 0, Rgb{10, 20, 30})), std::string::npos) << read;
}

TEST(PictureFiles, BitmapHoldsTheSamePixels) {
  test::TestFolders t;
  const RgbImage image = TwoRows();
  const fs::path file = t.root() / "two.bmp";
  SaveBitmapFile(file, image);
  const std::string bytes = ReadBytes(file);
  // The file size field at offset 2 must equal the real file length.
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  EXPECT_EQ(Le16(bytes, 28), 24);  // bits a pixel
  const std::string read = Readback(file);
  EXPECT_NE(read.find("\"format\": \"BMP\""), std::string::npos) << read;
  EXPECT_NE(read.find(PixelList(image)), std::string::npos) << read;
}

// libjpeg's rule for a quality of 90: the standard tables scaled by
// (200 - 2 x 90) %, rounded, kept within 1..255.
std::string ScaledTable(const int (&base)[64]) {
  std::string s = "[";
  for (int i = 0; i < 64; ++i) {
    // For example, a base of 16 gives (320 + 50) / 100 = 3 and a base of 99 gives (1980 + 50) /
    // 100 = 20; the added 50 rounds to the nearest value.
    long q = (base[i] * 20L + 50) / 100;
    q = std::clamp(q, 1L, 255L);
    s += (i ? ", " : "") + std::to_string(q);
  }
  return s + "]";
}

TEST(PictureFiles, JpegIsProgressiveWithQuality90Tables) {
  // The standard luminance and chrominance tables, natural order.
  static const int luminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  static const int chrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                      24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
  test::TestFolders t;
  RgbImage image(40, 30, {90, 160, 220});
  const fs::path file = t.root() / "p.jpg";
  SaveJpegFile(file, image);
  const std::string read = Readback(file);
  EXPECT_NE(read.find("\"progressive\": true"), std::string::npos) << read;
  // The script reports the quantisation tables keyed by table number, 0 for luminance and 1 for
  // chrominance.
  EXPECT_NE(read.find("\"0\": " + ScaledTable(luminance)), std::string::npos) << read;
  EXPECT_NE(read.find("\"1\": " + ScaledTable(chrominance)), std::string::npos) << read;
}

TEST(PictureFiles, ErrorsLeaveNothingAndKeepThePreviousFile) {
  test::TestFolders t;
  const RgbImage image = TwoRows();
  // A "folder" that is a regular file cannot hold the picture.
  const fs::path notFolder = t.Write("plain", "x");
  const fs::path inside = notFolder / "x.png";
  try {
    SaveGraphicAsPng(inside, image);
    FAIL() << "no error";
  } catch (const PictureError& e) {
    // The system's reason follows the message.
    EXPECT_EQ(std::string(e.what()), "Error Opening File " + inside.string() + "!\r\n" + std::strerror(ENOTDIR));
  }
  // The bitmap writer fails the same way, and the plain file standing in the way keeps its
  // contents.
  EXPECT_THROW(SaveBitmapFile(notFolder / "x.bmp", image), PictureError);
  EXPECT_EQ(ReadBytes(notFolder), "x");

  // A picture that fails half-way leaves the earlier file and no work file.
  const fs::path keep = t.Write("pics/keep.png", "earlier picture");
  const FailingPicture failing;
  struct Case {
    const char* message;
    void (*save)(const fs::path&, const PictureSource&);
  };
  // PNG and JPEG wrap the painter's failure in a PictureError with their own fixed message.
  const Case cases[] = {
      {"Error Writing PNG File!", [](const fs::path& f, const PictureSource& p) { SaveGraphicAsPng(f, p); }},
      {"Error Writing JPEG File!", [](const fs::path& f, const PictureSource& p) { SaveJpegFile(f, p); }},
  };
  for (const Case& c : cases) {
    try {
      c.save(keep, failing);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const PictureError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // For the bitmap, the test only asks for a std::runtime_error, which the painter's own exception
  // already is.
  EXPECT_THROW(SaveBitmapFile(keep, failing), std::runtime_error);
  EXPECT_EQ(ReadBytes(keep), "earlier picture");
  // Only keep.png may remain in the folder, so no partly written work file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(keep.parent_path()), fs::directory_iterator()), 1);
}

// A picture of the given size that reads nothing before it is written.
class BlankPicture : public PictureSource {
 public:
  BlankPicture(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // Ignores the row position and fills every requested row with white, three bytes a pixel.
  void ReadRows(int, int count, uint8_t* rgb, size_t stride) const override {
    for (int i = 0; i < count; ++i) std::memset(rgb + i * stride, 0xFF, size_t(w_) * 3);
  }

 private:
  int w_, h_;
};

TEST(PictureFiles, JpegRefusesAPictureLargerThanItsFormat) {
  test::TestFolders t;
  const fs::path file = t.root() / "tall.jpg";
  try {
    // 65501 rows is one more than the 65500 in the expected message, and the refusal must come
    // before the file exists.
    SaveJpegFile(file, BlankPicture(10, 65501));
    FAIL() << "no error";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("65500"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(file));
}

// The width and height of an SVG file's root element.
std::pair<double, double> SvgSize(const std::string& svg) {
  std::smatch m;
  // Captures the numbers of the root element's width and height, dropping any unit letters after
  // them. A file without both gives 0 x 0, which the callers' height check turns into a failure.
  const std::regex root("<svg[^>]*?\\swidth=\"([0-9.]+)[a-z]*\"[^>]*?\\sheight=\"([0-9.]+)[a-z]*\"");
  if (!std::regex_search(svg, m, root)) return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

TEST(Metafile, EnhancedMetafileRecordsAddUpAndConvert) {
  test::TestFolders t;
  RgbImage image(60, 30, {0, 128, 0});
  const fs::path file = t.root() / "chart.emf";
  SaveEnhancedMetafile(file, image, 96);
  const std::string b = ReadBytes(file);
  ASSERT_GE(b.size(), 108u);
  // The header is read at fixed offsets: the signature at 40, the total size at 48 and the record
  // count at 52.
  EXPECT_EQ(Le32(b, 40), 0x464D4520u);  // " EMF"
  EXPECT_EQ(Le32(b, 48), b.size());     // the header's file size
  // Frame in 0.01 mm: 60 pixels at 96 an inch are 1587.5 hundredths.
  EXPECT_EQ(int32_t(Le32(b, 32)), 1588 - 1);
  std::vector<uint32_t> types;
  size_t at = 0;
  // Walks the records by the size at offset 4 of each one. A zero size would loop forever, hence
  // the assert, and the walk must end exactly at the file's end.
  while (at + 8 <= b.size()) {
    types.push_back(Le32(b, at));
    const uint32_t size = Le32(b, at + 4);
    ASSERT_GT(size, 0u);
    at += size;
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(types, (std::vector<uint32_t>{1, 81, 14}));
  EXPECT_EQ(Le32(b, 52), types.size());

  const fs::path svg = t.root() / "chart.svg";
  // The test treats any mention of exit status in RunCommand's output as a failed conversion.
  const std::string out = RunCommand("emf2svg-conv -i '" + file.string() + "' -o '" + svg.string() + "'");
  EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
  const auto [w, h] = SvgSize(ReadBytes(svg));
  ASSERT_GT(h, 0) << ReadBytes(svg).substr(0, 400);
  // 60 x 30 pixels should come out as an SVG twice as wide as it is high.
  EXPECT_NEAR(w / h, 2.0, 0.05);
  // The readback expects the format name WMF for this enhanced metafile too.
  EXPECT_NE(Readback(file).find("\"format\": \"WMF\""), std::string::npos) << Readback(file);
}

TEST(Metafile, WindowsMetafileHeaderChecksumRecordsAndConversion) {
  test::TestFolders t;
  RgbImage image(30, 90, {200, 0, 0});
  const fs::path file = t.root() / "chart.wmf";
  SaveWindowsMetafile(file, image, 96);
  const std::string b = ReadBytes(file);
  ASSERT_GE(b.size(), 40u);
  EXPECT_EQ(Le32(b, 0), 0x9AC6CDD7u);
  uint16_t checksum = 0;
  // The checksum is the XOR of the ten 16-bit words before it in the 22-byte leading header.
  for (size_t i = 0; i < 20; i += 2) checksum ^= Le16(b, i);
  EXPECT_EQ(Le16(b, 20), checksum);
  // The 32-bit size at 22 + 6 counts the 16-bit words of everything after the leading header.
  EXPECT_EQ(Le32(b, 22 + 6) * 2, b.size() - 22);  // the metafile header's size in words
  // Records begin after the 18-byte header that follows the leading header. Each record starts
  // with a 32-bit size in words and a 16-bit function number.
  size_t at = 22 + 18;
  uint32_t last = 0xFFFF, largest = 0;
  int records = 0;
  while (at + 6 <= b.size()) {
    const uint32_t words = Le32(b, at);
    ASSERT_GT(words, 0u);
    largest = std::max(largest, words);
    last = Le16(b, at + 4);
    at += size_t(words) * 2;
    ++records;
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(records, 4);
  EXPECT_EQ(last, 0u);  // META_EOF
  // The header's largest-record field at 22 + 12 must equal the biggest size seen in the walk.
  EXPECT_EQ(Le32(b, 22 + 12), largest);

  const fs::path svg = t.root() / "chart.svg";
  const std::string out = RunCommand("wmf2svg -o '" + svg.string() + "' '" + file.string() + "'");
  EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
  const auto [w, h] = SvgSize(ReadBytes(svg));
  ASSERT_GT(h, 0) << ReadBytes(svg).substr(0, 400);
  // A 30 x 90 picture should convert to an SVG one third as wide as it is high.
  EXPECT_NEAR(w / h, 1.0 / 3.0, 0.02);
  EXPECT_NE(Readback(file).find("\"format\": \"WMF\""), std::string::npos) << Readback(file);
}

}  // namespace picture_files_test
}  // namespace lexi
