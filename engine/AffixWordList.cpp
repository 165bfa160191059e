/*
 * Builds a sorted, lowercase cp1252 word list from an affix file and a dictionary file. ReadAff
 * fills a ReaderState with the encoding, flag type, alias table, special flags and affix classes,
 * and fails on malformed or miscounted lines. Build then reads every dictionary entry, splits it
 * into stem and flags, and expands it with ExpandStem. Expansion covers suffixes, one further
 * suffix, prefixes, crossing prefix and suffix pairs and continuation classes. Words that cannot
 * be held in cp1252 are skipped instead of reported. The result is lowercased, sorted and
 * deduplicated, so WordsWithPrefix can find words with a binary search.
 */
#include "engine/AffixWordList.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {
namespace {

enum class FlagType { Char, Long, Num, Utf8 };

// One position of a rule's condition: a set of bytes, or its complement.
struct CondChar {
  // A literal byte sets one bit, "." sets all 256, and a bracket class sets its bytes, or their
  // complement for "[^…]".
  std::bitset<256> set;
};

struct AffixRule {
  std::string strip, add;
  // One entry per character position. An empty vector puts no condition on the word.
  std::vector<CondChar> cond;
  // The continuation classes: the flags the affixed word takes in turn.
  std::vector<std::string> cont;
};

struct AffixClass {
  bool prefix = false;
  bool cross = false;
  std::vector<AffixRule> rules;
  // The rule count from the header. Rules that cp1252 cannot hold are subtracted, so reading stops
  // when rules.size() reaches it.
  size_t declared = 0;
};

struct ReaderState {
  std::string fileName;
  DictionaryEncoding encoding = DictionaryEncoding::Latin1;
  FlagType flagType = FlagType::Char;
  // The alias table (AF): once declared, flags are given by the number of
  // their entry (from 1).
  std::vector<std::vector<std::string>> aliases;
  size_t aliasesDeclared = 0;
  std::unordered_map<std::string, AffixClass> classes;
  // Flag names from ONLYINCOMPOUND, NEEDAFFIX and FORBIDDENWORD. They stay empty when the file
  // does not declare them, and Has never matches an empty name.
  std::string onlyInCompound, needAffix, forbidden;
};

// Line numbers are 1-based and name the file being read at that point, which Build switches to the
// dictionary file.
[[noreturn]] void Fail(const ReaderState& st, size_t line, const std::string& what) {
  throw AffixFileError(st.fileName + ", line " + std::to_string(line) + ": " + what);
}

// Splits on runs of spaces and tabs and never returns an empty field, so "  PFX\tA  Y 1" gives
// four fields.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Text of the file's encoding in cp1252; nothing when it cannot hold it.
std::optional<std::string> ToCp(const ReaderState& st, std::string_view s) { return FromDictionaryText(st.encoding, s); }

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view line) {
  if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom) line.remove_prefix(kUtf8Bom.size());
  return line;
}

// The flag type is the one in force when the flags are read, so a FLAG line has to come before any
// AF entries and rules that use it.
std::vector<std::string> SplitFlags(const ReaderState& st, std::string_view flags, size_t line) {
  std::vector<std::string> out;
  switch (st.flagType) {
    case FlagType::Char:
      for (char c : flags) out.emplace_back(1, c);
      break;
    case FlagType::Long:
      if (flags.size() % 2) Fail(st, line, "odd number of characters in long flags");
      // Long flags are pairs of bytes: "AaBb" gives "Aa" and "Bb".
      for (size_t i = 0; i < flags.size(); i += 2) out.emplace_back(flags.substr(i, 2));
      break;
    case FlagType::Num: {
      size_t i = 0;
      // Numeric flags are comma-separated digit strings: "12,7" gives "12" and "7". An empty text
      // or a trailing comma leaves an empty piece, and an empty piece fails.
      while (i <= flags.size()) {
        size_t j = flags.find(',', i);
        if (j == std::string_view::npos) j = flags.size();
        std::string_view f = flags.substr(i, j - i);
        if (f.empty() || !std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; }))
          Fail(st, line, "bad numeric flag");
        out.emplace_back(f);
        i = j + 1;
      }
      break;
    }
    case FlagType::Utf8:
      for (size_t i = 0; i < flags.size();) {
        size_t n = 1;
        const auto b = static_cast<unsigned char>(flags[i]);
        // The length comes from the lead byte alone: 0xF0 and up means 4 bytes, 0xE0 means 3, 0xC0
        // means 2, and any other byte is taken as a single byte.
        if (b >= 0xF0) n = 4;
        else if (b >= 0xE0) n = 3;
        else if (b >= 0xC0) n = 2;
        if (i + n > flags.size()) Fail(st, line, "cut UTF-8 flag");
        out.emplace_back(flags.substr(i, n));
        i += n;
      }
      break;
  }
  return out;
}

