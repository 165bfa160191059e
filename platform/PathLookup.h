#pragma once
// Finding the files the system names regardless of letter case, as they
// were found on the system's original platform.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lexi {

// A stored path with "\" read as "/".
std::string NormalizeSeparators(std::string_view stored);

// Finds `relative` (one or more components, "/" or "\" separated) under
// `base`, matching each component regardless of letter case; an exact match
// wins over a case-folded one. Returns nothing when some component is
// missing.
std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& base,
                                                    std::string_view relative);

// Like FindPathNoCase for an absolute or relative stored path.
std::optional<std::filesystem::path> FindPathNoCase(std::string_view stored);

// The existing spelling when there is one, else base/relative as given
// (with "\" read as "/"); for files that may be created.
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& base, std::string_view relative);

}  // namespace lexi
