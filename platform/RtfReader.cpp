#include "platform/RtfReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "platform/Cp1252.h"

namespace lexi {

namespace {

// Destinations whose text is not part of the body: tables, document
// information, pictures, objects, headers and footers, notes, field
// instructions and list numbering text.
constexpr std::array<std::string_view, 44> kSkippedDestinations = {
    "fonttbl",   "colortbl",  "stylesheet", "info",        "pict",      "object",    "objdata",
    "header",    "headerl",   "headerr",    "headerf",     "footer",    "footerl",   "footerr",
    "footerf",   "footnote",  "fldinst",    "pntext",      "pntxta",    "pntxtb",    "listtext",
    "listtable", "listoverridetable",       "revtbl",      "rsidtbl",   "filetbl",   "generator",
    "xe",        "tc",        "txe",        "template",    "nonshppict", "shp",      "shpinst",
    "themedata", "colorschememapping",      "datastore",   "latentstyles", "annotation", "atnid",
    "atnauthor", "private",   "userprops",  "docvar"};

bool IsSkippedDestination(std::string_view word) {
  return std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end();
}

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Dest : uint8_t { Body, Skip, BookmarkStart, BookmarkEnd, FontTable, ColorTable };

struct Group {
  Dest dest = Dest::Body;
  int uc = 1;              // fallback characters after \uN
  size_t open = 0;         // offset of the group's "{"
  bool ownsDest = false;   // this group started a bookmark destination
  // The character attributes in force (font and colour by table number).
  int font = 0;
  int halfPoints = 24;
  int color = 0;
  bool bold = false, italic = false, underline = false;
};

class Reader {
 public:
  Reader(std::string_view rtf, RtfReadParts parts) : in_(rtf), parts_(std::move(parts)) {}

  RtfText Run() {
    out_.isRtf = true;
    out_.rtfBodyEnd = in_.size();
    out_.text.reserve(in_.size() / 2);
    if (parts_.spans && parts_.spansAt.empty()) out_.spans.reserve(in_.size() / 16);
    out_.document.paragraphs.emplace_back();
    while (pos_ < in_.size() && !done_) Step();
    out_.document.paragraphs.back().format = para_;
    for (auto& b : out_.bookmarks)
      if (!b.closed) {
        b.length = out_.text.size() - b.start;
        b.rtfEnd = b.rtfStart;
      }
    return std::move(out_);
  }

 private:
  Group& Top() { return stack_.empty() ? outside_ : stack_.back(); }
  bool Emitting() { return overflowSkipAt_ == 0 && Top().dest == Dest::Body; }
  bool InBookmarkName() {
    return overflowSkipAt_ == 0 && (Top().dest == Dest::BookmarkStart || Top().dest == Dest::BookmarkEnd);
  }

  void EmitLiteral(unsigned char c, size_t at) {
    if (!parts_.spans) {
      out_.text.push_back(static_cast<char>(c));
      if (parts_.document) Styled(std::string_view(reinterpret_cast<const char*>(&c), 1));
      return;
    }
    if (!out_.spans.empty()) {
      RtfSourceSpan& last = out_.spans.back();
      if (last.literal && last.text + last.textLength == out_.text.size() && last.rtf + last.rtfLength == at) {
        ++last.textLength;
        ++last.rtfLength;
        out_.text.push_back(static_cast<char>(c));
        if (parts_.document) Styled(std::string_view(reinterpret_cast<const char*>(&c), 1));
        return;
      }
    }
    if (KeepSpan(1)) out_.spans.push_back({out_.text.size(), 1, at, 1, true});
    out_.text.push_back(static_cast<char>(c));
    if (parts_.document) Styled(std::string_view(reinterpret_cast<const char*>(&c), 1));
  }

  // Whether the span of the next `length` characters is kept: always, or
  // when asked for some positions only, when it produces one of them.
  bool KeepSpan(size_t length) {
    if (parts_.spansAt.empty()) return true;
    const size_t from = out_.text.size();
    while (nextWanted_ < parts_.spansAt.size() && parts_.spansAt[nextWanted_] < from) ++nextWanted_;
    return nextWanted_ < parts_.spansAt.size() && parts_.spansAt[nextWanted_] < from + length;
  }