// The flags of a ".dic" line or of a rule's continuation classes: the
// entry of the alias table numbered by the text once a table is declared.
std::vector<std::string> ReadFlags(const ReaderState& st, std::string_view text, size_t line) {
  // Once an AF table is declared, the text must be a whole number from 1 to the table size. For
  // example, "3" gives aliases[2].
  if (st.aliasesDeclared == 0) return SplitFlags(st, text, line);
  size_t n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 1 || n > st.aliases.size())
    Fail(st, line, "flag alias " + std::string(text) + " is not in the AF table");
  return st.aliases[n - 1];
}

std::vector<CondChar> ParseCondition(const ReaderState& st, std::string_view cond, size_t line) {
  std::vector<CondChar> out;
  // A lone "." means no condition at all, unlike a "." among other positions, which matches any
  // byte.
  if (cond == ".") return out;
  for (size_t i = 0; i < cond.size();) {
    CondChar cc;
    if (cond[i] == '[') {
      const size_t close = cond.find(']', i);
      if (close == std::string_view::npos) Fail(st, line, "unclosed \"[\" in condition");
      // Bytes inside the brackets are taken one by one, so "[a-c]" is the three bytes 'a', '-' and
      // 'c'.
      std::string_view body = cond.substr(i + 1, close - i - 1);
      const bool negate = !body.empty() && body[0] == '^';
      if (negate) body.remove_prefix(1);
      for (char c : body) cc.set.set(static_cast<unsigned char>(c));
      if (negate) cc.set.flip();
      i = close + 1;
    } else if (cond[i] == '.') {
      cc.set.set();
      ++i;
    } else {
      cc.set.set(static_cast<unsigned char>(cond[i]));
      ++i;
    }
    out.push_back(cc);
  }
  return out;
}

bool ConditionHolds(const AffixRule& r, bool prefix, std::string_view w) {
  if (r.cond.size() > w.size()) return false;
  // A prefix condition is matched against the start of the word and a suffix condition against its
  // end. "[^aeiou]y" on "carry" checks "ry".
  const size_t at = prefix ? 0 : w.size() - r.cond.size();
  for (size_t k = 0; k < r.cond.size(); ++k)
    if (!r.cond[k].set.test(static_cast<unsigned char>(w[at + k]))) return false;
  return true;
}

// Applies rule r to word w; nothing when its condition or strip string
// does not fit. The condition is tested on w before stripping, and
// something of w must remain after the strip.
std::optional<std::string> Apply(const AffixRule& r, bool prefix, const std::string& w) {
  // The strip must be shorter than the word, so stripping "y" from "y" fails. For a suffix, strip
  // "y", add "ies" turns "carry" into "carries".
  if (w.size() <= r.strip.size() || !ConditionHolds(r, prefix, w)) return std::nullopt;
  if (prefix) {
    if (w.compare(0, r.strip.size(), r.strip) != 0) return std::nullopt;
    return r.add + w.substr(r.strip.size());
  }
  if (w.compare(w.size() - r.strip.size(), r.strip.size(), r.strip) != 0) return std::nullopt;
  return w.substr(0, w.size() - r.strip.size()) + r.add;
}

