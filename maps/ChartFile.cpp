/*
 * Writes a chart model as ini-style text and reads it back. Writing goes through Emitter, which
 * appends CRLF-terminated "[Section]" and "key=value" lines: ChartFileBytes checks the series and
 * point caps, then emits [Chart], the four axis sections and Series1 to Seriesn. Reading first
 * splits the bytes once into Sections (lower-cased names, the line of each key), then
 * SectionReader reads typed, range-checked values into a default-built ChartModel, so a missing
 * key keeps its default. Every malformed value throws ChartFileError naming its line.
 * WriteChartFile and ReadChartFile add the atomic write and a size check before reading.
 */
#include "maps/ChartFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

namespace lexi {

namespace chartfile_impl {

// The order matches the axis arrays in ChartFileBytes and ParseChartFile (left, right, bottom,
// depth); changing one without the other feeds a section into the wrong axis.
constexpr const char* kAxisSections[4] = {"Axis Left", "Axis Right", "Axis Bottom", "Axis Depth"};
// Reading refuses finite numbers beyond this magnitude as well as NaN and infinities.
constexpr double kMaxMagnitude = 1e300;

// Line breaks and TABs become blanks, so each value stays on its own line when Sections splits at
// CR and LF, and a point's label cannot add TAB-separated fields.
std::string Clean(std::string_view text) {
  std::string s(text.substr(0, kChartFileMaxText));
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return s;
}

// ---- Writing ----

class Emitter {
 public:
  void Section(std::string_view name) {
    // A blank line goes before every section but the first.
    if (!out_.empty()) out_ += "\r\n";
    out_ += "[";
    out_ += name;
    out_ += "]\r\n";
  }
  void Key(std::string_view key, std::string_view value) {
    out_ += key;
    out_ += '=';
    out_ += value;
    out_ += "\r\n";
  }
  // Quoted, so that leading and trailing blanks survive.
  void Text(std::string_view key, std::string_view value) { Key(key, "\"" + Clean(value) + "\""); }
  void Int(std::string_view key, int64_t v) { Key(key, std::to_string(v)); }
  void Bool(std::string_view key, bool v) { Key(key, v ? "1" : "0"); }
  void Float(std::string_view key, double v) { Key(key, FormatDecimal(v)); }
  void Font(std::string_view key, const FontSpec& f) {
    FontSpec clean = f;
    clean.name = Clean(f.name);
    Key(key, "\"" + FontToString(clean) + "\"");  // its own TABs stay
  }
  void Lines(std::string_view prefix, const std::vector<std::string>& lines) {
    // Only the first kChartFileMaxLines lines are written, which is also the most that
    // SectionReader::Lines accepts back.
    const size_t n = std::min(lines.size(), static_cast<size_t>(kChartFileMaxLines));
    Int(std::string(prefix) + "Lines", static_cast<int64_t>(n));
    for (size_t i = 0; i < n; ++i) Text(std::string(prefix) + "Line" + std::to_string(i + 1), lines[i]);
  }
  // Moves the buffer out, so it is called once, after the last section.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

void EmitAxis(Emitter& e, const char* name, const ChartAxis& a) {
  e.Section(name);
  e.Lines("Title", a.titleLines);
  e.Font("TitleFont", a.titleFont);
  e.Bool("Automatic", a.automatic);
  e.Float("Minimum", a.minimum);
  e.Float("Maximum", a.maximum);
  e.Float("Increment", a.increment);
  e.Bool("Grid", a.grid);
  e.Int("GridStyle", static_cast<int>(a.gridStyle));
  e.Text("LabelFormat", a.labelFormat);
  e.Int("EndPercent", a.endPercent);
}

void EmitSeries(Emitter& e, int index, const ChartSeries& s) {
  e.Section("Series" + std::to_string(index));
  e.Int("Kind", static_cast<int>(s.kind));
  e.Text("Title", s.title);
  e.Int("Color", s.color);
  e.Bool("Visible", s.visible);
  e.Bool("BaseLine", s.baseLine);
  e.Bool("MarkerVisible", s.marker.visible);
  e.Int("MarkerStyle", static_cast<int>(s.marker.style));
  e.Int("MarkerSize", s.marker.size);
  e.Bool("MarkerShadow", s.marker.shadow);
  e.Int("MarkerDepth", s.marker.depth);
  e.Bool("LabelsVisible", s.labels.visible);
  e.Bool("LabelsTransparent", s.labels.transparent);
  e.Int("LabelsBackground", s.labels.background);
  e.Bool("LabelsFrame", s.labels.frame);
  e.Int("LabelsArrowLength", s.labels.arrowLength);
  e.Font("LabelsFont", s.labels.font);
  e.Bool("LabelsValues", s.labels.values);
  e.Int("LineWidth", s.lineWidth);
  e.Int("BarWidth", s.bars.widthPercent);
  e.Int("BarDepth", s.bars.depthPercent);
  e.Bool("BarShadow", s.bars.shadow);
  // The count precedes P1 to Pn; ReadSeries needs each of them to exist.
  e.Int("Points", static_cast<int64_t>(s.points.size()));
  std::string value;
  for (size_t i = 0; i < s.points.size(); ++i) {
    const ChartPoint& p = s.points[i];
    // The label is the last field, so ParsePoint can take everything after the fourth TAB as the
    // label.
    value = FormatDecimal(p.x) + '\t' + FormatDecimal(p.y) + '\t' + FormatDecimal(p.z) + '\t' +
            std::to_string(p.color) + '\t' + Clean(p.label);
    // The quotes keep a label's leading and trailing blanks, which the reader would otherwise
    // trim.
    e.Key("P" + std::to_string(i + 1), "\"" + value + "\"");
  }
}

// ---- Reading ----

struct Entry {
  std::string value;
  int line = 0;
};

// Lower-cases ASCII letters only, the same way on any locale, so section and key names match
// regardless of case.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Trims blanks and TABs only.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One pass over the lines with the ini file's reading rules (names match
// regardless of case, the first of duplicates wins, values are trimmed and
// lose one pair of surrounding quotes), keeping each key's line number.
class Sections {
 public:
  explicit Sections(std::string_view bytes) {
    std::map<std::string, Entry>* current = nullptr;
    int lineNo = 0;
    size_t at = 0;
    // A line ends at CR, LF or CRLF: one CR and then one LF are skipped after it, and every line
    // counted keeps lineNo in step with the file.
    while (at < bytes.size()) {
      size_t end = bytes.find_first_of("\r\n", at);
      if (end == std::string_view::npos) end = bytes.size();
      const std::string_view line = TrimView(bytes.substr(at, end - at));
      ++lineNo;
      at = end;
      if (at < bytes.size() && bytes[at] == '\r') ++at;
      if (at < bytes.size() && bytes[at] == '\n') ++at;
      // Blank lines and ";" comments are skipped.
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        const size_t close = line.find(']');
        if (close == std::string_view::npos) throw ChartFileError(At(lineNo, "a section heading without \"]\""));
        const std::string name = Lower(TrimView(line.substr(1, close - 1)));
        auto [it, fresh] = sections_.try_emplace(name);
        // Keys under a repeated heading are dropped until the next new heading, and only the first
        // heading's line is kept for messages.
        current = fresh ? &it->second : nullptr;  // a repeated section is ignored
        if (fresh) headings_[name] = lineNo;
        continue;
      }
      const size_t eq = line.find('=');
      // A stray line is an error even before the first section or under an ignored one.
      if (eq == std::string_view::npos) throw ChartFileError(At(lineNo, "a line that is neither a key nor a section"));
      // Keys before any section or under a repeated heading are skipped.
      if (!current) continue;
      std::string_view value = TrimView(line.substr(eq + 1));
      // One pair of quotes is removed: "\"  a \"" gives "  a ". A lone "\"" stays as it is.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // The margin above kChartFileMaxText leaves room for a point's numbers and colour in front
      // of a label of full length; SectionReader::Text holds plain texts to kChartFileMaxText
      // again.
      if (value.size() > kChartFileMaxText + 256) throw ChartFileError(At(lineNo, "a value longer than allowed"));
      // try_emplace keeps the first of duplicate keys.
      current->try_emplace(Lower(TrimView(line.substr(0, eq))), Entry{std::string(value), lineNo});
    }
  }

