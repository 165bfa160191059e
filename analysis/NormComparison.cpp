#include "analysis/NormComparison.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "engine/CompiledDictionary.h"
#include "engine/DictionaryMatch.h"
#include "engine/NumberFormat.h"
#include "engine/Probability.h"
#include "engine/RunState.h"
#include "engine/Tokenizer.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace norm_comparison_impl {

// The fields of a settings line; missing ones read as empty.
std::vector<std::string> SettingFields(std::string_view line) {
  // Splits at every TAB, so two TABs in a row give an empty field and a line without a TAB is one
  // field.
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Padding to nine fields lets callers index fields 0 to 8 without checks; a longer line keeps
  // all its fields.
  if (fields.size() < 9) fields.resize(9);
  return fields;
}

// Both sides are upper-cased with the cp1252 rules before the byte comparison.
bool EqualIgnoringCase(std::string_view a, std::string_view b) { return cp1252::ToUpper(a) == cp1252::ToUpper(b); }

std::string OrNone(const std::string& field) { return field.empty() ? "<NONE>" : field; }

// The integer of a value field: an optional sign and decimal digits, all of
// it, within 64 bits.
std::optional<int64_t> ParseInteger(std::string_view text) {
  // from_chars takes a leading '-' but not '+', so the '+' is dropped here; a lone "+" then leaves
  // nothing and fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing text such as "12a", and values beyond 64 bits (result_out_of_range), give no number.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The positions in the sorted order of the lines whose names begin with
// the literal part of a pattern (the text before its first wildcard).
std::pair<size_t, size_t> PrefixRange(const ComparisonFile& file, std::string_view pattern) {
  // For "ABC*" the prefix is "ABC"; a pattern that begins with a wildcard has an empty prefix, and
  // the range then covers every line.
  const std::string_view prefix = pattern.substr(0, pattern.find_first_of("*?"));
  const std::vector<uint32_t>& order = file.SortedOrder();
  auto byName = [&file](uint32_t l, std::string_view p) { return std::string_view(file.Lines[l].Name) < p; };
  // In byte order, all names that start with the prefix sit together from the first name not below
  // it, so a forward scan from lower_bound finds the whole range.
  const auto first = std::lower_bound(order.begin(), order.end(), prefix, byName);
  auto last = first;
  while (last != order.end() && std::string_view(file.Lines[*last].Name).starts_with(prefix)) ++last;
  return {static_cast<size_t>(first - order.begin()), static_cast<size_t>(last - order.begin())};
}

// Per category of the dictionary: the sum of the values of the file's lines
// that its entries name (a pattern entry names every line it matches).
// A line that is not a number adds nothing.
std::unordered_map<std::string, double> CategorySums(const ComparisonFile& file,
                                                     const CompiledDictionary& dictionary) {
  std::unordered_map<std::string, double> sums;
  const FastStringList& entries = dictionary.InclusionList;
  for (int i = 0; i < entries.Count(); ++i) {
    const auto& type = entries.TypeS(i);
    // Entries without a category contribute to no sum.
    if (!type) continue;
    const std::string& entry = entries.Strings(i);
    double value = 0;
    if (HasWildcard(entry)) {
      const auto [first, last] = PrefixRange(file, entry);
      for (size_t l = first; l < last; ++l) {
        const ComparisonFile::Line& line = file.Lines[file.SortedOrder()[l]];
        // Only lines inside the prefix range are tried against the full pattern, and lines that
        // are not numbers are skipped.
        if (line.IsNumber && WildcardMatch(entry, line.Name)) value += static_cast<double>(line.Value);
      }
    } else if (const ComparisonFile::Line* line = file.Find(entry); line && line->IsNumber) {
      value = static_cast<double>(line->Value);
    }
    // Entries of one category add up, and a category whose entries match nothing still gets a sum
    // of 0.
    sums[type->Text] += value;
  }
  return sums;
}

// The name of a data row of the table, or nothing for the empty row.
const std::string* RowName(const RunState& state, int row) {
  const int w = state.WordGrid.WordIndex(row);
  // The empty row, or an index beyond the word list, has no name.
  if (w == FrequencyTable::kEmptyRow || w >= state.WordFreqList.Count()) return nullptr;
  return &state.WordFreqList.Strings(w);
}

}  // namespace norm_comparison_impl

// ---- Writing ----