  // Adds text produced by a control word, symbol or escape; true when its
  // span was kept.
  bool EmitToken(std::string_view s, size_t from, size_t to) {
    if (s.empty()) return false;
    const bool kept = parts_.spans && KeepSpan(s.size());
    if (kept) out_.spans.push_back({out_.text.size(), s.size(), from, to - from, false});
    out_.text.append(s);
    if (!parts_.document) return kept;
    if (s == "\r\n") {
      // A paragraph ends with the properties in force.
      out_.document.paragraphs.back().format = para_;
      out_.document.paragraphs.emplace_back();
    } else {
      Styled(s);
    }
    return kept;
  }

  // Text of the body added to the current paragraph in the current
  // character attributes (a run continues while they stay the same).
  void Styled(std::string_view s) {
    std::vector<RtfRun>& current = out_.document.paragraphs.back().runs;
    if (styleValid_ && !current.empty()) {
      // The attributes have not changed since the last text: the run goes on.
      current.back().text.append(s);
      return;
    }
    styleValid_ = true;
    const Group& g = Top();
    RtfCharFormat f;
    if (auto it = std::find(fontIds_.begin(), fontIds_.end(), g.font); it != fontIds_.end())
      f.font = fontNames_[static_cast<size_t>(it - fontIds_.begin())];
    else
      f.font.clear();
    f.halfPoints = g.halfPoints;
    f.color = g.color > 0 && static_cast<size_t>(g.color) < colors_.size() ? colors_[static_cast<size_t>(g.color)] : 0;
    f.bold = g.bold;
    f.italic = g.italic;
    f.underline = g.underline;
    std::vector<RtfRun>& runs = out_.document.paragraphs.back().runs;
    if (runs.empty() || !(runs.back().format == f)) runs.push_back(RtfRun{"", std::move(f)});
    runs.back().text.append(s);
  }

  // Text inside the font and colour tables: ";" ends an entry.
  bool TableCharacter(unsigned char c) {
    const Dest d = Top().dest;
    if (overflowSkipAt_ != 0 || (d != Dest::FontTable && d != Dest::ColorTable)) return false;
    styleValid_ = false;
    if (d == Dest::FontTable) {
      if (c == ';') {
        fontIds_.push_back(tableFont_);
        fontNames_.push_back(fontName_);
        fontName_.clear();
      } else {
        fontName_.push_back(static_cast<char>(c));
      }
    } else if (c == ';') {
      colors_.push_back(colorEntry_);
      colorEntry_ = 0;
    }
    return true;
  }

  // The control words of the character, paragraph and page properties;
  // false for any other word.
  bool PropertyWord(std::string_view w, bool hasParam, int32_t param) {
    if (overflow_ > 0) return false;
    styleValid_ = false;
    Group& g = Top();
    const int32_t value = hasParam ? param : 0;
    const bool on = !hasParam || param != 0;
    if (g.dest == Dest::FontTable && w == "f") {
      tableFont_ = value;
      fontName_.clear();
      return true;
    }
    if (g.dest == Dest::ColorTable) {
      const uint32_t v = static_cast<uint32_t>(std::clamp<int32_t>(value, 0, 255));
      if (w == "red") colorEntry_ = (colorEntry_ & 0xFFFF00u) | v;
      else if (w == "green") colorEntry_ = (colorEntry_ & 0xFF00FFu) | (v << 8);
      else if (w == "blue") colorEntry_ = (colorEntry_ & 0x00FFFFu) | (v << 16);
      else return false;
      return true;
    }
    if (w == "plain") {
      g.font = 0, g.halfPoints = 24, g.color = 0, g.bold = g.italic = g.underline = false;
    } else if (w == "f") g.font = value;
    else if (w == "fs") g.halfPoints = value;
    else if (w == "cf") g.color = value;
    else if (w == "b") g.bold = on;
    else if (w == "i") g.italic = on;
    else if (w == "ul") g.underline = on;
    else if (w == "ulnone") g.underline = false;
    else if (w == "pard") para_ = RtfParagraphFormat{};
    else if (w == "li") para_.leftIndent = value;
    else if (w == "fi") para_.firstIndent = value;
    else if (w == "ri") para_.rightIndent = value;
    else if (w == "sb") para_.spaceBefore = value;
    else if (w == "sa") para_.spaceAfter = value;
    else if (w == "sl") para_.lineSpacing = value;
    else if (w == "ql") para_.alignment = RtfAlignment::Left;
    else if (w == "qc") para_.alignment = RtfAlignment::Center;
    else if (w == "qr") para_.alignment = RtfAlignment::Right;
    else if (w == "qj") para_.alignment = RtfAlignment::Justify;
    else if (w == "margl") out_.document.margins.left = value;
    else if (w == "margr") out_.document.margins.right = value;
    else if (w == "margt") out_.document.margins.top = value;
    else if (w == "margb") out_.document.margins.bottom = value;
    else return false;
    return true;
  }

