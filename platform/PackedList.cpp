/*
 * Converts between a list of lines and a headerless raw deflate stream on disk. DeflateRaw and
 * InflateRaw drive zlib in pieces that fit its 32-bit counters and grow their output string as
 * needed. InflateRaw refuses anything but exactly one complete stream within a size cap.
 * LoadPackedList and SavePackedList split or join the lines and pass the bytes through these two.
 */
#include "platform/PackedList.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <system_error>

namespace lexi {

namespace {

// Negative window bits make zlib read and write raw deflate, with no header or checksum.
constexpr int kPackedWindowBits = -15;
constexpr size_t kPackedChunk = size_t{1} << 16;

}  // namespace

std::string DeflateRaw(std::string_view bytes) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kPackedWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw FileError("Cannot start compression");
  std::string out;
  // Starts from zlib's worst-case bound for the whole input; the loop below grows the string if
  // that ever falls short.
  out.resize(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 16);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  size_t inLeft = bytes.size();
  size_t produced = 0;
  int rc = Z_OK;
  do {
    // avail_in is a uInt, so input is fed in pieces of at most its maximum; only the last piece is
    // sent with Z_FINISH, and an empty input goes straight to Z_FINISH.
    uInt inNow = static_cast<uInt>(std::min<size_t>(inLeft, std::numeric_limits<uInt>::max()));
    zs.avail_in = inNow;
    inLeft -= inNow;
    int flush = inLeft == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      if (produced == out.size()) out.resize(out.size() * 2 + kPackedChunk);
      size_t room = std::min<size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = static_cast<uInt>(room);
      rc = deflate(&zs, flush);
      produced += room - zs.avail_out;
      // Only Z_STREAM_ERROR is fatal; Z_BUF_ERROR just means no progress on this call.
      if (rc == Z_STREAM_ERROR) {
        deflateEnd(&zs);
        throw FileError("Compression failed");
      }
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  } while (inLeft > 0);
  deflateEnd(&zs);
  out.resize(produced);
  return out;
}

std::optional<std::string> InflateRaw(std::string_view packed, size_t maxSize) {
  z_stream zs{};
  if (inflateInit2(&zs, kPackedWindowBits) != Z_OK) return std::nullopt;
  std::string out;
  size_t produced = 0;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  size_t inLeft = packed.size();
  int rc = Z_OK;
  while (true) {
    if (zs.avail_in == 0 && inLeft > 0) {
      uInt inNow = static_cast<uInt>(std::min<size_t>(inLeft, std::numeric_limits<uInt>::max()));
      zs.avail_in = inNow;
      inLeft -= inNow;
    }
    if (produced == out.size()) {
      // Once the buffer holds maxSize bytes and inflate still wants room, the loop stops without
      // Z_STREAM_END, so the result is refused.
      if (out.size() >= maxSize) break;  // too large: refused below
      // The first size guesses four times the packed size plus 64 KiB, so 1000 packed bytes give
      // 69,536; later it doubles, never past maxSize.
      out.resize(std::min(maxSize, std::max(out.size() * 2, packed.size() * 4 + kPackedChunk)));
    }
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, std::numeric_limits<uInt>::max()));
    uInt before = zs.avail_out;
    rc = inflate(&zs, Z_NO_FLUSH);
    produced += before - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) break;  // damaged data, or no progress possible (truncated)
  }
  // Complete means the stream end was reached and no packed byte is left over; trailing bytes,
  // truncation or an empty input all give nothing.
  bool complete = rc == Z_STREAM_END && zs.avail_in == 0 && inLeft == 0;
  inflateEnd(&zs);
  if (!complete) return std::nullopt;
  out.resize(produced);
  return out;
}

bool LoadPackedList(const std::filesystem::path& fileName, std::vector<std::string>& list) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  auto text = InflateRaw(ReadFileBytes(fileName));
  // A file that exists but does not inflate is an error, unlike a missing one.
  if (!text) throw PackedListError("File " + fileName.string() + " is not a valid packed list");
  list = SplitLines(*text);
  return true;
}

void SavePackedList(const std::filesystem::path& fileName, const std::vector<std::string>& list) {
  WriteFileBytesAtomic(fileName, DeflateRaw(JoinLinesCrlf(list)));
}

}  // namespace lexi
