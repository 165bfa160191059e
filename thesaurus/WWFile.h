#pragma once
// The thesaurus database file, read with positioned reads only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

namespace lexi {

class WWFile {
 public:
  virtual ~WWFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to out.size() bytes at `offset`; returns how many were read
  // (fewer at the end of the file). Throws FileError on a read error.
  virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// Opens `path` for reading; throws FileError naming it when it cannot.
std::unique_ptr<WWFile> OpenWWFile(const std::filesystem::path& path);

// How the database opens its file; tests pass readers that count reads.
using WWFileOpener = std::function<std::unique_ptr<WWFile>(const std::filesystem::path&)>;

}  // namespace lexi