void ReadAffixHeader(ReaderState& st, const std::vector<std::string_view>& f, size_t line, AffixClass*& open) {
  if (f.size() < 4) Fail(st, line, "affix header needs 4 fields");
  AffixClass c;
  // The fields are PFX or SFX, the flag, Y to allow crossing, and the rule count.
  c.prefix = f[0] == "PFX";
  c.cross = f[2] == "Y";
  size_t n = 0;
  const auto r = std::from_chars(f[3].data(), f[3].data() + f[3].size(), n);
  if (r.ec != std::errc() || r.ptr != f[3].data() + f[3].size() || n > 100000) Fail(st, line, "bad rule count");
  c.declared = n;
  // A second header with the same flag replaces the earlier class and its rules.
  auto& slot = st.classes[std::string(f[1])];
  slot = std::move(c);
  // A class declared with zero rules is complete at once, so no rule line is expected after it.
  open = slot.declared ? &slot : nullptr;
}

void ReadAffixRule(ReaderState& st, const std::vector<std::string_view>& f, size_t line, AffixClass& c) {
  if (f.size() < 5) Fail(st, line, "affix rule needs 5 fields");
  AffixRule rule;
  // Field 3 is the added text, optionally followed by "/flags" naming continuation classes. "0" in
  // the strip or add field stands for nothing.
  std::string_view add = f[3];
  const size_t slash = add.find('/');
  if (slash != std::string_view::npos) {
    if (slash + 1 == add.size()) Fail(st, line, "no flags after \"/\"");
    rule.cont = ReadFlags(st, add.substr(slash + 1), line);
    add = add.substr(0, slash);
  }
  const auto strip = ToCp(st, f[2] == "0" ? std::string_view{} : f[2]);
  const auto addCp = ToCp(st, add == "0" ? std::string_view{} : add);
  const auto cond = ToCp(st, f[4]);
  if (!strip || !addCp || !cond) {
    // A rule cp1252 cannot hold makes no listed word; it still counts.
    --c.declared;
    return;
  }
  rule.strip = *strip;
  rule.add = *addCp;
  rule.cond = ParseCondition(st, *cond, line);
  c.rules.push_back(std::move(rule));
}

// "AF n" declares the alias table, and each of the n lines after it is
// "AF flags".
void ReadAlias(ReaderState& st, const std::vector<std::string_view>& f, size_t line) {
  if (f.size() < 2) Fail(st, line, "AF line without flags");
  // The first AF line carries the count. Each later AF line adds one entry, split by the current
  // flag type.
  if (st.aliasesDeclared == 0) {
    size_t n = 0;
    const auto r = std::from_chars(f[1].data(), f[1].data() + f[1].size(), n);
    if (r.ec != std::errc() || r.ptr != f[1].data() + f[1].size() || n < 1 || n > 1000000)
      Fail(st, line, "bad AF entry count");
    st.aliasesDeclared = n;
    return;
  }
  if (st.aliases.size() == st.aliasesDeclared) Fail(st, line, "the AF table has more entries than declared");
  st.aliases.push_back(SplitFlags(st, f[1], line));
}

