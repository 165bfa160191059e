#include "engine/WordLists.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/ParallelSort.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {
namespace wordlists_detail {

// Threads that sort a large list at once, at most.
constexpr int kMaxSortThreads = 8;

// The one collator of the user-locale order: root rules, tertiary
// strength, punctuation not ignored. Made once; only read afterwards, which
// ICU allows from several threads.
const UCollator* UserCollator() {
  static const UCollator* collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("root", &status);
    if (U_FAILURE(status) || c == nullptr) throw std::runtime_error("The collation of the user-locale order is unavailable");
    ucol_setStrength(c, UCOL_TERTIARY);
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(c, UCOL_CASE_FIRST, UCOL_OFF, &status);
    return c;
  }();
  return collator;
}

// Appends the collation sort key of text; it ends with its only 0 byte. A
// short text is converted on the stack: sorts key a million contexts.
void AppendCollationKey(std::string& out, std::string_view text) {
  const UCollator* collator = UserCollator();
  char16_t small[256];
  std::u16string large;
  const char16_t* u = small;
  if (text.size() <= std::size(small)) {
    for (size_t i = 0; i < text.size(); ++i)
      small[i] = static_cast<char16_t>(cp1252::ToUnicode(static_cast<unsigned char>(text[i])));
  } else {
    large = cp1252::ToUtf16(text);
    u = large.data();
  }
  const auto length = static_cast<int32_t>(text.size());
  uint8_t buf[512];
  int32_t n = ucol_getSortKey(collator, u, length, buf, sizeof buf);
  if (n <= static_cast<int32_t>(sizeof buf)) {
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
    return;
  }
  std::vector<uint8_t> big(static_cast<size_t>(n));
  n = ucol_getSortKey(collator, u, length, big.data(), n);
  out.append(reinterpret_cast<const char*>(big.data()), static_cast<size_t>(n));
}

int Sign(int c) { return (c > 0) - (c < 0); }

// One item in a sort: its rounded value (value sorts), the first 8 bytes
// of its key read big-endian (most comparisons end there) and its number.
struct SortEntry {
  double value;
  uint64_t prefix;
  int index;
};

uint64_t KeyPrefix(std::string_view key) {
  uint64_t p = 0;
  for (size_t b = 0; b < 8; ++b) p = (p << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
  return p;
}

// Byte order of two keys, the prefixes first.
template <class KeyFn>
int CompareKeys(const SortEntry& a, const SortEntry& b, const KeyFn& key) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  return Sign(key(a.index).compare(key(b.index)));
}

// The list quicksort: middle item as pivot (followed through exchanges),
// scan up while item < pivot, down while item > pivot, exchange, recurse
// on the left part and loop on the right. Works on p[low..high]; cmp
// compares two entries.
template <class Cmp>
void QuickSortPerm(std::vector<SortEntry>& p, int low, int high, const Cmp& cmp) {
  int i, j;
  do {
    i = low;
    j = high;
    int pivot = (low + high) >> 1;
    do {
      while (cmp(p[i], p[pivot]) < 0) ++i;
      while (cmp(p[j], p[pivot]) > 0) --j;
      if (i <= j) {
        std::swap(p[i], p[j]);
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) QuickSortPerm(p, low, j, cmp);
    low = i;
  } while (i < high);
}

std::vector<int> Order(const std::vector<SortEntry>& entries) {
  std::vector<int> order;
  order.reserve(entries.size());
  for (const auto& e : entries) order.push_back(e.index);
  return order;
}

}  // namespace wordlists_detail