  // A character of text (literal byte, escape or special character) at the
  // current destination.
  void Character(unsigned char c, size_t from, size_t to, bool literal) {
    if (ConsumeFallback(to)) return;
    if (InBookmarkName()) {
      name_.push_back(static_cast<char>(c));
      return;
    }
    if (TableCharacter(c)) return;
    if (!Emitting()) return;
    if (literal)
      EmitLiteral(c, from);
    else
      EmitToken(std::string_view(reinterpret_cast<const char*>(&c), 1), from, to);
  }

  // While the fallback of a \uN is being skipped, each character, escape or
  // control word counts as one and is dropped; the \uN's span grows over it.
  bool ConsumeFallback(size_t to) {
    if (fallbackLeft_ <= 0) return false;
    --fallbackLeft_;
    if (fallbackSpan_ < out_.spans.size()) {
      RtfSourceSpan& s = out_.spans[fallbackSpan_];
      s.rtfLength = to - s.rtf;
    }
    return true;
  }

  void OpenGroup() {
    fallbackLeft_ = 0;
    styleValid_ = false;
    if (static_cast<int>(stack_.size()) >= kRtfMaxDepth) {
      ++overflow_;
      ++pos_;
      groupStart_ = true;
      return;
    }
    Group g = Top();
    g.open = pos_;
    g.ownsDest = false;
    stack_.push_back(g);
    groupStart_ = true;
    ++pos_;
  }

  void CloseGroup() {
    fallbackLeft_ = 0;
    styleValid_ = false;
    size_t at = pos_++;
    if (overflow_ > 0) {
      if (overflow_ == overflowSkipAt_) overflowSkipAt_ = 0;
      --overflow_;
      return;
    }
    if (stack_.empty()) return;  // a stray "}" outside every group
    Group g = stack_.back();
    stack_.pop_back();
    if (g.ownsDest) FinishBookmark(g, at + 1);
    if (stack_.empty()) {
      out_.rtfBodyEnd = at;
      done_ = true;  // the document is its one outer group
    }
  }

  void FinishBookmark(const Group& g, size_t end) {
    if (g.dest == Dest::BookmarkStart) {
      RtfBookmark b;
      b.name = name_;
      b.start = out_.text.size();
      b.rtfStart = g.open;
      openMarks_[b.name].push_back(out_.bookmarks.size());
      out_.bookmarks.push_back(std::move(b));
    } else if (g.dest == Dest::BookmarkEnd) {
      // The earliest open bookmark of that name ends here; looked up by
      // name, so a document with many bookmarks reads in linear time.
      auto it = openMarks_.find(name_);
      if (it != openMarks_.end() && !it->second.empty()) {
        RtfBookmark& b = out_.bookmarks[it->second.front()];
        it->second.pop_front();
        b.closed = true;
        b.length = out_.text.size() - b.start;
        b.rtfEnd = end;
      }
    }
    name_.clear();
  }

  void SetDestination(Dest d) {
    if (stack_.empty()) return;
    if (overflow_ > 0) {
      // Groups past the depth bound share the deepest state; only skipping
      // is tracked for them (bookmarks there are ignored).
      if (overflowSkipAt_ == 0) overflowSkipAt_ = overflow_;
      return;
    }
    Group& g = stack_.back();
    if (g.dest == Dest::Skip) return;
    if (d == Dest::BookmarkStart || d == Dest::BookmarkEnd) {
      if (g.dest != Dest::Body) {
        g.dest = Dest::Skip;
        return;
      }
      name_.clear();
      g.ownsDest = true;
    }
    g.dest = d;
  }