void ReadAff(ReaderState& st, const std::filesystem::path& aff) {
  st.fileName = aff.filename().string();
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(aff));
  AffixClass* open = nullptr;
  std::string openName;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t line = i + 1;
    const auto f = Fields(i == 0 ? WithoutBom(lines[i]) : std::string_view(lines[i]));
    // Fields are never empty, so f[0][0] always exists. Lines whose first field starts with "#"
    // are comments.
    if (f.empty() || f[0][0] == '#') continue;
    if (f[0] == "SET") {
      st.encoding = DictionaryEncodingOf(f.size() > 1 ? f[1] : std::string_view{});
      // An empty or missing SET name means Latin1. Only names DictionaryEncodingOf cannot place
      // fail here.
      if (st.encoding == DictionaryEncoding::Other) Fail(st, line, "encoding " + std::string(f.size() > 1 ? f[1] : "") + " not supported");
    } else if (f[0] == "AF") {
      ReadAlias(st, f, line);
    } else if (st.aliases.size() < st.aliasesDeclared) {
      Fail(st, line, "the AF table has fewer entries than declared");
    } else if (f[0] == "FLAG" && f.size() > 1) {
      // Any FLAG value other than long, num or UTF-8 leaves single-byte flags.
      st.flagType = f[1] == "long" ? FlagType::Long : f[1] == "num" ? FlagType::Num : f[1] == "UTF-8" ? FlagType::Utf8 : FlagType::Char;
    } else if (f[0] == "ONLYINCOMPOUND" && f.size() > 1) st.onlyInCompound = f[1];
    else if (f[0] == "NEEDAFFIX" && f.size() > 1) st.needAffix = f[1];
    else if (f[0] == "FORBIDDENWORD" && f.size() > 1) st.forbidden = f[1];
    else if (f[0] == "PFX" || f[0] == "SFX") {
      if (f.size() < 2) Fail(st, line, "affix line without a flag");
      // A line continues the open class only when it has the same flag and the class is not yet
      // full. Any other PFX or SFX line starts a new class, which is an error while one is still
      // open.
      if (open && openName == f[1] && open->rules.size() < open->declared) {
        ReadAffixRule(st, f, line, *open);
        if (open->rules.size() == open->declared) open = nullptr;
        continue;
      }
      if (open) Fail(st, line, "class " + openName + " has fewer rules than declared");
      openName = std::string(f[1]);
      ReadAffixHeader(st, f, line, open);
    } else if (open) {
      Fail(st, line, "class " + openName + " has fewer rules than declared");
    }
  }
  if (open) Fail(st, lines.size(), "class " + openName + " has fewer rules than declared");
  if (st.aliases.size() < st.aliasesDeclared) Fail(st, lines.size(), "the AF table has fewer entries than declared");
}

bool Has(const std::vector<std::string>& flags, const std::string& f) {
  return !f.empty() && std::find(flags.begin(), flags.end(), f) != flags.end();
}

// The affix classes named by flags, prefixes or suffixes.
std::vector<const AffixClass*> ClassesOf(const ReaderState& st, const std::vector<std::string>& flags, bool prefix) {
  std::vector<const AffixClass*> out;
  for (const std::string& f : flags) {
    const auto it = st.classes.find(f);
    if (it != st.classes.end() && it->second.prefix == prefix) out.push_back(&it->second);
  }
  return out;
}

// An affixed form is a word unless its continuation classes say that it
// needs a further affix.
void Emit(const ReaderState& st, const std::string& word, const std::vector<std::string>& cont,
          std::vector<std::string>& out) {
  // The form is left out of the list when its rule's continuation flags include NEEDAFFIX. It can
  // still serve as the base for further affixes.
  if (!Has(cont, st.needAffix)) out.push_back(word);
}

// A suffixed form that prefixes may join: crossing, and the prefixes its
// rules' continuation classes name.
struct Suffixed {
  std::string word;
  bool cross = false;
  std::vector<std::string> cont;
};

