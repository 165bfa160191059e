#pragma once
// Shared libraries: loading one by its path, finding its exports, and listing
// its exported functions from the ELF symbol table without loading it.
#include <filesystem>
#include <string>
#include <vector>

namespace lexi {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library at `path` (a path, never a search of the library
  // folders). False when it cannot be loaded; `error` then says why.
  bool Open(const std::filesystem::path& path, std::string* error = nullptr);
  bool IsOpen() const { return handle_ != nullptr; }
  void Close();
  // The address of an exported symbol, or nullptr.
  void* Symbol(const std::string& name) const;

 private:
  void* handle_ = nullptr;
};

// The names of the functions a shared library exports (defined, global or
// weak, default or protected visibility), read from its dynamic symbol table
// without loading it, in table order. Empty when the file cannot be read or
// is not an ELF file. Both ELF classes and byte orders are read.
std::vector<std::string> ListLibraryFunctions(const std::filesystem::path& path);
std::vector<std::string> ListElfFunctions(const std::string& bytes);

}  // namespace lexi