  void Step() {
    unsigned char c = static_cast<unsigned char>(in_[pos_]);
    if (c == '{') {
      OpenGroup();
      return;
    }
    if (c == '}') {
      CloseGroup();
      return;
    }
    if (c == '\\') {
      ControlSequence();
      return;
    }
    size_t at = pos_++;
    if (c == '\r' || c == '\n') return;          // line ends in RTF are not text
    groupStart_ = false;
    starSeen_ = false;
    if (c < 0x20 && c != '\t') return;           // nor are other control bytes
    if (fallbackLeft_ == 0 && Emitting() && c >= 0x20) {
      // Plain text of the body: the whole run of ordinary bytes at once.
      size_t end = at + 1;
      while (end < in_.size()) {
        const unsigned char d = static_cast<unsigned char>(in_[end]);
        if (d == '{' || d == '}' || d == '\\' || d < 0x20) break;
        ++end;
      }
      pos_ = end;
      EmitLiterals(at, end);
      return;
    }
    Character(c, at, at + 1, true);
  }

  // The bytes [from, to) of the input as text, one to one.
  void EmitLiterals(size_t from, size_t to) {
    const std::string_view run = in_.substr(from, to - from);
    bool merged = false;
    if (parts_.spans && !out_.spans.empty()) {
      RtfSourceSpan& last = out_.spans.back();
      if (last.literal && last.text + last.textLength == out_.text.size() && last.rtf + last.rtfLength == from) {
        last.textLength += run.size();
        last.rtfLength += run.size();
        merged = true;
      }
    }
    if (parts_.spans && !merged && KeepSpan(run.size())) out_.spans.push_back({out_.text.size(), run.size(), from, run.size(), true});
    out_.text.append(run);
    if (parts_.document) Styled(run);
  }