std::string ReverseString(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

// The key: collation key of the text before the first "_", that text's
// bytes (self-delimited, so that texts equal by collation but not by bytes
// stay apart and never interleave), a mark for "has a rest", and the
// collation key of the rest.
std::string UserLocaleKey(std::string_view text) {
  std::string key;
  key.reserve(text.size() * 4 + 16);
  size_t underscore = text.find('_');
  std::string_view head = text.substr(0, underscore);
  wordlists_detail::AppendCollationKey(key, head);
  for (char ch : head) {
    key += ch;
    if (ch == '\0') key += '\xFF';
  }
  key += '\0';
  key += '\0';
  if (underscore == std::string_view::npos) {
    key += '\x01';
  } else {
    key += '\x02';
    wordlists_detail::AppendCollationKey(key, text.substr(underscore + 1));
  }
  return key;
}

void AppendCollationKey(std::string& key, std::string_view text) { wordlists_detail::AppendCollationKey(key, text); }

int CompareUserLocale(std::string_view a, std::string_view b) {
  return wordlists_detail::Sign(UserLocaleKey(a).compare(UserLocaleKey(b)));
}

// ---------------------------------------------------------------------------
// Plain list operations

const StringListItem& StringList::At(int index) const {
  if (index < 0 || index >= Count())
    throw ListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<size_t>(index)];
}

StringListItem& StringList::AtMut(int index) {
  return const_cast<StringListItem&>(static_cast<const StringList*>(this)->At(index));
}

std::string StringList::MakeKey(std::string_view text) const {
  return localeOrder_ ? UserLocaleKey(text) : std::string();
}

int StringList::CompareStrings(std::string_view a, std::string_view b) const {
  return localeOrder_ ? CompareUserLocale(a, b) : wordlists_detail::Sign(a.compare(b));
}

void StringList::SetString(int index, std::string text) {
  At(index);
  if (sorted_) throw ListError("Operation not allowed on sorted list");
  if (counting_) EndCounting();
  if (localeOrder_) keys_[static_cast<size_t>(index)] = UserLocaleKey(text);
  items_[static_cast<size_t>(index)].Text = std::move(text);
  Changed();
}

void StringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

int StringList::Add(std::string text) {
  StringListItem item;
  item.Text = std::move(text);
  return AddItem(std::move(item));
}

int StringList::AddItem(StringListItem item) {
  std::string key = MakeKey(item.Text);
  std::string_view probe = localeOrder_ ? std::string_view(key) : std::string_view(item.Text);
  if (sorted_ && counting_) {
    EnsureIndex();
    int existing = HashLookup(probe);
    if (existing >= 0 && duplicates_ == Duplicates::Ignore) return existing;
    if (existing >= 0 && duplicates_ == Duplicates::Error)
      throw ListError("String list does not allow duplicates");
  }
  if (!sorted_ || counting_) {
    AppendRaw(std::move(item), std::move(key));
    return Count() - 1;
  }
  bool found = false;
  int pos = BinarySearch(probe, found);
  if (found && duplicates_ == Duplicates::Ignore) return pos;
  if (found && duplicates_ == Duplicates::Error) throw ListError("String list does not allow duplicates");
  items_.insert(items_.begin() + pos, std::move(item));
  if (localeOrder_) keys_.insert(keys_.begin() + pos, std::move(key));
  Changed();
  return pos;
}

void StringList::AppendRaw(StringListItem&& item, std::string key) {
  items_.push_back(std::move(item));
  if (localeOrder_) keys_.push_back(std::move(key));
  ++changes_.n;
  if (indexValid_) HashInsert(Count() - 1);
}

void StringList::Insert(int index, std::string text) {
  StringListItem item;
  item.Text = std::move(text);
  InsertItem(index, std::move(item));
}

void StringList::InsertItem(int index, StringListItem item) {
  if (sorted_) throw ListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count())
    throw ListError("List index out of bounds (" + std::to_string(index) + ")");
  if (counting_) EndCounting();
  if (index == Count()) {
    std::string key = MakeKey(item.Text);
    AppendRaw(std::move(item), std::move(key));
    return;
  }
  if (localeOrder_) keys_.insert(keys_.begin() + index, UserLocaleKey(item.Text));
  items_.insert(items_.begin() + index, std::move(item));
  Changed();
}

void StringList::Delete(int index) {
  At(index);
  if (counting_) EndCounting();
  items_.erase(items_.begin() + index);
  if (localeOrder_) keys_.erase(keys_.begin() + index);
  Changed();
}

void StringList::Clear() {
  items_.clear();
  keys_.clear();
  Changed();
}

