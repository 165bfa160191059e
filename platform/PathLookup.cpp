/*
 * Finds files under a path whose letter case may differ from how it was stored. A stored path is
 * split into components on either separator. Each component is looked up in the directory reached
 * so far, first as spelled, then by listing that directory and comparing names with ASCII letters
 * folded. ResolvePathNoCase falls back to the stored spelling for the parts that do not exist yet.
 */
#include "platform/PathLookup.h"

#include <algorithm>
#include <vector>

#include "platform/Cp1252.h"

namespace fs = std::filesystem;

namespace lexi {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // File names are UTF-8; fold ASCII letters only, other bytes must match.
    if (x < 0x80 && y < 0x80) {
      if (cp1252::ToUpper(x) != cp1252::ToUpper(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> Components(std::string_view relative) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : relative) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::optional<fs::path> FindChild(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // These pass through unchecked; the final existence check in FindPathNoCase covers them.
  if (name == "." || name == "..") return dir / name;
  fs::path exact = dir / name;
  if (fs::exists(exact, ec)) return exact;
  std::optional<fs::path> found;
  // A directory that cannot be listed, or an error partway, ends the scan with what was found so
  // far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    // Names compare by bytes, so of README and readme the first, README, wins.
    if (EqualNoCase(candidate, name)) {
      // Take the first in name order so the result does not depend on the
      // directory's listing order.
      if (!found || candidate < found->filename().string()) found = it->path();
    }
  }
  return found;
}

}  // namespace

std::string NormalizeSeparators(std::string_view stored) {
  std::string out(stored);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::optional<fs::path> FindPathNoCase(const fs::path& base, std::string_view relative) {
  // An empty base means the current directory.
  fs::path cur = base.empty() ? fs::path(".") : base;
  for (const auto& part : Components(relative)) {
    auto next = FindChild(cur, part);
    if (!next) return std::nullopt;
    cur = *next;
  }
  std::error_code ec;
  if (!fs::exists(cur, ec)) return std::nullopt;
  return cur;
}

std::optional<fs::path> FindPathNoCase(std::string_view stored) {
  std::string norm = NormalizeSeparators(stored);
  // A leading separator, after backslashes became slashes, starts from the root; anything else is
  // relative to the current directory.
  if (!norm.empty() && norm[0] == '/') return FindPathNoCase(fs::path("/"), norm.substr(1));
  return FindPathNoCase(fs::path(), norm);
}

fs::path ResolvePathNoCase(const fs::path& base, std::string_view relative) {
  if (auto found = FindPathNoCase(base, relative)) return *found;
  // Keep the existing spelling of the folders that exist.
  auto parts = Components(relative);
  fs::path cur = base;
  size_t i = 0;
  // Only the folders are looked up: the last component is appended as given, and after the first
  // missing folder so is the rest. With /data/rules existing, base /data and Rules\new.txt give
  // /data/rules/new.txt.
  for (; i + 1 < parts.size(); ++i) {
    auto next = FindChild(cur, parts[i]);
    if (!next) break;
    cur = *next;
  }
  for (; i < parts.size(); ++i) cur /= parts[i];
  return cur;
}

}  // namespace lexi