  void ControlSequence() {
    size_t from = pos_++;
    if (pos_ >= in_.size()) return;
    unsigned char c = static_cast<unsigned char>(in_[pos_]);
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c, from);
      return;
    }
    size_t wordBegin = pos_;
    while (pos_ < in_.size() && IsLetter(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    std::string_view word = in_.substr(wordBegin, pos_ - wordBegin);
    bool hasParam = false;
    bool negative = false;
    int64_t param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
        IsDigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(static_cast<unsigned char>(in_[pos_]))) {
      hasParam = true;
      if (param < 10'000'000'000) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    param = std::clamp<int64_t>(param, INT32_MIN, INT32_MAX);
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    ControlWord(word, hasParam, static_cast<int32_t>(param), from);
  }

  void ControlSymbol(unsigned char c, size_t from) {
    bool atStart = groupStart_;
    groupStart_ = false;
    starSeen_ = false;
    switch (c) {
      case '*':
        starSeen_ = atStart;
        return;
      case '\'': {
        int hi = pos_ < in_.size() ? HexValue(static_cast<unsigned char>(in_[pos_])) : -1;
        if (hi < 0) return;  // "\'" without its digits: nothing
        ++pos_;
        int lo = pos_ < in_.size() ? HexValue(static_cast<unsigned char>(in_[pos_])) : -1;
        if (lo < 0) return;  // a half escape: nothing
        ++pos_;
        int value = hi * 16 + lo;
        if (ConsumeFallback(pos_)) return;
        if (value == 0 && !InBookmarkName()) return;  // a zero byte is never text
        Character(static_cast<unsigned char>(value), from, pos_, false);
        return;
      }
      case '\\':
      case '{':
      case '}':
        Character(c, from, pos_, false);
        return;
      case '~':
        Character(0xA0, from, pos_, false);
        return;
      case '_':
        Character('-', from, pos_, false);
        return;
      case '\r':
      case '\n':
        if (ConsumeFallback(pos_)) return;
        if (Emitting()) EmitToken("\r\n", from, pos_);
        return;
      case '\t':
        Character('\t', from, pos_, false);
        return;
      default:
        ConsumeFallback(pos_);  // "\-", "\|", "\:" and unknown symbols give no text
        return;
    }
  }

  void ControlWord(std::string_view word, bool hasParam, int32_t param, size_t from) {
    bool starred = starSeen_;
    groupStart_ = false;
    starSeen_ = false;

    if (word == "bin") {
      // \binN: N bytes of binary data follow the delimiter; never text.
      size_t n = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
      pos_ += std::min(n, in_.size() - pos_);
      ConsumeFallback(pos_);
      return;
    }
    if (word == "u" && hasParam) {
      Unicode(param, from);
      return;
    }
    if (ConsumeFallback(pos_)) return;

    if (word == "bkmkstart") {
      SetDestination(Dest::BookmarkStart);
      return;
    }
    if (word == "bkmkend") {
      SetDestination(Dest::BookmarkEnd);
      return;
    }
    if (word == "fonttbl" && !starred) {
      SetDestination(Dest::FontTable);
      return;
    }
    if (word == "colortbl" && !starred) {
      SetDestination(Dest::ColorTable);
      colorEntry_ = 0;
      return;
    }
    if (IsSkippedDestination(word) || starred) {
      SetDestination(Dest::Skip);
      return;
    }
    if (word == "uc") {
      if (overflow_ == 0) Top().uc = hasParam ? std::clamp<int32_t>(param, 0, 16) : 1;
      return;
    }
    if (PropertyWord(word, hasParam, param)) return;
    if (!Emitting()) return;
    std::string_view text;
    if (word == "par" || word == "sect" || word == "line" || word == "row" || word == "page" ||
        word == "nestrow")
      text = "\r\n";
    else if (word == "tab" || word == "cell" || word == "nestcell")
      text = "\t";
    else if (word == "emdash")
      text = "\x97";
    else if (word == "endash")
      text = "\x96";
    else if (word == "bullet")
      text = "\x95";
    else if (word == "lquote")
      text = "\x91";
    else if (word == "rquote")
      text = "\x92";
    else if (word == "ldblquote")
      text = "\x93";
    else if (word == "rdblquote")
      text = "\x94";
    else if (word == "emspace" || word == "enspace" || word == "qmspace")
      text = " ";
    EmitToken(text, from, pos_);
  }

  // \uN: one character, its fallback skipped. A character of the body
  // that the code page lacks reads as '?' with its unit kept beside the
  // text; elsewhere (bookmark names, tables) the fallback stands for it.
  void Unicode(int32_t param, size_t from) {
    if (ConsumeFallback(pos_)) return;
    char32_t cp = 0xFFFD;
    if (param >= -32768 && param < 0) cp = static_cast<char32_t>(param + 65536);
    else if (param >= 0 && param <= 0xFFFF) cp = static_cast<char32_t>(param);
    bool ok = false;
    unsigned char b = cp == 0 ? 0 : cp1252::FromUnicode(cp, &ok);
    int uc = Top().uc;
    if (!ok && cp != 0 && Emitting()) {
      out_.wide.push_back({out_.text.size(), static_cast<char16_t>(cp)});
      fallbackSpan_ = SIZE_MAX;
      if (EmitToken("?", from, pos_)) fallbackSpan_ = out_.spans.size() - 1;
      fallbackLeft_ = uc;
      return;
    }
    if (!ok) {
      if (uc == 0) Character('?', from, pos_, false);
      return;  // the fallback characters that follow are read as text
    }
    fallbackSpan_ = SIZE_MAX;
    if (InBookmarkName()) {
      name_.push_back(static_cast<char>(b));
    } else if (Emitting()) {
      if (EmitToken(std::string_view(reinterpret_cast<const char*>(&b), 1), from, pos_))
        fallbackSpan_ = out_.spans.size() - 1;
    }
    fallbackLeft_ = uc;
  }

  std::string_view in_;
  RtfReadParts parts_;
  size_t pos_ = 0;
  RtfText out_;
  std::vector<Group> stack_;
  Group outside_;
  int overflow_ = 0;         // groups open past the depth bound
  int overflowSkipAt_ = 0;   // the overflow level whose group skips its text (0: none)
  bool groupStart_ = false;
  bool starSeen_ = false;
  bool done_ = false;
  std::string name_;
  std::unordered_map<std::string, std::deque<size_t>> openMarks_;  // open bookmarks by name, in order
  int fallbackLeft_ = 0;
  size_t fallbackSpan_ = SIZE_MAX;
  size_t nextWanted_ = 0;  // the first of parts_.spansAt not yet passed
  // The document's tables and the paragraph properties in force.
  std::vector<int32_t> fontIds_;
  std::vector<std::string> fontNames_;
  int32_t tableFont_ = 0;
  std::string fontName_;
  std::vector<uint32_t> colors_;
  uint32_t colorEntry_ = 0;
  RtfParagraphFormat para_;
  // The current run's attributes are those in force (no group, property or
  // table change since the last text), so text extends it without a look-up.
  bool styleValid_ = false;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  return bytes.substr(i, 5) == "{\\rtf";
}

// Each run gets the wide units of the text that fall in it (the document's
// plain text is the text: runs joined, paragraphs ended by CR LF).
void GiveRunsTheirWideUnits(RtfText& read) {
  size_t plain = 0, w = 0;
  for (RtfParagraph& p : read.document.paragraphs) {
    for (RtfRun& run : p.runs) {
      for (; w < read.wide.size() && read.wide[w].at < plain + run.text.size(); ++w)
        if (read.wide[w].at >= plain && run.text[read.wide[w].at - plain] == '?')
          run.wide.push_back({read.wide[w].at - plain, read.wide[w].unit});
      plain += run.text.size();
    }
    plain += 2;
  }
}

RtfText ReadRtf(std::string_view rtf, RtfReadParts parts) {
  if (!LooksLikeRtf(rtf)) {
    RtfText plain;
    plain.text.assign(rtf);
    // One paragraph per CR LF line, in the default attributes.
    size_t from = 0;
    for (;;) {
      const size_t end = rtf.find("\r\n", from);
      RtfParagraph p;
      const std::string_view line = rtf.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
      if (!line.empty()) p.runs.push_back(RtfRun{std::string(line), RtfCharFormat{}});
      plain.document.paragraphs.push_back(std::move(p));
      if (end == std::string_view::npos) break;
      from = end + 2;
    }
    if (!rtf.empty()) plain.spans.push_back({0, rtf.size(), 0, rtf.size(), true});
    plain.rtfBodyEnd = rtf.size();
    return plain;
  }
  RtfText read = Reader(rtf, std::move(parts)).Run();
  if (!read.wide.empty()) GiveRunsTheirWideUnits(read);
  return read;
}

void RtfRangePositions(size_t begin, size_t end, size_t textSize, std::vector<size_t>& positions) {
  if (textSize == 0) return;
  begin = std::min(begin, textSize);
  end = std::clamp(end, begin, textSize);
  // A begin at the end of the text reads the last character's span.
  positions.push_back(std::min(begin, textSize - 1));
  if (end > begin) positions.push_back(end - 1);
}

std::pair<size_t, size_t> RtfText::RtfRange(size_t begin, size_t end) const {
  auto spanOf = [&](size_t t) {
    auto it = std::upper_bound(spans.begin(), spans.end(), t,
                               [](size_t v, const RtfSourceSpan& s) { return v < s.text; });
    return it - 1;  // callers pass t < text.size(), so some span starts at or before t
  };
  auto startOf = [&](size_t t) -> size_t {
    if (t >= text.size()) return spans.empty() ? rtfBodyEnd : spans.back().rtf + spans.back().rtfLength;
    auto s = spanOf(t);
    return s->literal ? s->rtf + (t - s->text) : s->rtf;
  };
  begin = std::min(begin, text.size());
  end = std::clamp(end, begin, text.size());
  size_t first = startOf(begin);
  if (end == begin) return {first, first};
  auto s = spanOf(end - 1);
  size_t second = s->literal ? s->rtf + (end - s->text) : s->rtf + s->rtfLength;
  return {first, second};
}

}  // namespace lexi