void StringList::ExchangeItems(int i, int j) {
  At(i);
  At(j);
  if (counting_) EndCounting();
  std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
  if (localeOrder_) std::swap(keys_[static_cast<size_t>(i)], keys_[static_cast<size_t>(j)]);
  Changed();
}

std::vector<std::string> StringList::Lines() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const auto& it : items_) out.push_back(it.Text);
  return out;
}

void StringList::SaveToTextFile(const std::filesystem::path& fileName) const { WriteTextLines(fileName, Lines()); }

// ---------------------------------------------------------------------------
// Hash index

void StringList::Changed() {
  indexValid_ = false;
  ++changes_.n;
}

void StringList::EnsureIndex() const {
  if (indexValid_) return;
  size_t cap = 16;
  while (cap < items_.size() * 2 + 2) cap <<= 1;
  slots_.assign(cap, 0);
  indexed_ = 0;
  indexValid_ = true;
  for (int i = 0; i < Count(); ++i) HashInsert(i);
}

int StringList::HashLookup(std::string_view key) const {
  uint64_t h = std::hash<std::string_view>{}(key);
  uint64_t tag = h >> 32;
  size_t mask = slots_.size() - 1;
  for (size_t pos = h & mask;; pos = (pos + 1) & mask) {
    uint64_t s = slots_[pos];
    if (s == 0) return -1;
    if ((s >> 32) == tag) {
      int idx = static_cast<int>(s & 0xFFFFFFFFu) - 1;
      if (KeyOf(idx) == key) return idx;
    }
  }
}

void StringList::HashInsert(int index) const {
  if (static_cast<size_t>(indexed_ + 1) * 2 > slots_.size()) {
    // Grow: rebuild from all items up to index (the later ones, if any, are
    // entered by the caller's loop).
    size_t cap = slots_.size() * 2;
    while (cap < static_cast<size_t>(index + 1) * 2 + 2) cap <<= 1;
    slots_.assign(cap, 0);
    int upto = index;
    indexed_ = 0;
    for (int i = 0; i < upto; ++i) HashInsert(i);
  }
  std::string_view key = KeyOf(index);
  uint64_t h = std::hash<std::string_view>{}(key);
  uint64_t tag = h >> 32;
  size_t mask = slots_.size() - 1;
  for (size_t pos = h & mask;; pos = (pos + 1) & mask) {
    uint64_t s = slots_[pos];
    if (s == 0) {
      slots_[pos] = (tag << 32) | static_cast<uint64_t>(index + 1);
      ++indexed_;
      return;
    }
    // The first of equal items keeps the entry.
    if ((s >> 32) == tag && KeyOf(static_cast<int>(s & 0xFFFFFFFFu) - 1) == key) {
      ++indexed_;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Look-up

int StringList::BinarySearch(std::string_view key, bool& found) const {
  found = false;
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int mid = (low + high) >> 1;
    int c = KeyOf(mid).compare(key);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != Duplicates::Accept) low = mid;
      }
    }
  }
  return low;
}

bool StringList::Find(std::string_view text, int& index) const {
  std::string key = MakeKey(text);
  std::string_view probe = localeOrder_ ? std::string_view(key) : text;
  if (counting_) {
    EnsureIndex();
    index = HashLookup(probe);
    if (index >= 0) return true;
    index = Count();
    return false;
  }
  bool found = false;
  index = BinarySearch(probe, found);
  return found;
}

int StringList::IndexOf(std::string_view text) const {
  if (sorted_ && !counting_) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  std::string key = MakeKey(text);
  std::string_view probe = localeOrder_ ? std::string_view(key) : text;
  if (Count() < 16 && !indexValid_) {
    for (int i = 0; i < Count(); ++i)
      if (KeyOf(i) == probe) return i;
    return -1;
  }
  EnsureIndex();
  return HashLookup(probe);
}

// ---------------------------------------------------------------------------
// Ordering