int64_t PerTenMillion(double frequency, double totalWordsRead) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int64_t>(std::nearbyint(frequency / totalWordsRead * kNormScale));
}

std::vector<std::string> NormFileLines(const RunState& state, const std::string& settingsLine, bool sortByName) {
  // The negated test also turns away a NaN total.
  if (!(state.TotalWordsRead > 0))
    throw NormError(kNothingCounted);
  const FastStringList& keywords = state.KeywordFreqList;
  std::vector<int> order(static_cast<size_t>(keywords.Count()));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (sortByName) {
    std::vector<std::string> keys(order.size());
    // The upper-cased keys are made once, not in every comparison.
    for (size_t i = 0; i < order.size(); ++i) keys[i] = cp1252::ToUpper(keywords.Strings(static_cast<int>(i)));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const std::string& ka = keys[static_cast<size_t>(a)];
      const std::string& kb = keys[static_cast<size_t>(b)];
      // Names equal apart from letter case fall back to byte order, so "ABC" comes before "abc"
      // whatever their order in the list.
      if (ka != kb) return ka < kb;
      return keywords.Strings(a) < keywords.Strings(b);
    });
  }
  std::vector<std::string> lines;
  lines.reserve(order.size() + 1);
  lines.push_back(settingsLine);
  for (int i : order)
    lines.push_back(keywords.Strings(i) + '\t' +
                    std::to_string(PerTenMillion(keywords.GetValue(i, 1), state.TotalWordsRead)));
  return lines;
}

void SaveNormFile(const std::filesystem::path& path, const RunState& state, const std::string& settingsLine,
                  bool sortByName) {
  // The lines are built before the file is opened, so a NormError from an empty count leaves the
  // file untouched.
  const std::vector<std::string> lines = NormFileLines(state, settingsLine, sortByName);
  AtomicFileWriter out(path);
  for (const std::string& line : lines) {
    out.Write(line);
    // Every line, the last included, ends with CR LF.
    out.Write("\r\n");
  }
  // The writes take effect only at Commit, after all lines have gone through.
  out.Commit();
}

// ---- Reading ----

const ComparisonFile::Line* ComparisonFile::Find(std::string_view name) const {
  const auto it = Index.find(name);
  // The pointer points into Lines and stays valid only while Lines is not changed.
  return it == Index.end() ? nullptr : &Lines[it->second];
}

const std::vector<uint32_t>& ComparisonFile::SortedOrder() const {
  // Made on the first call and kept; lines added afterwards would not appear in it.
  if (!sortedMade_) {
    sorted_.resize(Lines.size());
    for (size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<uint32_t>(i);
    // stable_sort keeps lines of equal names in file order.
    std::stable_sort(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) { return Lines[a].Name < Lines[b].Name; });
    sortedMade_ = true;
  }
  return sorted_;
}

ComparisonFile ParseComparisonFile(std::string_view text, int64_t notANumber) {
  using norm_comparison_impl::ParseInteger;
  ComparisonFile file;
  bool first = true;
  size_t pos = 0;
  // A last line without a line end is still read, and a final line break adds no empty line; empty
  // text gives an empty settings line and no lines.
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    // CR LF, CR or LF ends a line.
    pos = end;
    // For "a\r\nb", pos stops at '\r', sees the '\n' after it and moves 2 to 'b'; a lone CR or LF
    // moves 1.
    if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    if (first) {
      file.SettingsLine = std::string(line);
      first = false;
      continue;
    }
    const size_t tab = line.find('\t');
    // Without a TAB, substr(0, npos) makes the whole line the name.
    const std::string_view name = line.substr(0, tab);
    // Blank lines and lines that begin with a TAB are dropped.
    if (name.empty()) continue;
    ComparisonFile::Line l;
    l.Name = std::string(name);
    const std::optional<int64_t> v =
        tab == std::string_view::npos ? std::nullopt : ParseInteger(line.substr(tab + 1));
    l.IsNumber = v.has_value();
    l.Value = v.value_or(notANumber);
    file.Lines.push_back(std::move(l));
  }
  // The index is filled only after Lines stops growing, because a reallocation would leave its
  // string_view keys dangling.
  file.Index.reserve(file.Lines.size());
  // emplace ignores later duplicates, so the index keeps the first line of each name.
  for (size_t i = 0; i < file.Lines.size(); ++i) file.Index.emplace(file.Lines[i].Name, i);
  return file;
}