// The stem, its affixed forms and the forms of their continuation classes:
// a second suffix on a suffix, prefixes on suffixed forms (crossing
// classes, or named by a suffix), suffixes on a prefixed form named by the
// prefix.
void ExpandStem(const ReaderState& st, const std::string& stem, const std::vector<std::string>& flags,
                std::vector<std::string>& out) {
  // A stem flagged FORBIDDENWORD gives no words at all. The stem alone is kept unless it is
  // ONLYINCOMPOUND or NEEDAFFIX.
  if (Has(flags, st.forbidden)) return;
  if (!Has(flags, st.onlyInCompound) && !Has(flags, st.needAffix)) out.push_back(stem);
  std::vector<Suffixed> suffixed;
  for (const AffixClass* c : ClassesOf(st, flags, false)) {
    for (const AffixRule& r : c->rules) {
      const auto w = Apply(r, false, stem);
      if (!w) continue;
      Emit(st, *w, r.cont, out);
      // Every suffixed form is recorded with its class's crossing flag and its rule's continuation
      // flags, for the prefix passes below.
      suffixed.push_back({*w, c->cross, r.cont});
      for (const AffixClass* c2 : ClassesOf(st, r.cont, false))
        for (const AffixRule& r2 : c2->rules)
          if (auto w2 = Apply(r2, false, *w)) {
            Emit(st, *w2, r2.cont, out);
            std::vector<std::string> cont = r.cont;
            cont.insert(cont.end(), r2.cont.begin(), r2.cont.end());
            // A doubly suffixed form allows crossing only when both suffix classes do. It carries
            // the continuation flags of both rules.
            suffixed.push_back({*w2, c->cross && c2->cross, std::move(cont)});
          }
    }
  }
  for (const AffixClass* c : ClassesOf(st, flags, true)) {
    for (const AffixRule& r : c->rules) {
      if (auto w = Apply(r, true, stem)) {
        Emit(st, *w, r.cont, out);
        // Suffix classes named by the prefix rule are applied to the prefixed word, one level
        // deep.
        for (const AffixClass* c2 : ClassesOf(st, r.cont, false))
          for (const AffixRule& r2 : c2->rules)
            if (auto w2 = Apply(r2, false, *w)) Emit(st, *w2, r2.cont, out);
      }
      // Crossing combinations need both the prefix class and the suffix form to allow it. The
      // prefix is applied to each recorded suffixed form.
      if (!c->cross) continue;
      for (const Suffixed& sw : suffixed)
        if (sw.cross)
          if (auto w = Apply(r, true, sw.word)) out.push_back(*w);
    }
  }
  // Prefixes named by a suffix rule's continuation flags are applied to that suffixed form,
  // whether or not either allows crossing.
  for (const Suffixed& sw : suffixed)
    for (const AffixClass* c : ClassesOf(st, sw.cont, true))
      for (const AffixRule& r : c->rules)
        if (auto w = Apply(r, true, sw.word)) Emit(st, *w, r.cont, out);
}

}  // namespace

DictionaryEncoding DictionaryEncodingOf(std::string_view setName) {
  // Only letters and digits are kept, lowercased, so "UTF-8" becomes "utf8" and "ISO8859-1"
  // becomes "iso88591".
  std::string name;
  for (char c : setName)
    if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "utf8") return DictionaryEncoding::Utf8;
  // An empty name falls back to Latin1.
  if (name.empty() || name == "iso88591" || name == "latin1") return DictionaryEncoding::Latin1;
  if (name == "cp1252" || name == "windows1252" || name == "microsoftcp1252") return DictionaryEncoding::Cp1252;
  return DictionaryEncoding::Other;
}

namespace {
// ISO8859-1 and cp1252 differ only at 0x80-0x9F: control codes in the one,
// printable characters in the other, so such text crosses in neither way.
// Other single-byte text is the same bytes in both.
std::optional<std::string> SingleByteText(DictionaryEncoding encoding, std::string_view s) {
  if (encoding == DictionaryEncoding::Other) return std::nullopt;
  if (encoding == DictionaryEncoding::Latin1 && std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
      }))
    return std::nullopt;
  return std::string(s);
}
}  // namespace

std::optional<std::string> ToDictionaryText(DictionaryEncoding encoding, std::string_view cp) {
  // cp1252 text goes to a UTF-8 dictionary through conversion, and to single-byte dictionaries as
  // the same bytes.
  if (encoding == DictionaryEncoding::Utf8) return cp1252::ToUtf8(cp);
  return SingleByteText(encoding, cp);
}

std::optional<std::string> FromDictionaryText(DictionaryEncoding encoding, std::string_view text) {
  if (encoding != DictionaryEncoding::Utf8) return SingleByteText(encoding, text);
  std::string cp = cp1252::FromUtf8(text);
  // UTF-8 text is accepted only when converting the cp1252 result back gives the same bytes.
  // Otherwise the word is reported as not representable.
  if (cp1252::ToUtf8(cp) != text) return std::nullopt;
  return cp;
}