void StringList::ApplyPermutation(const std::vector<int>& order) {
  // In place, one cycle of the permutation after another: each item moves
  // once and no second array of the items is made (for a large list that
  // is many pages to fault in, and as much memory again at the peak).
  const size_t n = order.size();
  std::vector<bool> placed(n, false);  // made before any item moves
  for (size_t start = 0; start < n; ++start) {
    if (placed[start] || static_cast<size_t>(order[start]) == start) continue;
    StringListItem held = std::move(items_[start]);
    std::string heldKey = localeOrder_ ? std::move(keys_[start]) : std::string();
    size_t to = start;
    for (;;) {
      placed[to] = true;
      const auto from = static_cast<size_t>(order[to]);
      if (from == start) {
        items_[to] = std::move(held);
        if (localeOrder_) keys_[to] = std::move(heldKey);
        break;
      }
      // The next item of the cycle lies anywhere in the list: fetched
      // while this one moves.
      const char* next = reinterpret_cast<const char*>(&items_[static_cast<size_t>(order[from])]);
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      items_[to] = std::move(items_[from]);
      if (localeOrder_) keys_[to] = std::move(keys_[from]);
      to = from;
    }
  }
  Changed();
}

void StringList::Reserve(size_t count) {
  if (count > items_.capacity()) ++changes_.n;  // the items move
  items_.reserve(count);
  if (localeOrder_) keys_.reserve(count);
}

void StringList::BeginCounting() {
  if (counting_) return;
  counting_ = true;
  countingStart_ = Count();
}

void StringList::EndCounting() {
  if (!counting_) return;
  // The list counts on until the added items are in place: a sort that
  // fails (out of memory, a thread) leaves it as it was, still counting.
  if (sorted_) PlaceCountedItems();
  counting_ = false;
}

void StringList::PlaceCountedItems() {
  SortKey = 0;
  int n = Count();
  if (n < 2) return;
  // The order sorted insertion gives: an item added while counting goes in
  // front of the items equal to it, so among equal items the later
  // additions come first, then the items that were there before, in their
  // order.
  const int start = std::min(countingStart_, n);
  if (start == n) return;  // nothing added: still in order
  // Added in order, each greater than the item before it (no equal items):
  // nothing moves. The check ends at the first item out of order.
  bool inOrder = true;
  for (int i = std::max(start, 1); i < n && inOrder; ++i) inOrder = KeyOf(i - 1).compare(KeyOf(i)) < 0;
  if (inOrder) return;
  auto tieRank = [n, start](int i) { return i >= start ? n - 1 - i : n + i; };
  auto key = [this](int i) { return KeyOf(i); };
  auto less = [&](const wordlists_detail::SortEntry& a, const wordlists_detail::SortEntry& b) {
    int c = wordlists_detail::CompareKeys(a, b, key);
    if (c != 0) return c < 0;
    return tieRank(a.index) < tieRank(b.index);
  };
  // The items there before counting are in order already: only the added
  // ones are sorted.
  std::vector<wordlists_detail::SortEntry> entries;
  entries.reserve(static_cast<size_t>(n - start));
  for (int i = start; i < n; ++i) entries.push_back({0.0, wordlists_detail::KeyPrefix(KeyOf(i)), i});
  // A large list is sorted on several cores (less is a strict total order:
  // the result is the same).
  ParallelSort(entries.begin(), entries.end(), less, std::min(UsableCores(), wordlists_detail::kMaxSortThreads));
  if (start == 0) {
    ApplyPermutation(wordlists_detail::Order(entries));
    return;
  }
  // Then they are merged in from the back, within the list: only the items
  // after the first place of an added one move, each once, in order.
  std::vector<StringListItem> added;
  std::vector<std::string> addedKeys;
  // Both reserved before the first item moves: running out of memory here
  // leaves the list as it was.
  added.reserve(entries.size());
  if (localeOrder_) addedKeys.reserve(entries.size());
  for (const auto& e : entries) {
    added.push_back(std::move(items_[static_cast<size_t>(e.index)]));
    if (localeOrder_) addedKeys.push_back(std::move(keys_[static_cast<size_t>(e.index)]));
  }
  auto addedKey = [&](ptrdiff_t j) {
    return localeOrder_ ? std::string_view(addedKeys[static_cast<size_t>(j)])
                        : std::string_view(added[static_cast<size_t>(j)].Text);
  };
  ptrdiff_t i = start - 1, j = static_cast<ptrdiff_t>(added.size()) - 1;
  for (ptrdiff_t k = n - 1; j >= 0; --k) {
    const auto to = static_cast<size_t>(k);
    // Among equal items the added ones come first.
    if (i >= 0 && KeyOf(static_cast<int>(i)).compare(addedKey(j)) >= 0) {
      items_[to] = std::move(items_[static_cast<size_t>(i)]);
      if (localeOrder_) keys_[to] = std::move(keys_[static_cast<size_t>(i)]);
      --i;
    } else {
      items_[to] = std::move(added[static_cast<size_t>(j)]);
      if (localeOrder_) keys_[to] = std::move(addedKeys[static_cast<size_t>(j)]);
      --j;
    }
  }
  Changed();
}