const ComparisonFile& ComparisonFileCache::Load(const std::filesystem::path& path, int64_t notANumber) {
  const std::optional<FileStamp> stamp = StampOf(path);
  // Reuse needs a stamp; a file whose stamp cannot be taken is read again on every call.
  if (file_ && stamp && path == path_ && notANumber == notANumber_ && stamp == stamp_) return *file_;
  std::error_code ec;
  // When file_size fails, the size test is skipped and the read that follows reports the error.
  if (const uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxComparisonFileBytes)
    throw FileError("The file " + path.string() + " is larger than " + std::to_string(kMaxComparisonFileBytes >> 20) +
                    " MB and is not read: it is no norm or word-frequency file of this program.");
  const std::string bytes = ReadFileBytes(path);
  // The file is parsed into a new object before any member changes, so a failed read keeps the
  // earlier file and its key.
  auto parsed = std::make_unique<ComparisonFile>(ParseComparisonFile(bytes, notANumber));
  file_ = std::move(parsed);
  path_ = path;
  notANumber_ = notANumber;
  stamp_ = stamp;
  return *file_;
}

void ComparisonFileCache::Clear() {
  // notANumber_ is left as it is; an empty file_ alone forces the next Load to read.
  file_.reset();
  stamp_.reset();
  path_.clear();
}

// ---- Settings ----

SettingsDifference CompareSettingLines(std::string_view stored, std::string_view current) {
  using namespace norm_comparison_impl;
  // Fields are 0-based here, while the lists below name them 1-based.
  const std::vector<std::string> s = SettingFields(stored);
  const std::vector<std::string> c = SettingFields(current);
  SettingsDifference d;
  // Fields 4, 3 and 2: preprocessing, lemmatization, exclusion.
  static constexpr std::pair<int, const char*> kNamed[] = {
      {4, "Preprocessing setting used for those norms: "},
      {3, "Lemmatization setting used for those norms: "},
      {2, "Exclusion setting used for those norms: "}};
  for (const auto& [field, text] : kNamed) {
    const size_t i = static_cast<size_t>(field - 1);
    // Field 4 is index 3, 3 is index 2, and 2 is index 1; each is compared ignoring case and
    // reported with its stored value or <NONE>.
    if (!EqualIgnoringCase(s[i], c[i])) d.Lines.push_back(text + OrNone(s[i]));
  }
  // The dictionary field is compared byte for byte, letter case included.
  if (s[0] != c[0]) d.Lines.push_back("Dictionary used for those norms: " + OrNone(s[0]) + " " + c[0]);
  // A different level clears SameLevel, and ApplyNormFile then matches no row by name.
  if (s[4] != c[4]) {
    d.Lines.push_back("   Level of analysis different (Level=" + s[4] + ")");
    d.SameLevel = false;
  }
  std::string storedFlags = s[5], currentFlags = c[5];
  if (storedFlags.size() < 20) storedFlags.resize(20, ' ');
  // Padding with spaces makes positions 1 to 12 readable in short flag strings; a missing flag
  // reads as ' ' and is shown as False.
  if (currentFlags.size() < 20) currentFlags.resize(20, ' ');
  static constexpr std::pair<int, const char*> kFlags[] = {{1, "Category only setting used: "},
                                                           {2, "Use full path name: "},
                                                           {6, "Exclude words equal to category name : "},
                                                           {11, "Accept numeric characters : "},
                                                           {12, "Case sensitive : "}};
  for (const auto& [letter, text] : kFlags) {
    // letter is a 1-based position in the flag string.
    const char stored = storedFlags[static_cast<size_t>(letter - 1)];
    if (stored != currentFlags[static_cast<size_t>(letter - 1)])
      d.Lines.push_back(std::string(text) + (stored == 'T' ? "True" : "False"));
  }
  return d;
}

bool CompareDictionarySettings(std::string_view stored, std::string_view current, bool showWarning, UiServices& ui) {
  const SettingsDifference d = CompareSettingLines(stored, current);
  if (!d.Lines.empty() && showWarning) {
    std::string text = "*** WARNING - DICTIONARY SETTINGS DIFFERS ***\r\n";
    for (const std::string& line : d.Lines) text += "\r\n" + line;
    ui.ShowInformation(text);
  }
  // The level result is returned whether or not the warning is shown.
  return d.SameLevel;
}