  static std::string At(int line, const std::string& what) { return "Chart file, line " + std::to_string(line) + ": " + what; }

  const std::map<std::string, Entry>* Find(std::string_view name) const {
    auto it = sections_.find(Lower(name));
    return it == sections_.end() ? nullptr : &it->second;
  }
  // 0 when the section was never seen.
  int HeadingLine(std::string_view name) const {
    auto it = headings_.find(Lower(name));
    return it == headings_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, std::map<std::string, Entry>> sections_;
  std::map<std::string, int> headings_;
};

// Typed reading of one section's keys; a missing key keeps the value given.
class SectionReader {
 public:
  // A null map stands for an absent section: every read then leaves its target unchanged.
  SectionReader(const std::map<std::string, Entry>* keys) : keys_(keys) {}

  const Entry* Get(std::string_view key) const {
    if (!keys_) return nullptr;
    auto it = keys_->find(Lower(key));
    return it == keys_->end() ? nullptr : &it->second;
  }
  // A value out of range throws with the allowed range: "LineWidth=0", read with 1 to 100, names
  // both bounds and the line.
  void Int(std::string_view key, int& out, int64_t lo, int64_t hi) const {
    if (const Entry* e = Get(key)) {
      const std::optional<int32_t> v = ParseProfileInteger(e->value);
      if (!v || *v < lo || *v > hi)
        throw ChartFileError(Sections::At(e->line, "\"" + std::string(key) + "\" must be a whole number from " +
                                                       std::to_string(lo) + " to " + std::to_string(hi)));
      out = *v;
    }
  }
  template <typename Enum>
  void Choice(std::string_view key, Enum& out, int count) const {
    int v = static_cast<int>(out);
    Int(key, v, 0, count - 1);
    out = static_cast<Enum>(v);
  }
  void Bool(std::string_view key, bool& out) const {
    int v = out ? 1 : 0;
    Int(key, v, 0, 1);
    out = v != 0;
  }
  // A colour may be any 32-bit integer.
  void Color(std::string_view key, PlatformColor& out) const { Int(key, out, INT32_MIN, INT32_MAX); }
  void Float(std::string_view key, double& out) const {
    if (const Entry* e = Get(key)) {
      const std::optional<double> v = ParseDecimal(e->value);
      if (!v || !std::isfinite(*v) || std::fabs(*v) > kMaxMagnitude)
        throw ChartFileError(Sections::At(e->line, "\"" + std::string(key) + "\" must be a number"));
      out = *v;
    }
  }
  void Text(std::string_view key, std::string& out) const {
    if (const Entry* e = Get(key)) {
      if (e->value.size() > kChartFileMaxText)
        throw ChartFileError(Sections::At(e->line, "\"" + std::string(key) + "\" is too long"));
      out = e->value;
    }
  }
  // The text, empty when the key is absent, is passed on to StringToFont.
  void Font(std::string_view key, FontSpec& out) const {
    std::string text;
    Text(key, text);
    StringToFont(text, out);
  }
  // Without a count key the lines stay as they are; with one, the list becomes exactly that many
  // lines, and a missing LineK stays empty.
  void Lines(std::string_view prefix, std::vector<std::string>& out) const {
    int n = static_cast<int>(out.size());
    if (!Get(std::string(prefix) + "Lines")) return;
    Int(std::string(prefix) + "Lines", n, 0, kChartFileMaxLines);
    out.assign(static_cast<size_t>(n), std::string());
    for (int i = 0; i < n; ++i) Text(std::string(prefix) + "Line" + std::to_string(i + 1), out[static_cast<size_t>(i)]);
  }

