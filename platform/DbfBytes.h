#pragma once
// Little- and big-endian integers in the byte layouts of dBASE tables and
// memo files, and whole-buffer reads and writes at file offsets.
#include <cstdint>
#include <cstring>
#include <string>

namespace lexi::dbfbytes {

inline uint32_t Le16(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8;
}
inline uint32_t Le32(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
inline uint64_t Le64(const char* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }
inline uint32_t Be16(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) << 8 | uint32_t(u[1]);
}
inline uint32_t Be32(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
}
inline void PutLe16(char* p, uint32_t v) {
  p[0] = char(v & 0xFF);
  p[1] = char(v >> 8 & 0xFF);
}
inline void PutLe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i) & 0xFF);
}
inline void PutLe64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = char(v >> (8 * i) & 0xFF);
}
inline void PutBe16(char* p, uint32_t v) {
  p[0] = char(v >> 8 & 0xFF);
  p[1] = char(v & 0xFF);
}
inline void PutBe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * (3 - i)) & 0xFF);
}

// pread/pwrite of exactly n bytes, retrying short transfers; false on an
// error or (for reads) the end of the file.
bool ReadFull(int fd, uint64_t offset, char* dst, size_t n);
bool WriteFull(int fd, uint64_t offset, const char* src, size_t n);

}  // namespace lexi::dbfbytes