// ---- Z and P ----

NormCells ComputeNormCells(double f, double p, double N, bool zeroSmallDeviation) {
  NormCells cells;
  // Example: p = 0.001 and N = 50,000 give e = 50; with f = 60, diff = 10, Deviation = 20%,
  // variance = 49.95 and Z = 9.5 / 7.0675 ≈ 1.34.
  const double e = p * N;
  // No expected frequency (a share of 0, or below 0 from a value that is
  // not a number): nothing to compare with.
  if (!(e > 0) || !std::isfinite(e)) return cells;
  cells.Expected = e;
  const double diff = f - e;
  // With zeroSmallDeviation, a difference of at most 0.1 words shows 0 rather than a small
  // percentage.
  cells.Deviation = zeroSmallDeviation && std::fabs(diff) <= 0.1 ? 0.0 : diff / e * 100.0;
  // Within the continuity correction the observed frequency does not differ
  // from the expected one: Z is 0 (the corrected difference would change
  // its sign).
  if (std::fabs(diff) <= 0.5) {
    cells.Z = 0.0;
  } else {
    const double variance = N * p * (1 - p);
    // When p is 1 the variance is 0: Expected and Deviation are kept, while Z and P stay blank.
    if (!(variance > 0) || !std::isfinite(variance)) return cells;
    const double z = (diff > 0 ? diff - 0.5 : diff + 0.5) / std::sqrt(variance);
    if (!std::isfinite(z)) return cells;
    cells.Z = z;
  }
  // Beyond 100 standard deviations, P is set to 0 without calling the tail function.
  cells.P = std::fabs(*cells.Z) > 100 ? 0.0 : 2 * NormalTailProb(std::fabs(*cells.Z));
  return cells;
}

std::vector<std::string> FormatNormCells(const NormCells& cells) {
  std::vector<std::string> out(4);
  // Format is static, so the flag given to this object plays no part.
  const NormColumns columns(false);
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = columns.Format(cells, i);
  return out;
}

std::string_view NormColumns::Header(int i) const {
  static constexpr std::string_view kHeaders[] = {"Expected", "Deviation", "Z", "P (2-tails)"};
  // An index outside 0 to 3 gives an empty header.
  return i >= 0 && i < 4 ? kHeaders[i] : std::string_view();
}

std::string NormColumns::Cell(const RunState& state, double share, double frequency, int i) const {
  // The cell is recomputed from the row's share and frequency and the current TotalWordsRead on
  // each call.
  return Format(ComputeNormCells(frequency, share, state.TotalWordsRead, zeroSmallDeviation_), i);
}

std::string NormColumns::Format(const NormCells& cells, int i) {
  switch (i) {
    // A blank optional gives an empty text in each case.
    case 0: return cells.Expected ? FormatFixed(*cells.Expected, 1) : std::string();
    case 1: return cells.Deviation ? FormatFixed(*cells.Deviation, 1) + "%" : std::string();
    case 2: return cells.Z ? FormatFixed(*cells.Z, 2) : std::string();
    case 3: return cells.P ? FormatFixed(*cells.P, 3) : std::string();
    default: return {};
  }
}

// ---- Applying ----

bool ApplyNormFile(RunState& state, const ComparisonFile& file, bool sameLevel, const CompiledDictionary& dictionary) {
  using namespace norm_comparison_impl;
  FrequencyTable& grid = state.WordGrid;
  // Outside the included-words view, the columns are taken away and nothing is applied.
  if (state.Show != ShowMode::Included) {
    grid.SetAddedColumns(nullptr);
    return false;
  }
  // Norm files show small deviations as 0.
  grid.SetAddedColumns(std::make_shared<NormColumns>(true));
  // Built at most once, and only if some row has no line of its own name.
  std::optional<std::unordered_map<std::string, double>> sums;  // built when first needed
  for (int r = 0; r < grid.RowCount(); ++r) {
    const std::string* w = RowName(state, r);
    if (!w) continue;
    // With a different level, no row is looked up by name, so every row falls through to the
    // category sums.
    const ComparisonFile::Line* line = sameLevel ? file.Find(*w) : nullptr;
    if (line) {
      grid.SetRowShare(r, static_cast<double>(line->Value) / kNormScale);
      continue;
    }
    if (!sums) sums = CategorySums(file, dictionary);
    const auto it = sums->find(*w);
    // Only a positive category sum sets a share; SetRowShare is not called for other rows.
    if (it != sums->end() && it->second > 0) grid.SetRowShare(r, it->second / kNormScale);
  }
  return true;
}