 private:
  const std::map<std::string, Entry>* keys_;
};

// A missing axis section leaves the whole axis at its defaults.
void ReadAxis(const Sections& file, const char* name, ChartAxis& a) {
  const SectionReader r(file.Find(name));
  r.Lines("Title", a.titleLines);
  r.Font("TitleFont", a.titleFont);
  r.Bool("Automatic", a.automatic);
  r.Float("Minimum", a.minimum);
  r.Float("Maximum", a.maximum);
  r.Float("Increment", a.increment);
  r.Bool("Grid", a.grid);
  r.Choice("GridStyle", a.gridStyle, kPenStyleCount);
  r.Text("LabelFormat", a.labelFormat);
  r.Int("EndPercent", a.endPercent, 1, 100);
}

// Four TAB-ended fields and the rest as the label: "1\t2\t0\t255\tA b" gives x 1, y 2, z 0, colour
// 255, label "A b"; fewer than four TABs throws.
ChartPoint ParsePoint(const Entry& e) {
  ChartPoint p;
  std::string_view rest = e.value;
  auto field = [&](bool last) {
    const size_t tab = last ? std::string_view::npos : rest.find('\t');
    if (!last && tab == std::string_view::npos)
      throw ChartFileError(Sections::At(e.line, "a point needs x, y, z, colour and label"));
    const std::string_view f = rest.substr(0, tab);
    rest = last ? std::string_view() : rest.substr(tab + 1);
    return f;
  };
  double* coords[3] = {&p.x, &p.y, &p.z};
  for (double* c : coords) {
    const std::optional<double> v = ParseDecimal(field(false));
    if (!v || !std::isfinite(*v) || std::fabs(*v) > kMaxMagnitude)
      throw ChartFileError(Sections::At(e.line, "a point's coordinate is not a number"));
    *c = *v;
  }
  const std::optional<int32_t> color = ParseProfileInteger(field(false));
  if (!color) throw ChartFileError(Sections::At(e.line, "a point's colour is not a number"));
  p.color = *color;
  p.label = std::string(field(true));
  return p;
}

// What a file of a layout version may hold: the first layout knew five
// series kinds and eight marker styles, the second six and nine.
struct VersionLimits {
  int seriesKinds = kSeriesKindCount;
  int markerStyles = kMarkerStyleCount;
};
// Any other version, later ones included, is held to this layout's counts.
VersionLimits LimitsOf(int version) {
  if (version == 1) return {5, 8};
  if (version == 2) return {6, 9};
  return {};
}

// Unlike an axis, a series section must be present. pointsLeft is the budget shared by all series:
// with 100 points left, "Points=120" throws, and "Points=40" leaves 60 for the series after it.
void ReadSeries(const Sections& file, int index, ChartSeries& s, int& pointsLeft, const VersionLimits& limits) {
  const std::string name = "Series" + std::to_string(index);
  const auto* keys = file.Find(name);
  if (!keys) throw ChartFileError("Chart file: the section [" + name + "] is missing");
  const SectionReader r(keys);
  r.Choice("Kind", s.kind, limits.seriesKinds);
  r.Text("Title", s.title);
  r.Color("Color", s.color);
  r.Bool("Visible", s.visible);
  r.Bool("BaseLine", s.baseLine);
  r.Bool("MarkerVisible", s.marker.visible);
  r.Choice("MarkerStyle", s.marker.style, limits.markerStyles);
  r.Int("MarkerSize", s.marker.size, 0, 1000);
  r.Bool("MarkerShadow", s.marker.shadow);
  r.Int("MarkerDepth", s.marker.depth, 0, 1000);
  r.Bool("LabelsVisible", s.labels.visible);
  r.Bool("LabelsTransparent", s.labels.transparent);
  r.Color("LabelsBackground", s.labels.background);
  r.Bool("LabelsFrame", s.labels.frame);
  r.Int("LabelsArrowLength", s.labels.arrowLength, -1000, 1000);
  r.Font("LabelsFont", s.labels.font);
  r.Bool("LabelsValues", s.labels.values);
  r.Int("LineWidth", s.lineWidth, 1, 100);
  r.Int("BarWidth", s.bars.widthPercent, 1, 100);
  r.Int("BarDepth", s.bars.depthPercent, 1, 100);
  r.Bool("BarShadow", s.bars.shadow);
  int count = 0;
  r.Int("Points", count, 0, pointsLeft);
  pointsLeft -= count;
  // Each point names its own line, so the count cannot allocate beyond
  // what the file holds.
  for (int i = 1; i <= count; ++i) {
    const Entry* e = r.Get("P" + std::to_string(i));
    // The message points at the series' heading, since the point itself has no line.
    if (!e)
      throw ChartFileError(Sections::At(file.HeadingLine(name), "[" + name + "] lacks its point P" +
                                                                    std::to_string(i)));
    s.points.push_back(ParsePoint(*e));
  }
}

}  // namespace chartfile_impl

std::string ChartFileBytes(const ChartModel& chart) {
  using namespace chartfile_impl;
  size_t points = 0;
  for (const ChartSeries& s : chart.series) points += s.points.size();
  // The same caps bound series and points when reading, so a file that is written keeps within
  // them when read back.
  if (chart.series.size() > static_cast<size_t>(kChartFileMaxSeries) || points > static_cast<size_t>(kChartFileMaxPoints))
    throw ChartFileError("A chart file holds at most " + std::to_string(kChartFileMaxSeries) + " series and " +
                         std::to_string(kChartFileMaxPoints) + " points; this chart has " +
                         std::to_string(chart.series.size()) + " series and " + std::to_string(points) + " points");
  Emitter e;
  e.Section("Chart");
  e.Int("Version", kChartModelVersion);
  e.Int("Series", static_cast<int64_t>(chart.series.size()));
  e.Int("Background", chart.background);
  e.Bool("TitleVisible", chart.title.visible);
  e.Font("TitleFont", chart.title.font);
  e.Lines("Title", chart.title.lines);
  e.Bool("WallsVisible", chart.walls.visible);
  e.Bool("WallsTransparent", chart.walls.transparent);
  e.Bool("WallsDark3D", chart.walls.dark3D);
  e.Int("WallsSize", chart.walls.size);
  e.Bool("WallsBackPen", chart.walls.backWallPen);
  e.Bool("WallsClip", chart.walls.clip);
  e.Bool("LegendVisible", chart.legend.visible);
  e.Int("LegendAlignment", static_cast<int>(chart.legend.alignment));
  e.Int("LegendPosition", chart.legend.position);
  e.Bool("View3D", chart.view.on);
  e.Int("Rotation", chart.view.rotation);
  e.Int("Elevation", chart.view.elevation);
  e.Int("Zoom", chart.view.zoom);
  e.Int("Perspective", chart.view.perspective);
  e.Int("Percent3D", chart.view.percent);
  e.Bool("Orthogonal", chart.view.orthogonal);
  const ChartAxis* axes[4] = {&chart.left, &chart.right, &chart.bottom, &chart.depth};
  for (int i = 0; i < 4; ++i) EmitAxis(e, kAxisSections[i], *axes[i]);
  for (size_t i = 0; i < chart.series.size(); ++i) EmitSeries(e, static_cast<int>(i + 1), chart.series[i]);
  return e.Take();
}

ChartModel ParseChartFile(std::string_view bytes) {
  using namespace chartfile_impl;
  // Oversized bytes are refused before any parsing or allocation per line.
  if (bytes.size() > kChartFileMaxBytes) throw ChartFileError("Chart file: the file is too large");
  const Sections file(bytes);
  const auto* head = file.Find("Chart");
  // Without a version in [Chart] the text is not taken as a chart file at all.
  if (!head || !SectionReader(head).Get("Version"))
    throw ChartFileError("Chart file, line 1: not a chart file (no [Chart] section with a version)");
  ChartModel c;
  const SectionReader r(head);
  r.Int("Version", c.version, 1, INT32_MAX);
  // The limits follow the version in the file; the model itself is then labelled with the current
  // layout.
  const VersionLimits limits = LimitsOf(c.version);
  c.version = kChartModelVersion;  // read as far as this layout goes
  int seriesCount = 0;
  r.Int("Series", seriesCount, 0, kChartFileMaxSeries);
  r.Color("Background", c.background);
  r.Bool("TitleVisible", c.title.visible);
  r.Font("TitleFont", c.title.font);
  r.Lines("Title", c.title.lines);
  r.Bool("WallsVisible", c.walls.visible);
  r.Bool("WallsTransparent", c.walls.transparent);
  r.Bool("WallsDark3D", c.walls.dark3D);
  r.Int("WallsSize", c.walls.size, 0, 1000);
  r.Bool("WallsBackPen", c.walls.backWallPen);
  r.Bool("WallsClip", c.walls.clip);
  r.Bool("LegendVisible", c.legend.visible);
  r.Choice("LegendAlignment", c.legend.alignment, kLegendAlignmentCount);
  r.Int("LegendPosition", c.legend.position, -100000, 100000);
  r.Bool("View3D", c.view.on);
  r.Int("Rotation", c.view.rotation, -3600, 3600);
  r.Int("Elevation", c.view.elevation, -3600, 3600);
  r.Int("Zoom", c.view.zoom, 1, 10000);
  r.Int("Perspective", c.view.perspective, 0, 100);
  r.Int("Percent3D", c.view.percent, 0, 100);
  r.Bool("Orthogonal", c.view.orthogonal);
  ChartAxis* axes[4] = {&c.left, &c.right, &c.bottom, &c.depth};
  for (int i = 0; i < 4; ++i) ReadAxis(file, kAxisSections[i], *axes[i]);
  int pointsLeft = kChartFileMaxPoints;
  // The series are sized first and then filled in order, Series1 first; a missing SeriesK throws.
  c.series.resize(static_cast<size_t>(seriesCount));
  for (int i = 0; i < seriesCount; ++i) ReadSeries(file, i + 1, c.series[static_cast<size_t>(i)], pointsLeft, limits);
  return c;
}

void WriteChartFile(const std::filesystem::path& path, const ChartModel& chart) {
  AtomicFileWriter out(path);
  // The bytes are built before Commit, so a chart over the caps throws before Commit is reached.
  out.Write(ChartFileBytes(chart));
  out.Commit();
}

ChartModel ReadChartFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // When the size cannot be read, the check is skipped; ParseChartFile checks the length of the
  // bytes again.
  if (!ec && size > kChartFileMaxBytes) throw ChartFileError("Chart file: the file is too large");
  return ParseChartFile(ReadFileBytes(path));
}

}  // namespace lexi
