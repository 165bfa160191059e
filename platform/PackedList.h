#pragma once
// Packed string lists: the text of a list of lines (each ended by CRLF)
// stored as one raw deflate stream, without header or checksum. Rule files,
// word lists, category models and classification models may be kept this way.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFile.h"

namespace lexi {

// A packed file that does not inflate to a complete stream.
class PackedListError : public FileError {
 public:
  using FileError::FileError;
};

// The largest text a packed file may inflate to; a hostile file cannot make
// a run eat all memory.
inline constexpr size_t kMaxInflatedSize = size_t{512} << 20;

// Raw deflate (zlib windowBits -15) of bytes.
std::string DeflateRaw(std::string_view bytes);
// Inflates a raw deflate stream. Nothing when the data is not exactly one
// complete stream (damaged, truncated, trailing bytes) or would inflate to
// more than maxSize bytes.
std::optional<std::string> InflateRaw(std::string_view packed, size_t maxSize = kMaxInflatedSize);

// When the file exists, replaces `list` with the lines of its inflated text
// and returns true; returns false and leaves `list` alone when it does not.
// Throws PackedListError when the file does not inflate, FileError when it
// cannot be read.
bool LoadPackedList(const std::filesystem::path& fileName, std::vector<std::string>& list);
// Deflates the list's text (lines ended by CRLF) into the file, created or
// overwritten whole. Throws FileError when it cannot be written.
void SavePackedList(const std::filesystem::path& fileName, const std::vector<std::string>& list);

}  // namespace lexi
