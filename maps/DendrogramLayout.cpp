/*
 * Turns a clustering into drawable geometry: LayoutDendrogram checks the input with CheckInput,
 * cuts the tree with ReduceTree when asked, shrinks the font for tall trees, then places the
 * labels, links, title, axis and note in that order. PlaceLabels must run before PlaceLinks,
 * because PlaceLinks takes the leaf count from out.labels and the row of each name from
 * drawnClusterLines, and labelWidth is only set after the labels. RemapClusterSteps renumbers
 * merge lines after a cut. ClusterColor, DendrogramRowAt and IndexOfExactString are small helpers
 * used outside the layout as well.
 */
#include "maps/DendrogramLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/NumberFormat.h"
#include "maps/ClusterLines.h"
#include "maps/FontString.h"

namespace lexi {

namespace dendrogramlayout_impl {

// A tree whose link rows would pass this many pixels is drawn in a smaller
// font.
constexpr long long kMaxLinkPixels = 64000;
// The colour of the dotted links above the cut, drawn only when the tree is not reduced.
constexpr Rgb kLinkSilver{192, 192, 192};

// The checked input: the cluster file, the steps, and the leaf positions
// of the full tree (first occurrence of a name).
struct CheckedInput {
  ClusterFileContent file;
  std::vector<ClusterStep> steps;
};

// Stops at the first fault and leaves its message in `error`. The cluster list must have one entry
// per leaf, and every list name and every step name must be a leaf. Only membership is checked, so
// duplicate names pass.
std::optional<CheckedInput> CheckInput(const std::vector<std::string>& clusterFileLines,
                                       const std::vector<std::string>& stepLines,
                                       const std::vector<ClusterListEntry>& clusterList, std::string& error) {
  auto file = ReadClusterFileLines(clusterFileLines, error);
  if (!file) return std::nullopt;
  // A set, so leaves that share a label collapse into one entry here.
  std::unordered_set<std::string> leaves(file->leafNames.begin(), file->leafNames.end());
  if (clusterList.size() != file->leafNames.size()) {
    error = "the cluster list holds " + std::to_string(clusterList.size()) + " names for the " +
            std::to_string(file->count) + " items of the cluster file";
    return std::nullopt;
  }
  for (size_t i = 0; i < clusterList.size(); ++i) {
    if (!leaves.count(clusterList[i].name)) {
      error = "cluster list item " + std::to_string(i + 1) + ": \"" + clusterList[i].name +
              "\" is not a leaf of the cluster file";
      return std::nullopt;
    }
  }
  // Step lines are numbered from 1 in the error messages.
  CheckedInput in{std::move(*file), {}};
  in.steps.reserve(stepLines.size());
  for (size_t i = 0; i < stepLines.size(); ++i) {
    auto step = ReadClusterStepLine(stepLines[i], i + 1, error);
    if (!step) return std::nullopt;
    // Both names of a step are checked, a before b.
    for (const std::string* name : {&step->a, &step->b}) {
      if (!leaves.count(*name)) {
        error = "step line " + std::to_string(i + 1) + ": \"" + *name + "\" is not a leaf of the cluster file";
        return std::nullopt;
      }
    }
    in.steps.push_back(std::move(*step));
  }
  return in;
}

// Cuts the tree: drops the merges above the cut from the steps, and from
// the drawn lines the items that no step below the cut names (they stay
// single) with every merge line above the cut; the merge lines kept are
// renumbered to the reduced list. Returns the number of items removed.
std::optional<int> ReduceTree(const CheckedInput& in, int k, std::vector<ClusterStep>& steps,
                              std::vector<ClusterListEntry>& clusters, std::vector<std::string>& drawn,
                              const std::vector<int>& leafItems, std::vector<int>& drawnItems,
                              std::string& error) {
  // The last k - 1 steps are the merges above the cut: 10 steps and k = 3 drop 2 and keep 8. The
  // min stops the resize from going below zero when k - 1 exceeds the step count.
  const size_t drop = std::min(steps.size(), static_cast<size_t>(k - 1));
  steps.resize(steps.size() - drop);
  std::unordered_set<std::string> named;
  for (const ClusterStep& s : steps) {
    named.insert(s.a);
    named.insert(s.b);
  }
  const size_t n = in.file.leafNames.size();
  // With the leaves' items, an item stays when its cluster holds another
  // item (the same as being named by a step below the cut, without
  // mistaking two items of one label for each other).
  const bool byItem = leafItems.size() == n;
  // The number of items for each cluster number; an item alone in its cluster was never merged
  // below the cut.
  std::map<double, int> clusterSize;
  if (byItem)
    for (const ClusterListEntry& c : clusters) ++clusterSize[c.cluster];
  std::vector<char> keepItem(clusters.size(), 0);
  for (size_t i = 0; i < clusters.size(); ++i)
    keepItem[i] = byItem ? clusterSize[clusters[i].cluster] > 1 : named.count(clusters[i].name) > 0;
  // kept[i] is the 1-based position of item i + 1 in the reduced list, or 0 when removed. Its size
  // n equals clusters.size(), which CheckInput enforces.
  std::vector<int> kept(n, 0);
  std::vector<ClusterListEntry> reduced;
  std::unordered_set<std::string> removedNames;
  for (size_t i = 0; i < clusters.size(); ++i) {
    if (keepItem[i]) {
      reduced.push_back(clusters[i]);
      // Keeping items 1 and 3 of three gives kept = {1, 0, 2}.
      kept[i] = static_cast<int>(reduced.size());
    } else {
      removedNames.insert(clusters[i].name);
    }
  }
  const int removed = static_cast<int>(clusters.size() - reduced.size());
  clusters = std::move(reduced);
  // The merges below the cut are the first n - k; those above it join
  // clusters, and one of them may name an item that was removed.
  const size_t mergesKept = n > static_cast<size_t>(k) ? n - static_cast<size_t>(k) : 0;
  // The rebuilt lines keep the file's layout: the count of items first, then the leaf names in
  // rows 1..n, then the merge lines.
  std::vector<std::string> lines{std::to_string(clusters.size())};
  drawnItems.clear();
  for (size_t i = 1; i <= n; ++i) {
    if (byItem) {
      const int item = leafItems[i - 1];
      // Rows whose item is out of range or was removed are skipped. drawnItems lists the items of
      // the rows that stay, in row order.
      if (item < 1 || static_cast<size_t>(item) > keepItem.size() || !keepItem[static_cast<size_t>(item) - 1]) continue;
      drawnItems.push_back(item);
      lines.push_back(drawn[i]);
    } else if (!removedNames.count(drawn[i])) {
      lines.push_back(drawn[i]);
    }
  }
  const size_t firstMerge = lines.size();
  // Copies the first min(n - k, n - 1) merge lines, which follow the n leaf rows in drawn.
  lines.insert(lines.end(), drawn.begin() + static_cast<std::ptrdiff_t>(n + 1),
               drawn.begin() + static_cast<std::ptrdiff_t>(n + 1 + std::min(mergesKept, n - 1)));
  // Fails when a kept merge names a removed item; drawn is then left as it was.
  if (!RemapClusterSteps(lines, firstMerge, kept, error)) return std::nullopt;
  drawn = std::move(lines);
  return removed;
}

// lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Rounded(double v) { return static_cast<int>(std::lround(v)); }

int TextWidth(const TextMeasurer& m, const FontSpec& f, const std::string& s) { return Rounded(m.Width(f, s)); }
int TextHeight(const TextMeasurer& m, const FontSpec& f) { return Rounded(m.LineHeight(f)); }

// The row height of a font: 1.2 x the height of "Hg", at least one pixel.
int RowHeight(const TextMeasurer& m, int points) {
  return std::max(1, Rounded(1.2 * m.LineHeight(FontSpec::Arial(points, false))));
}

DendrogramText TextAt(const TextMeasurer& m, const FontSpec& f, std::string text, int left, int top) {
  DendrogramText t;
  t.width = TextWidth(m, f, text);
  t.height = TextHeight(m, f);
  t.text = std::move(text);
  t.left = left;
  t.top = top;
  t.bold = f.bold;
  return t;
}

// Wrapping the name in ";" makes "cat" match ";cat;" but not ";cats;". The first word is found
// only because the list opens with ";".
bool Searched(const std::string& searchWords, const std::string& name) {
  return searchWords.find(";" + name + ";") != std::string::npos;
}

// Labels coloured by a running counter along the leaves: it grows whenever
// a leaf's cluster number differs from the previous numbered leaf's, so
// neighbouring clusters differ in colour whatever their numbers.
void PlaceLabels(DendrogramLayout& out, const std::vector<ClusterListEntry>& clusters, int leafCount,
                 int labelRight, const DendrogramOptions& options, const TextMeasurer& m) {
  // emplace keeps the first cluster number seen for a name that occurs twice.
  std::unordered_map<std::string, double> clusterOf;
  for (const ClusterListEntry& c : clusters) clusterOf.emplace(c.name, c.cluster);
  const FontSpec normal = FontSpec::Arial(out.fontSize, false), bold = FontSpec::Arial(out.fontSize, true);
  int counter = 1;
  std::optional<double> previous;
  out.labels.reserve(static_cast<size_t>(leafCount));
  for (int i = 1; i <= leafCount; ++i) {
    const std::string& name = out.drawnClusterLines[static_cast<size_t>(i)];
    if (auto c = clusterOf.find(name); c != clusterOf.end()) {
      // Cluster numbers 3, 3, 1, 3 along the leaves give counters 1, 1, 2, 3. A leaf whose name is
      // missing from the list keeps the current counter and does not move `previous`.
      if (previous && *previous != c->second) ++counter;
      previous = c->second;
    }
    DendrogramLabel label;
    label.bold = Searched(options.searchWords, name);
    // Searched names are shown in bold black instead of their cluster colour.
    label.color = label.bold ? Rgb{0, 0, 0} : ClusterColor(counter);
    const FontSpec& font = label.bold ? bold : normal;
    label.width = TextWidth(m, font, name);
    label.height = TextHeight(m, font);
    label.left = labelRight - label.width;
    // Row i sits at y = i x h, and the label is centred on it; with h = 14, row 3 is at y = 42.
    label.top = i * out.lineHeight - label.height / 2;
    label.text = name;
    out.labels.push_back(std::move(label));
  }
}

// The similarity range mapped across the link area. bottom is a small negative margin, so a value
// of 0 falls just short of the right end.
struct Scale {
  double top = 1.0, bottom = -1.0 / 50;
};

// One bracket a step; the leaves of each merged range take the link's end
// so that later brackets start from it.
bool PlaceLinks(DendrogramLayout& out, const std::vector<ClusterStep>& steps, size_t stepsPassedIn,
                const DendrogramOptions& options, const Scale& scale, int available, std::string& error) {
  const int leafCount = static_cast<int>(out.labels.size());
  std::unordered_map<std::string, int> position;  // the leaf index, 1-based
  // Walks the rows from the bottom up, so a label that occurs twice maps to its lowest row index.
  for (int i = leafCount; i >= 1; --i) position[out.drawnClusterLines[static_cast<size_t>(i)]] = i;
  // Every leaf starts at the label column. leafX and leafY then follow each cluster's latest link
  // end.
  std::vector<int> leafX(static_cast<size_t>(leafCount) + 1, out.labelWidth), leafY(leafX.size());
  for (int i = 1; i <= leafCount; ++i) leafY[static_cast<size_t>(i)] = i * out.lineHeight;
  const long long k = options.clusterCount;
  const long long drawnSteps = static_cast<long long>(steps.size());
  // Only steps up to this one, the last merge below the cut, can get the thick pen.
  const long long lastBelowCut = static_cast<long long>(stepsPassedIn) - k + 1;
  bool silver = false;
  out.links.reserve(steps.size());
  for (long long i = 1; i <= drawnSteps; ++i) {
    const ClusterStep& s = steps[static_cast<size_t>(i - 1)];
    // Without a reduction, the last k - 1 steps lie above the cut: with 9 steps and k = 3, steps 8
    // and 9 are silver. Once set, silver stays on for the rest of the loop.
    if (!options.reduce && i > drawnSteps - k + 1) silver = true;
    const auto pa = position.find(s.a), pb = position.find(s.b);
    if (pa == position.end() || pb == position.end()) {
      error = "step line " + std::to_string(i) + ": a name is not among the drawn leaves";
      return false;
    }
    const size_t a = static_cast<size_t>(pa->second), b = static_cast<size_t>(pb->second);
    const size_t lo = std::min(a, b), hi = std::max(a, b);
    const int ya = leafY[a], yb = leafY[b];
    // ya = 20 and yb = 40 give 30. Every row from lo to hi takes it, so the next bracket for this
    // cluster starts at its midpoint.
    const int middle = Rounded((ya + yb) / 2.0);
    for (size_t p = lo; p <= hi; ++p) leafY[p] = middle;
    int x;
    if (options.bySimilarity) {
      // With top = 1, bottom = -0.02: a value of 1 lands at labelWidth + 5, and a value of 0 lands
      // at about 0.98 x available + labelWidth + 5.
      x = Rounded(available * (1 - (s.value - scale.bottom) / (scale.top - scale.bottom)) + out.labelWidth + 5);
    } else {
      // Step i lies at i / stepsPassedIn of the width: with 9 steps and 300 px, step 3 is at 100 +
      // labelWidth. The full step count is used even after a cut, so a reduced tree fills only the
      // left part.
      x = Rounded(static_cast<double>(i) * available / static_cast<double>(stepsPassedIn)) + out.labelWidth;
    }
    DendrogramLink link;
    link.points = {DendrogramPoint{leafX[a], ya}, DendrogramPoint{x, ya}, DendrogramPoint{x, yb},
                   DendrogramPoint{leafX[b], yb}};
    link.color = silver ? kLinkSilver : Rgb{0, 0, 0};
    link.dotted = silver;
    // The pen is thick only when both merged names are searched and the step lies below the cut.
    link.penWidth = (Searched(options.searchWords, s.a) && Searched(options.searchWords, s.b) && i <= lastBelowCut) ? 2 : 1;
    out.links.push_back(link);
    // The x of the rows is updated after the link is built, so this link starts from the previous
    // ends.
    for (size_t p = lo; p <= hi; ++p) leafX[p] = x;
  }
  return true;
}

DendrogramAxis PlaceAxis(const TextMeasurer& m, const FontSpec& font, int leafCount, int h, int labelWidth,
                         int available, double top, char decimalSeparator) {
  // Six ticks split the axis into fifths and count down from top to 0: top = 1 gives 1.0, 0.8,
  // 0.6, 0.4, 0.2, 0.0 from left to right.
  DendrogramAxis axis;
  axis.y = (leafCount + 1) * h;
  axis.left = labelWidth;
  axis.right = labelWidth + available;
  axis.tickLength = h / 2;
  for (int i = 0; i <= 5; ++i) {
    // The last tick is the scale's zero, never a rounding "-0.0".
    const double value = i == 5 ? 0.0 : top - top / 5 * i;
    std::string text = FormatFixed(value, 1);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    const int x = Rounded(available / 5.0 * i) + labelWidth;
    axis.tickX[static_cast<size_t>(i)] = x;
    // Each tick label sits half a row below the axis, centred on its tick.
    DendrogramText label = TextAt(m, font, std::move(text), 0, axis.y + h / 2);
    label.left = x - label.width / 2;
    axis.tickLabels[static_cast<size_t>(i)] = std::move(label);
  }
  return axis;
}

}  // namespace dendrogramlayout_impl

// The colour comes from a fixed table of 20 entries indexed by the truncated number mod 20.
Rgb ClusterColor(double clusterNumber) {
  static constexpr std::array<Rgb, 20> kColors = {{
      {0, 183, 183},  {255, 0, 0},    {0, 0, 255},    {0, 128, 0},     {255, 0, 255},
      {0, 255, 0},    {128, 0, 0},    {0, 0, 0},      {128, 0, 128},   {0, 0, 128},
      {128, 128, 0},  {0, 128, 128},  {128, 128, 128}, {0, 255, 255},  {245, 105, 75},
      {189, 2, 72},   {159, 88, 180}, {255, 179, 102}, {255, 128, 255}, {0, 0, 0},
  }};
  const double whole = std::trunc(clusterNumber);
  // NaN fails whole > 0, and infinities fail isfinite; both take entry 0.
  if (!(whole > 0) || !std::isfinite(whole)) return kColors[0];  // negative, zero or not a number
  // 23.7 truncates to 23 and picks entry 3. Exactly 20 picks entry 0, the same as the fallback.
  return kColors[static_cast<size_t>(std::fmod(whole, 20.0))];
}

int DendrogramRowAt(int pictureY, int lineHeight) {
  // y = 47 and h = 20 give 2.35, which rounds to row 2. The max keeps a zero line height from
  // dividing by zero.
  return static_cast<int>(std::lround(static_cast<double>(pictureY) / std::max(1, lineHeight)));
}

// Returns the first match when s occurs more than once.
int IndexOfExactString(const std::vector<std::string>& list, const std::string& s) {
  const auto it = std::find(list.begin(), list.end(), s);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool RemapClusterSteps(std::vector<std::string>& clusterFileLines, size_t firstMergeLine,
                       const std::vector<int>& kept, std::string& error) {
  // Every line from firstMergeLine to the end is treated as a merge.
  for (size_t i = firstMergeLine; i < clusterFileLines.size(); ++i) {
    std::string& line = clusterFileLines[i];
    // The lines were checked once, but a caller may pass its own: read
    // them again without trusting their blanks.
    std::istringstream numbers(line);
    int a = 0, b = 0;
    char extra = 0;
    // Fails on anything but two integers, including a trailing non-blank character such as "1 2
    // x".
    if (!(numbers >> a >> b) || (numbers >> extra)) {
      error = "cluster file merge \"" + line + "\" is not two item numbers";
      return false;
    }
    // Maps an item number to its new position, or 0 when the item is out of range or was removed.
    const auto at = [&](int item) { return item >= 1 && static_cast<size_t>(item) <= kept.size() ? kept[static_cast<size_t>(item - 1)] : 0; };
    if (at(a) == 0 || at(b) == 0) {
      error = "cluster file merge \"" + line + "\" names an item that the cut left single";
      return false;
    }
    // "1 3" with kept = {1, 0, 2} becomes "1 2".
    line = std::to_string(at(a)) + " " + std::to_string(at(b));
  }
  return true;
}

std::optional<DendrogramLayout> LayoutDendrogram(const std::vector<std::string>& clusterFileLines,
                                                 const std::vector<std::string>& stepLines,
                                                 const std::vector<ClusterListEntry>& clusterList,
                                                 const DendrogramOptions& options, const TextMeasurer& measurer,
                                                 std::string& error) {
  using namespace dendrogramlayout_impl;
  auto in = CheckInput(clusterFileLines, stepLines, clusterList, error);
  if (!in) return std::nullopt;
  DendrogramLayout out;
  // The copy is drawn as is unless the tree is reduced, in which case ReduceTree rewrites it.
  out.drawnClusterLines = clusterFileLines;
  // Items are taken only when there is exactly one per leaf; otherwise rows are matched by name.
  if (options.leafItems.size() == in->file.leafNames.size()) out.drawnItems = options.leafItems;
  std::vector<ClusterStep> steps = in->steps;
  std::vector<ClusterListEntry> clusters = clusterList;
  const int k = options.clusterCount;
  // A cut into one cluster, or fewer, leaves nothing to remove, so no reduction is done.
  if (options.reduce && k > 1) {
    auto removed = ReduceTree(*in, k, steps, clusters, out.drawnClusterLines, options.leafItems, out.drawnItems, error);
    if (!removed) return std::nullopt;
    out.removedItems = *removed;
  }
  const int leafCount = static_cast<int>(clusters.size());
  const long long stepCount = static_cast<long long>(steps.size());

  // Tall trees get a smaller font, one point at a time, down to 1 point.
  out.fontSize = std::max(1, options.fontSize);
  out.lineHeight = RowHeight(measurer, out.fontSize);
  // With 5,000 steps and h = 14, the product is 70,000 px, so the font drops a point at a time
  // until it is under 64,000 or reaches 1 point.
  if (stepCount * out.lineHeight > kMaxLinkPixels) {
    while (stepCount * out.lineHeight >= kMaxLinkPixels && out.fontSize > 1) {
      out.lineHeight = RowHeight(measurer, --out.fontSize);
    }
  }
  const int h = out.lineHeight;
  const bool withNote = options.reduce && out.removedItems > 0;
  out.width = options.controlWidth;
  out.height = options.controlHeight;
  // The picture grows beyond the control only when steps plus five rows overflow its height.
  if ((stepCount + 5) * h > options.controlHeight) {
    // The note sits at row |C| + 4 by similarity: one more row shows it.
    out.height = (leafCount + 4 + (withNote && options.bySimilarity ? 1 : 0)) * h;
  }

  const FontSpec normal = FontSpec::Arial(out.fontSize, false), bold = FontSpec::Arial(out.fontSize, true);
  int labelRight = 0;
  // The column fits the widest bold name among all leaves, removed ones included, plus 5 px; the
  // links start 5 px after that.
  for (const std::string& name : in->file.leafNames) labelRight = std::max(labelRight, TextWidth(measurer, bold, name));
  labelRight += 5;
  PlaceLabels(out, clusters, leafCount, labelRight, options, measurer);
  out.labelWidth = labelRight + 5;
  // 25 px are kept free on the right.
  const int available = options.controlWidth - out.labelWidth - 25;

  Scale scale;
  // The first step sets the top of the scale, but the top is never less than 1.
  if (!steps.empty()) scale.top = std::max(steps.front().value, 1.0);
  scale.bottom = -scale.top / 50;
  if (!PlaceLinks(out, steps, in->steps.size(), options, scale, available, error)) return std::nullopt;

  if (!options.title.empty()) {
    // By similarity the title sits below the axis rows; otherwise it sits one row under the last
    // leaf.
    DendrogramText title = TextAt(measurer, bold, options.title, 0, (leafCount + (options.bySimilarity ? 3 : 1)) * h);
    title.left = (available - title.width) / 2 + out.labelWidth;
    out.title = std::move(title);
  }
  if (options.bySimilarity) {
    out.axis = PlaceAxis(measurer, normal, leafCount, h, out.labelWidth, available, scale.top, options.decimalSeparator);
  }
  if (withNote) {
    // The note lies one row below the title in either mode.
    out.note = TextAt(measurer, bold, std::to_string(out.removedItems) + " SINGLE WORD CLUSTERS REMOVED", 10,
                      h * (leafCount + (options.bySimilarity ? 4 : 2)));
  }
  return out;
}

}  // namespace lexi