void ApplyFrequencyFile(RunState& state, const ComparisonFile& file, CompiledDictionary& dictionary,
                        const AnalysisOptions& options, TLemmatizer* lemmatizer) {
  using namespace norm_comparison_impl;
  FrequencyTable& grid = state.WordGrid;
  UiServices& ui = *state.Ui;

  // The rows by name, and which of them are plain words (no entry has
  // them as its category).
  std::unordered_set<std::string> categories;
  for (int i = 0; i < dictionary.InclusionList.Count(); ++i)
    if (const auto& type = dictionary.InclusionList.TypeS(i)) categories.insert(type->Text);
  std::unordered_map<std::string, int> rowOf;
  rowOf.reserve(static_cast<size_t>(grid.RowCount()));
  for (int r = 0; r < grid.RowCount(); ++r)
    if (const std::string* w = RowName(state, r)) rowOf.emplace(*w, r);
  std::vector<double> totals(static_cast<size_t>(grid.RowCount()), 0.0);

  Tokenizer words;
  words.Options.UpperCaseWords = !options.CaseSensitive;
  // Exclusion applies only while it is switched on and the list has entries.
  const bool exclusion = options.ExclusionActive && dictionary.ExclusionList.Count() > 0;
  // The look-ups below must not add the file's words to the count's
  // matched words, nor read the count's reader.
  FastStringList matched = std::move(dictionary.MatchedWords);
  // The matched words are moved out before the look-ups and moved back after the loop, so the
  // count's list is not changed by the file's words.
  dictionary.MatchedWords = FastStringList();
  Tokenizer* countReader = dictionary.Words;
  // With Words cleared, FindWord does not read from the count's reader.
  dictionary.Words = nullptr;

  const size_t n = file.Lines.size();
  int shownPercent = -1;
  std::string w;
  for (size_t l = 0; l < n; ++l) {
    // The percent runs from 0 to 99 and is shown only when it changes, so there are at most 100 UI
    // updates.
    const int percent = static_cast<int>(static_cast<double>(l) * 100.0 / static_cast<double>(n));
    if (percent != shownPercent) {
      shownPercent = percent;
      ui.ShowProgress(percent);
      ui.ProcessEvents();
    }
    const ComparisonFile::Line& line = file.Lines[l];
    // The name is stemmed first when a lemmatizer is given, then case-normalized as the count
    // does.
    w = words.NormalizeCase(lemmatizer ? lemmatizer->GetStem(line.Name) : line.Name);
    // An excluded word contributes to no row.
    if (exclusion &&
        dictionary.FindWord(dictionary.ExclusionList, w, dictionary.ExclusionHasWildcards(), false,
                            dictionary.Exclusion) >= 0)
      continue;
    const int found = dictionary.FindWord(dictionary.InclusionList, w, dictionary.InclusionHasWildcards(), false,
                                          dictionary.Inclusion);
    std::unordered_map<std::string, int>::const_iterator row;
    if (found < 0) {
      row = rowOf.find(w);
      // A word outside the dictionary counts only for its own row, and not when it is spelled like
      // a category, so it cannot add to that category's row.
      if (row == rowOf.end() || categories.count(w) > 0) continue;
    } else {
      const auto& type = dictionary.InclusionList.TypeS(found);
      // A dictionary word counts for its category's row, or, when its entry has no category, for
      // the row of the entry's own text.
      row = rowOf.find(type ? type->Text : dictionary.InclusionList.Strings(found));
      if (row == rowOf.end()) continue;
    }
    totals[static_cast<size_t>(row->second)] += static_cast<double>(line.Value);
  }
  dictionary.Words = countReader;
  dictionary.MatchedWords = std::move(matched);

  grid.SetAddedColumns(std::make_shared<NormColumns>(false));
  for (int r = 0; r < grid.RowCount(); ++r)
    if (totals[static_cast<size_t>(r)] > 0.001) grid.SetRowShare(r, totals[static_cast<size_t>(r)] / kNormScale);
  // The progress display goes back to 0 when the file has been applied.
  ui.ShowProgress(0);
}

}  // namespace lexi