void StringList::Sort() {
  if (counting_) EndCounting();
  SortKey = 0;
  if (sorted_ || Count() < 2) return;
  auto key = [this](int i) { return KeyOf(i); };
  std::vector<wordlists_detail::SortEntry> entries(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) entries[static_cast<size_t>(i)] = {0.0, wordlists_detail::KeyPrefix(KeyOf(i)), i};
  wordlists_detail::QuickSortPerm(entries, 0, Count() - 1, [&](const wordlists_detail::SortEntry& a, const wordlists_detail::SortEntry& b) { return wordlists_detail::CompareKeys(a, b, key); });
  ApplyPermutation(wordlists_detail::Order(entries));
}

void StringList::QuickSortBytes(int low, int high) {
  if (counting_) EndCounting();
  if (low < 0 || high >= Count() || low >= high) return;
  auto text = [this](int i) { return std::string_view(items_[static_cast<size_t>(i)].Text); };
  std::vector<wordlists_detail::SortEntry> entries(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) entries[static_cast<size_t>(i)] = {0.0, wordlists_detail::KeyPrefix(text(i)), i};
  wordlists_detail::QuickSortPerm(entries, low, high, [&](const wordlists_detail::SortEntry& a, const wordlists_detail::SortEntry& b) { return wordlists_detail::CompareKeys(a, b, text); });
  ApplyPermutation(wordlists_detail::Order(entries));
}

void StringList::ValueSort(int slot, bool ascending, bool byEnding) {
  if (slot < 1 || slot > 6) throw ListError("Invalid value slot " + std::to_string(slot));
  if (counting_) EndCounting();
  sorted_ = false;
  int n = Count();
  if (n >= 2) {
    // The tie key: the text (or its reverse) in the list's order.
    std::vector<std::string> tie;
    if (byEnding) {
      tie.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        std::string rev = ReverseString(items_[static_cast<size_t>(i)].Text);
        tie.push_back(localeOrder_ ? UserLocaleKey(rev) : std::move(rev));
      }
    }
    auto tieKey = [&](int i) -> std::string_view {
      return byEnding ? std::string_view(tie[static_cast<size_t>(i)]) : KeyOf(i);
    };
    std::vector<wordlists_detail::SortEntry> entries(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const auto& st = items_[static_cast<size_t>(i)].Stats;
      entries[static_cast<size_t>(i)] = {st ? std::nearbyint(st->Slot(slot)) : 0.0, wordlists_detail::KeyPrefix(tieKey(i)), i};
    }
    wordlists_detail::QuickSortPerm(entries, 0, n - 1, [&](const wordlists_detail::SortEntry& a, const wordlists_detail::SortEntry& b) {
      if (a.value != b.value) return (a.value < b.value) == ascending ? -1 : 1;
      return wordlists_detail::CompareKeys(a, b, tieKey);
    });
    ApplyPermutation(wordlists_detail::Order(entries));
  }
  SortKey = slot * 10 + (ascending ? 1 : 0);
}

void StringList::SortByValue(int slot, bool ascending) { ValueSort(slot, ascending, false); }
void StringList::SortByValueThenEnding(int slot, bool ascending) { ValueSort(slot, ascending, true); }

// ---------------------------------------------------------------------------
// Counting and slots

