#include "platform/IdxHeader.h"

#include <fstream>

namespace lexi {

// Header layouts (all numbers little-endian):
//
//   non-compact                         compact
//   0-3    root node                    0-3    root node
//   4-7    free node list               4-7    free node list
//   8-11   end of file                  8-11   reserved
//   12-13  key length                   12-13  key length
//   14     options: 1 unique,           14     options: 1 unique, 8 FOR,
//          8 FOR clause                        32 compact, 64 compound
//   15     signature                    15     signature
//   16-235 key expression, NUL ended    16-501 reserved
//   236-455 FOR expression, NUL ended   502-503 0 ascending, 1 descending
//   456-511 unused                      504-505 reserved
//                                       506-507 FOR expression length
//                                       508-509 reserved
//                                       510-511 key expression length
//                                       512-1023 key expression, then the
//                                                FOR expression
namespace idx_impl {
constexpr size_t kPage = 512;
constexpr uint8_t kUnique = 1;
constexpr uint8_t kHasFor = 8;
constexpr uint8_t kCompact = 32;
constexpr uint8_t kCompound = 64;
constexpr uint16_t kMaxKeyLength = 240;

uint16_t U16(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) | (uint16_t(uint8_t(b[at + 1])) << 8));
}

// The text of a NUL-ended field of at most size bytes.
std::string Field(std::string_view b, size_t at, size_t size) {
  std::string_view f = b.substr(at, size);
  size_t nul = f.find('\0');
  if (nul != std::string_view::npos) f = f.substr(0, nul);
  size_t first = f.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = f.find_last_not_of(' ');
  return std::string(f.substr(first, last - first + 1));
}
}  // namespace idx_impl

IdxHeader ParseIdxHeader(std::string_view b) {
  using namespace idx_impl;
  if (b.size() < kPage) throw IdxError("not an index file: the header is shorter than 512 bytes");
  IdxHeader h;
  uint8_t options = uint8_t(b[14]);
  if (options & kCompound) throw IdxError("not a single-order index file (compound index)");
  h.compact = (options & kCompact) != 0;
  h.unique = (options & kUnique) != 0;
  h.keyLength = U16(b, 12);
  if (h.keyLength == 0 || h.keyLength > kMaxKeyLength)
    throw IdxError("not an index file: key length " + std::to_string(h.keyLength));
  bool hasFor = (options & kHasFor) != 0;
  if (h.compact) {
    if (b.size() < 2 * kPage) throw IdxError("damaged index file: the expression page is missing");
    uint16_t forLen = U16(b, 506);
    uint16_t keyLen = U16(b, 510);
    if (keyLen == 0 || size_t(keyLen) + forLen > kPage)
      throw IdxError("damaged index file: expression lengths " + std::to_string(keyLen) + " and " +
                     std::to_string(forLen));
    h.descending = U16(b, 502) != 0;
    h.keyExpression = Field(b, kPage, keyLen);
    if (hasFor) h.forExpression = Field(b, kPage + keyLen, forLen);
  } else {
    h.keyExpression = Field(b, 16, 220);
    if (hasFor) h.forExpression = Field(b, 236, 220);
  }
  if (h.keyExpression.empty()) throw IdxError("damaged index file: no key expression");
  return h;
}

IdxHeader ReadIdxHeader(const std::filesystem::path& path) {
  using idx_impl::kPage;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    throw IdxError("the index file " + path.string() + " is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IdxError("cannot open index file " + path.string());
  std::string bytes(2 * kPage, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  try {
    return ParseIdxHeader(bytes);
  } catch (const IdxError& e) {
    throw IdxError(std::string(e.what()) + ": " + path.string());
  }
}

RecordOrder OrderFromIdx(XbaseTable& table, const IdxHeader& header, std::string name,
                         const XbaseSettings& settings) {
  return RecordOrder::Build(table, std::move(name), header.keyExpression, header.forExpression, header.descending,
                            settings);
}

}  // namespace lexi
