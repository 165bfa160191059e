/*
 * Owns dlopen handles in a move-only object, and lists a library's exported functions by parsing
 * its ELF section headers without loading it. SharedLibrary holds at most one handle: Open and
 * move-assignment close the held one first, and a moved-from object holds none, so each handle is
 * closed once. ListLibraryFunctions reads the whole file and passes the bytes to ListElfFunctions.
 * That function uses ElfView for bounds-checked reads in the file's byte order, finds each
 * SHT_DYNSYM section and its linked string table, and keeps the defined global or weak functions
 * of default or protected visibility.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lexi {

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool SharedLibrary::Open(const std::filesystem::path& path, std::string* error) {
  Close();
  // A name without "/" would make the loader search its folders.
  std::filesystem::path p = path.has_parent_path() ? path : std::filesystem::path(".") / path;
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails Open rather than a later
  // call; RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
  handle_ = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_ && error) {
    const char* e = dlerror();
    *error = e ? e : "cannot be loaded";
  }
  return handle_ != nullptr;
}

void SharedLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* SharedLibrary::Symbol(const std::string& name) const {
  // An empty name gives nullptr without asking the loader.
  if (!handle_ || name.empty()) return nullptr;
  return dlsym(handle_, name.c_str());
}

namespace {

// Bounds-checked reads of an ELF file of either class and byte order.
class ElfView {
 public:
  explicit ElfView(const std::string& b) : b_(b) {}

  bool Header() {
    // All 16 identification bytes must be present and begin with the ELF magic. The class byte
    // then picks the field widths, and the data byte picks the byte order that every later Read
    // uses.
    if (b_.size() < 16 || std::memcmp(b_.data(), ELFMAG, SELFMAG) != 0) return false;
    unsigned char cls = static_cast<unsigned char>(b_[EI_CLASS]);
    unsigned char data = static_cast<unsigned char>(b_[EI_DATA]);
    if ((cls != ELFCLASS32 && cls != ELFCLASS64) || (data != ELFDATA2LSB && data != ELFDATA2MSB)) return false;
    is64_ = cls == ELFCLASS64;
    big_ = data == ELFDATA2MSB;
    return true;
  }

  bool is64() const { return is64_; }

  // An unsigned field of `size` bytes at `off`; false when outside the file.
  bool Read(uint64_t off, int size, uint64_t& v) const {
    // off is checked against the size before the subtraction, so off + size is never computed and
    // cannot wrap.
    if (off > b_.size() || b_.size() - off < static_cast<uint64_t>(size)) return false;
    v = 0;
    for (int i = 0; i < size; ++i) {
      // Big-endian takes the bytes first to last, little-endian last to first: bytes 34 12 read as
      // two bytes give 0x1234 little-endian and 0x3412 big-endian.
      uint64_t byte = static_cast<unsigned char>(b_[off + (big_ ? i : size - 1 - i)]);
      v = (v << 8) | byte;
    }
    return true;
  }

  // A zero-terminated name at `off`, bounded by the table's end.
  bool Name(uint64_t off, uint64_t end, std::string& out) const {
    // The end is clamped to the file, so a table size running past it reads no further; a name
    // with no zero byte before that end is refused.
    end = std::min<uint64_t>(end, b_.size());
    if (off >= end) return false;
    const char* s = b_.data() + off;
    const void* z = std::memchr(s, 0, end - off);
    if (!z) return false;
    out.assign(s, static_cast<const char*>(z));
    return true;
  }

 private:
  // A reference: the string passed in must outlive the view.
  const std::string& b_;
  bool is64_ = false;
  bool big_ = false;
};

}  // namespace

std::vector<std::string> ListElfFunctions(const std::string& bytes) {
  std::vector<std::string> names;
  ElfView elf(bytes);
  if (!elf.Header()) return names;
  const bool w = elf.is64();
  uint64_t shoff = 0, shentsize = 0, shnum = 0;
  // e_shoff, e_shentsize and e_shnum lie at 0x28, 0x3A and 0x3C in 64-bit files and at 0x20, 0x2E
  // and 0x30 in 32-bit ones. A shnum of 0 lists nothing.
  if (!elf.Read(w ? 0x28 : 0x20, w ? 8 : 4, shoff) || !elf.Read(w ? 0x3A : 0x2E, 2, shentsize) ||
      !elf.Read(w ? 0x3C : 0x30, 2, shnum))
    return names;
  // Entries smaller than the standard section header (64 or 40 bytes) would make field reads run
  // into the next entry, so the file is refused.
  if (shentsize < (w ? 64u : 40u)) return names;
  // Section header fields: type, link, offset, size, entry size.
  auto section = [&](uint64_t i, uint64_t& type, uint64_t& link, uint64_t& off, uint64_t& size, uint64_t& entsize) {
    uint64_t h = shoff + i * shentsize;
    // i >= shnum also rejects a string-table link pointing past the table; h < shoff rejects a sum
    // that wrapped below the table start.
    if (i >= shnum || h < shoff) return false;
    // sh_type is at 4 in both classes; link, offset, size and entsize lie at 0x28, 0x18, 0x20 and
    // 0x38 (64-bit) or 0x18, 0x10, 0x14 and 0x24 (32-bit).
    return elf.Read(h + 4, 4, type) && elf.Read(h + (w ? 0x28 : 0x18), 4, link) &&
           elf.Read(h + (w ? 0x18 : 0x10), w ? 8 : 4, off) && elf.Read(h + (w ? 0x20 : 0x14), w ? 8 : 4, size) &&
           elf.Read(h + (w ? 0x38 : 0x24), w ? 8 : 4, entsize);
  };
  for (uint64_t i = 0; i < shnum; ++i) {
    uint64_t type, link, off, size, entsize;
    if (!section(i, type, link, off, size, entsize) || type != SHT_DYNSYM) continue;
    uint64_t strType, strLink, strOff, strSize, strEnt;
    if (!section(link, strType, strLink, strOff, strSize, strEnt) || strType != SHT_STRTAB) continue;
    // A symbol entry is 24 bytes in 64-bit files and 16 in 32-bit ones; a smaller entsize skips
    // this table.
    if (entsize < (w ? 24u : 16u)) continue;
    uint64_t count = size / entsize;
    for (uint64_t k = 1; k < count; ++k) {  // entry 0 is the null symbol
      uint64_t sym = off + k * entsize;
      if (sym < off) break;
      uint64_t nameOff, info, other, shndx;
      // In 64-bit entries info, other and shndx follow the name at 4, 5 and 6; 32-bit entries put
      // value and size first, moving them to 12, 13 and 14. A read past the file ends this table's
      // walk.
      if (!elf.Read(sym, 4, nameOff) || !elf.Read(sym + (w ? 4 : 12), 1, info) ||
          !elf.Read(sym + (w ? 5 : 13), 1, other) || !elf.Read(sym + (w ? 6 : 14), 2, shndx))
        break;
      // info holds the binding in its high four bits and the type in its low four; the low two
      // bits of other are the visibility.
      unsigned bind = static_cast<unsigned>(info >> 4), type2 = static_cast<unsigned>(info & 0xF);
      unsigned vis = static_cast<unsigned>(other & 0x3);
      if (shndx == SHN_UNDEF || (type2 != STT_FUNC && type2 != STT_GNU_IFUNC) ||
          (bind != STB_GLOBAL && bind != STB_WEAK) || (vis != STV_DEFAULT && vis != STV_PROTECTED))
        continue;
      std::string name;
      // A name offset that wraps past strOff, or an empty name, is skipped.
      if (strOff + nameOff < strOff || !elf.Name(strOff + nameOff, strOff + strSize, name) || name.empty())
        continue;
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::vector<std::string> ListLibraryFunctions(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ListElfFunctions(bytes);
}

}  // namespace lexi