void StringList::InitStatRecords() {
  std::vector<std::string> texts = Lines();
  for (auto& t : texts) {
    StringListItem item;
    item.Text = std::move(t);
    item.Stats.emplace();
    AddItem(std::move(item));
  }
}

int StringList::AddCount(std::string_view text, int64_t caseNo, double weight) {
  int index = IndexOf(text);
  if (index < 0) {
    StringListItem item;
    item.Text = std::string(text);
    item.Stats.emplace();
    index = AddItem(std::move(item));
    items_[static_cast<size_t>(index)].Stats->Slot(4) = Count();
  }
  auto& st = items_[static_cast<size_t>(index)].Stats;
  if (!st) st.emplace();
  st->Slot(1) += weight;
  if (static_cast<double>(caseNo) != st->Slot(3) || caseNo == 0) st->Slot(2) += 1;
  st->Slot(3) = static_cast<double>(caseNo);
  return index;
}

void StringList::AppendWithValue(std::string_view text, int64_t caseNo, double value) {
  StringListItem item;
  item.Text = std::string(text);
  ItemStats& st = item.Stats.emplace();
  st.Slot(1) = value;
  st.Slot(2) = 1;
  st.Slot(3) = static_cast<double>(caseNo);
  st.Slot(4) = Count();
  AddItem(std::move(item));
}

void StringList::AppendNew(StringListItem item) {
  if (sorted_ && !counting_) throw ListError("Operation not allowed on sorted list");
  // A valid hash index takes the item in, so that look-ups between
  // additions do not rebuild it each time.
  std::string key = MakeKey(item.Text);
  AppendRaw(std::move(item), std::move(key));
}

void StringList::AddCountAt(int index, int64_t caseNo, double weight) {
  auto& st = AtMut(index).Stats;
  if (!st) st.emplace();
  st->Slot(1) += weight;
  if (static_cast<double>(caseNo) != st->Slot(3)) st->Slot(2) += 1;
  st->Slot(3) = static_cast<double>(caseNo);
}

double StringList::GetValue(int index, int slot) const {
  if (slot < 1 || slot > 6) throw ListError("Invalid value slot " + std::to_string(slot));
  if (index < 0) return 0.0;
  const auto& st = At(index).Stats;
  return st ? st->Slot(slot) : 0.0;
}

void StringList::SetValue(int index, int slot, double value) {
  if (slot < 1 || slot > 6) throw ListError("Invalid value slot " + std::to_string(slot));
  auto& st = AtMut(index).Stats;
  if (!st) st.emplace();
  st->Slot(slot) = value;
}

std::string StringList::GetItemText(int index) const {
  if (index < 0) return {};
  const auto& t = At(index).TypeS;
  return t ? t->Text : std::string();
}

void StringList::SetItemText(int index, std::string_view text) {
  auto& t = AtMut(index).TypeS;
  if (!t) t.emplace().Text = std::string(text);
}

int StringList::IndexOfItemText(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& t = items_[static_cast<size_t>(i)].TypeS;
    if (t && t->Text == text) return i;
  }
  return -1;
}

void StringList::LoadFromTextFile(const std::filesystem::path& fileName) {
  Clear();
  std::string bytes;
  try {
    bytes = ReadFileBytes(fileName);
  } catch (const FileError&) {
    return;
  }
  bool counted = sorted_ && !counting_;
  if (counted) BeginCounting();
  try {
    for (auto& line : SplitLines(bytes)) Add(std::move(line));
  } catch (...) {
    if (counted) EndCounting();
    throw;
  }
  if (counted) EndCounting();
}

// ---------------------------------------------------------------------------
// TS_StringList

void TS_StringList::AddList(const StringList& list) {
  bool counted = Sorted() && !Counting();
  if (counted) BeginCounting();
  try {
    int n = list.Count();
    for (int i = 0; i < n; ++i) {
      StringListItem copy = list.Item(i);
      AddItem(std::move(copy));
    }
  } catch (...) {
    if (counted) EndCounting();
    throw;
  }
  if (counted) EndCounting();
}

void TS_StringList::SortOrdinal() {
  if (Sorted() || Count() < 2) return;
  QuickSortBytes(0, Count() - 1);
}

}  // namespace lexi
