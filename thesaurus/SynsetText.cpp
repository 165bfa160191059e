#include "thesaurus/SynsetText.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "thesaurus/ThesaurusModels.h"

namespace lexi {

namespace synset_text {

constexpr uint8_t kEscape = '/';

// The fragment code ranges in packing order, longest fragments first.
struct CodeRange {
  uint8_t first, last;
};
constexpr CodeRange kPackingOrder[] = {{123, 167}, {1, 31}, {60, 64}, {66, 90}, {91, 96}, {35, 38}, {168, 255}};

bool StaysPlain(uint8_t c) {
  return (c >= ' ' && c <= '"') || (c >= '\'' && c <= '.') || (c >= '0' && c <= ';') || c == 'A' ||
         (c >= 'a' && c <= 'z');
}

// One unit of a text being packed: a plain character, which fragments may
// still replace, or an atom (an escape pair or a fragment code) that stays.
struct Piece {
  uint8_t byte;
  bool plain;
  bool escaped;
};

std::vector<Piece> Escape(std::string_view text) {
  std::vector<Piece> out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c == 0) throw std::invalid_argument("a synset text cannot hold a zero byte");
    if (c == '_') c = ' ';
    if (c == '`') c = '\'';
    if (StaysPlain(c))
      out.push_back({c, true, false});
    else
      out.push_back({c, false, true});
  }
  return out;
}

struct Table {
  std::map<std::string, uint8_t, std::less<>> codes;
  std::vector<size_t> lengths;  // longest first
  bool starts[256] = {};        // bytes some fragment begins with
};

const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = [] {
    std::vector<Table> t;
    for (const auto& range : kPackingOrder) {
      Table table;
      for (int code = range.first; code <= range.last; ++code) {
        const char* frag = SynsetFragment(static_cast<uint8_t>(code));
        if (!frag) continue;
        table.codes.emplace(frag, static_cast<uint8_t>(code));
        table.starts[static_cast<uint8_t>(frag[0])] = true;
        size_t len = std::string_view(frag).size();
        if (std::find(table.lengths.begin(), table.lengths.end(), len) == table.lengths.end())
          table.lengths.push_back(len);
      }
      std::sort(table.lengths.rbegin(), table.lengths.rend());
      t.push_back(std::move(table));
    }
    return t;
  }();
  return tables;
}

// Greedy longest match of one table's fragments over the plain characters
// of one word, left to right.
// Works in place: a replacement never makes the word longer.
void PackWord(std::vector<Piece>& word, const Table& table, std::string& run) {
  size_t w = 0;  // the plain characters from the current position on
  size_t i = 0;
  while (i < word.size()) {
    bool replaced = false;
    if (word[i].plain && table.starts[word[i].byte]) {
      run.clear();
      for (size_t k = i; k < word.size() && word[k].plain && run.size() < table.lengths.front(); ++k)
        run.push_back(static_cast<char>(word[k].byte));
      for (size_t len : table.lengths) {
        if (len > run.size()) continue;
        auto it = table.codes.find(std::string_view(run).substr(0, len));
        if (it == table.codes.end()) continue;
        word[w++] = {it->second, false, false};
        i += len;
        replaced = true;
        break;
      }
    }
    if (!replaced) word[w++] = word[i++];
  }
  word.resize(w);
}

}  // namespace synset_text

std::string UnpackSynsetString(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && bytes[i] != 0 && out.size() < kMaxSynsetText; ++i) {
    uint8_t b = bytes[i];
    if (b == synset_text::kEscape) {
      if (i + 1 >= bytes.size() || bytes[i + 1] == 0) break;
      out.push_back(static_cast<char>(bytes[++i]));
    } else if (const char* frag = SynsetFragment(b)) {
      out.append(frag);
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  if (out.size() > kMaxSynsetText) out.resize(kMaxSynsetText);
  return out;
}

std::vector<uint8_t> PackSynsetString(std::string_view text) {
  std::vector<synset_text::Piece> pieces = synset_text::Escape(text);
  std::vector<uint8_t> out;
  std::vector<synset_text::Piece> word;
  std::string run;
  // Words end after their space; fragments never span two words.
  size_t start = 0;
  while (start < pieces.size()) {
    size_t end = start;
    while (end < pieces.size() && !(pieces[end].plain && pieces[end].byte == ' ')) ++end;
    if (end < pieces.size()) ++end;
    word.assign(pieces.begin() + static_cast<std::ptrdiff_t>(start), pieces.begin() + static_cast<std::ptrdiff_t>(end));
    for (const auto& table : synset_text::Tables()) synset_text::PackWord(word, table, run);
    for (const auto& p : word) {
      if (p.escaped) out.push_back(synset_text::kEscape);
      out.push_back(p.byte);
    }
    start = end;
  }
  out.push_back(0);
  return out;
}

}  // namespace lexi