AffixWordList AffixWordList::Build(const std::filesystem::path& aff, const std::filesystem::path& dic) {
  ReaderState st;
  try {
    ReadAff(st, aff);
  } catch (const FileError& e) {
    throw AffixFileError(e.what());
  }
  std::string bytes;
  try {
    bytes = ReadFileBytes(dic);
  } catch (const FileError& e) {
    throw AffixFileError(e.what());
  }
  // The lines are looked at in place: the file has some 50,000 of them.
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.emplace_back(bytes.data() + at, end - at);
    // "\r\n", a lone "\r" and a lone "\n" each end one line. A final line break adds no empty
    // line, but blank lines in between give empty views.
    at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  // From here on, error messages name the dictionary file.
  st.fileName = dic.filename().string();
  AffixWordList list;
  size_t count = 0;
  if (!lines.empty()) lines[0] = WithoutBom(lines[0]);
  // Only the start of the first line must parse as a number; text after the digits is allowed.
  if (lines.empty() || std::from_chars(lines[0].data(), lines[0].data() + lines[0].size(), count).ec != std::errc())
    Fail(st, 1, "the first line must give the number of words");
  // Room is reserved for an average of four forms per entry; the vector grows past that if needed.
  list.words_.reserve(lines.size() * 4);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view l = lines[i];
    const size_t tab = l.find('\t');
    // Anything after a tab is dropped, then trailing spaces are trimmed.
    if (tab != std::string_view::npos) l = l.substr(0, tab);
    while (!l.empty() && (l.back() == ' ')) l.remove_suffix(1);
    if (l.empty()) continue;
    // "word/flags"; a slash escaped by "\" belongs to the word.
    size_t slash = std::string_view::npos;
    // The search starts at position 1, so a leading "/" belongs to the word.
    for (size_t k = 1; k < l.size(); ++k)
      if (l[k] == '/' && l[k - 1] != '\\') { slash = k; break; }
    std::string word(l.substr(0, slash));
    for (size_t p; (p = word.find("\\/")) != std::string::npos;) word.erase(p, 1);
    const size_t space = word.find(' ');
    // Without flags, the word ends at its first space. With flags, text before the slash is kept
    // whole.
    if (space != std::string::npos && slash == std::string_view::npos) word.resize(space);  // morphology fields
    std::vector<std::string> flags;
    if (slash != std::string_view::npos) {
      const auto after = Fields(l.substr(slash + 1));
      if (after.empty()) Fail(st, i + 1, "no flags after \"/\"");
      // Only the first field after the slash is read as flags.
      flags = ReadFlags(st, after[0], i + 1);
    }
    const auto stem = ToCp(st, word);
    // A stem that the encoding cannot turn into cp1252 is skipped silently.
    if (!stem) continue;
    ExpandStem(st, *stem, flags, list.words_);
  }
  // Lowercasing comes before sorting and deduplication, so "Paris" and "paris" end up as one
  // entry.
  for (std::string& w : list.words_)
    for (char& c : w) c = static_cast<char>(cp1252::ToLower(static_cast<unsigned char>(c)));
  std::sort(list.words_.begin(), list.words_.end());
  list.words_.erase(std::unique(list.words_.begin(), list.words_.end()), list.words_.end());
  return list;
}

// The prefix must already be lowercase cp1252 to match the stored words. An empty prefix returns
// the whole list, in sorted order.
std::vector<std::string> AffixWordList::WordsWithPrefix(std::string_view lowerPrefix) const {
  std::vector<std::string> out;
  // lower_bound finds the first word not less than the prefix. All words that start with it follow
  // contiguously from there.
  auto it = std::lower_bound(words_.begin(), words_.end(), lowerPrefix,
                             [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  for (; it != words_.end() && std::string_view(*it).substr(0, lowerPrefix.size()) == lowerPrefix; ++it)
    out.push_back(*it);
  return out;
}

}  // namespace lexi
