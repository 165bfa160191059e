#pragma once
// Word lists: the string lists that hold every count, dictionary and result
// list of the engine.
//
// An item is a text with two optional records: `ItemStats` (six Double
// slots, numbered 1 to 6 by every operation) and `ItemTypeS` (an attached
// text). Most lists use one of them; an item may carry both (the inclusion
// list keeps the category key in `ItemTypeS` and the entry weight in slot 1).
//
// Two list classes share all operations and differ in their order:
//   FastStringList  byte order (exact, case-sensitive, ordinal);
//   TS_StringList   the user-locale order: one fixed collation (root rules,
//                   tertiary strength, punctuation not ignored) of the text
//                   read as cp1252, never the process locale. The text
//                   before the first "_" (a phrase's first word) is compared
//                   first, so every phrase that starts with one word stands
//                   in one run, right after that word.
//
// Indices are 0-based, slots 1-based. Texts are cp1252 bytes.
//
// Speed. An unsorted list answers IndexOf through a hash index built on
// demand and kept up to date while items are appended. A sorted list that
// receives many new items (a word count, loading a long file) should be
// filled between BeginCounting and EndCounting: while counting, new items
// are appended with the hash index and the list is sorted once at
// EndCounting, with exactly the order that sorted insertion would give.
// While counting, indices are positions in the order of addition, and a
// look-up among equal items (duplicates accepted) names the first added.
// Look-ups may build the hash index, so a list is not read from several
// threads at once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WordMap.h"

namespace lexi {

// Six Double slots, zero-filled; Slot(1) .. Slot(6).
struct ItemStats {
  double Slots[6] = {0, 0, 0, 0, 0, 0};
  double& Slot(int slot) { return Slots[slot - 1]; }
  double Slot(int slot) const { return Slots[slot - 1]; }
};

// The attached text of an item (for an inclusion entry: its category key).
struct ItemTypeS {
  std::string Text;
};

struct StringListItem {
  std::string Text;
  std::optional<ItemStats> Stats;
  std::optional<ItemTypeS> TypeS;
};

enum class Duplicates { Ignore, Accept, Error };

// Misuse of a list: an index out of bounds, a duplicate refused, an
// insertion at a position of a sorted list.
class ListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text reversed byte by byte.
std::string ReverseString(std::string_view text);

// The user-locale order of two cp1252 texts (<0, 0, >0), and a byte key
// whose byte order is that order (equal keys = equal texts by that order).
int CompareUserLocale(std::string_view a, std::string_view b);
std::string UserLocaleKey(std::string_view text);
// Appends the fixed collation's own sort key of text (root rules, tertiary
// strength, punctuation not ignored, no phrase rule); it ends with its only
// 0 byte, so keys appended one after another compare part by part.
void AppendCollationKey(std::string& key, std::string_view text);

// The common list. Not used directly: FastStringList and TS_StringList fix
// its order.
class StringList {
 public:
  virtual ~StringList() = default;
  StringList(const StringList&) = default;
  StringList& operator=(const StringList&) = default;
  StringList(StringList&&) = default;
  StringList& operator=(StringList&&) = default;

  // ---- The plain list (items with records, Sorted flag, Duplicates) ----
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::string& Strings(int index) const { return At(index).Text; }
  // Replaces the text of one item (keeps its records). Not allowed on a
  // sorted list.
  void SetString(int index, std::string text);
  const StringListItem& Item(int index) const { return At(index); }
  // Records may be read and written freely; the text must not change here.
  std::optional<ItemStats>& Stats(int index) { return AtMut(index).Stats; }
  std::optional<ItemTypeS>& TypeS(int index) { return AtMut(index).TypeS; }
  const std::optional<ItemStats>& Stats(int index) const { return At(index).Stats; }
  const std::optional<ItemTypeS>& TypeS(int index) const { return At(index).TypeS; }

  bool Sorted() const { return sorted_; }
  // Setting the flag sorts the list (Sort); clearing it keeps the order.
  void SetSorted(bool sorted);
  Duplicates DuplicatesMode() const { return duplicates_; }
  void SetDuplicates(Duplicates mode) { duplicates_ = mode; }

  // Adds an item: at the end of an unsorted list, at its place in a sorted
  // one. A duplicate in a sorted list with Duplicates::Ignore adds nothing
  // and returns the existing index; with Duplicates::Error it throws.
  int Add(std::string text);
  int AddItem(StringListItem item);
  // Inserts at a position; throws on a sorted list.
  void Insert(int index, std::string text);
  void InsertItem(int index, StringListItem item);
  void Delete(int index);
  void Clear();
  void Exchange(int i, int j) { ExchangeItems(i, j); }

  // The item texts, and the list written as a text file (CRLF).
  std::vector<std::string> Lines() const;
  void SaveToTextFile(const std::filesystem::path& fileName) const;

  // See the file comment. Any other change of order (Sort, Insert,
  // Delete, Exchange, SetString, a value sort) ends counting first.
  void BeginCounting();
  void EndCounting();
  bool Counting() const { return counting_; }
  // Grows with every change of the texts or their order (and on
  // assignment): an index built over the list is good while it is unchanged.
  uint64_t Changes() const { return changes_.n; }
  // Room for count items in all, so that adding many at once never moves
  // the items already there.
  void Reserve(size_t count);

  // ---- Look-up ----
  // Unsorted: the first item equal by the list's order, or -1.
  // Sorted: Find.
  int IndexOf(std::string_view text) const;
  // Binary search of a sorted list. True when an equal item exists; index
  // is then its position (with Duplicates::Accept, the first of the equal
  // items), else the position at which text would be inserted.
  bool Find(std::string_view text, int& index) const;
  // Compares two texts by the list's order.
  int CompareStrings(std::string_view a, std::string_view b) const;

  // ---- Ordering ----
  // SortKey := 0; unless the list is flagged sorted or has fewer than two
  // items, sorts ascending by the list's order (quicksort, middle pivot).
  void Sort();
  // Sorts by the slot's value rounded to the nearest integer (halves to the
  // even neighbour), ties by text ascending in either direction. The list
  // ends unsorted-flagged; SortKey := slot * 10 + (ascending ? 1 : 0).
  // Items without ItemStats count as 0. No range limit; texts are kept whole.
  void SortByValue(int slot, bool ascending);
  // The same with ties ordered by the reversed text (by word ending).
  void SortByValueThenEnding(int slot, bool ascending);
  // 0 after a plain sort, slot * 10 + (1 ascending / 0 descending) after a
  // value sort.
  int SortKey = 0;

  // ---- Counting and slots ----
  // For each item present at the start, adds a copy of its text with a zero
  // ItemStats (adds nothing to a sorted list that ignores duplicates).
  void InitStatRecords();
  // Finds or adds text (a new item gets a zero ItemStats with slot 4 = the
  // item count after the addition). slot 1 += weight; slot 2 += 1 when
  // caseNo differs from slot 3 or caseNo is 0; slot 3 := caseNo. Returns
  // the item's index.
  int AddCount(std::string_view text, int64_t caseNo, double weight);
  // Always adds a new item: slot 1 := value, slot 2 := 1, slot 3 := caseNo,
  // slot 4 := the item count before the addition.
  void AppendWithValue(std::string_view text, int64_t caseNo, double value);
  // Appends an item whose text the caller knows is not in the list, to an
  // unsorted or counting list, with its records as given. Nothing is looked
  // up, so a caller adding many items at once saves a look-up per item; a
  // valid hash index takes the item in.
  void AppendNew(StringListItem item);
  // slot 1 += weight; slot 2 += 1 when caseNo differs from slot 3 (0 is not
  // special here); slot 3 := caseNo. An item without ItemStats gets one.
  void AddCountAt(int index, int64_t caseNo, double weight);
  // The slot's value; 0 when index is negative or the item has no ItemStats.
  double GetValue(int index, int slot) const;
  // Gives the item a zero ItemStats when it has none, then writes the slot.
  void SetValue(int index, int slot, double value);
  // The ItemTypeS text; empty when index is negative or there is none.
  std::string GetItemText(int index) const;
  // Attaches an ItemTypeS holding text when the item has none; an existing
  // text is kept.
  void SetItemText(int index, std::string_view text);
  // The first item whose ItemTypeS text equals text (bytes), or -1.
  int IndexOfItemText(std::string_view text) const;
  // Frees the records and empties the list.
  void ClearStats() { Clear(); }
  void ClearItems() { Clear(); }
  // Empties the list, then adds each line of the file (CR, LF or CRLF
  // line ends) as an item without records, placed and de-duplicated by the
  // list's settings. A missing or unreadable file leaves the list empty.
  void LoadFromTextFile(const std::filesystem::path& fileName);
  // Swaps the texts and the records of two items.
  void ExchangeItems(int i, int j);

 protected:
  explicit StringList(bool localeOrder) : localeOrder_(localeOrder) {}

  // Sorts items [low, high] in byte order of their texts (whatever the
  // list's order), with the same quicksort.
  void QuickSortBytes(int low, int high);

 private:
  const StringListItem& At(int index) const;
  StringListItem& AtMut(int index);
  // The comparison key of a text: the text itself in byte order, the
  // user-locale key otherwise.
  std::string MakeKey(std::string_view text) const;
  std::string_view KeyOf(int index) const {
    return localeOrder_ ? std::string_view(keys_[index]) : std::string_view(items_[index].Text);
  }
  void Changed();                        // drops the hash index
  void EnsureIndex() const;              // builds the hash index
  int HashLookup(std::string_view key) const;
  void HashInsert(int index) const;
  int BinarySearch(std::string_view key, bool& found) const;
  int PlaceNew(StringListItem&& item, bool useHash);
  void AppendRaw(StringListItem&& item, std::string key);
  void ApplyPermutation(const std::vector<int>& order);
  // Sorts the items added while counting into place (a sorted list).
  void PlaceCountedItems();
  void ValueSort(int slot, bool ascending, bool byEnding);

  // Large lists (the word list of a count) grow on huge pages: their first
  // touch costs far less.
  std::vector<StringListItem, HugePageAllocator<StringListItem>> items_;
  std::vector<std::string> keys_;       // locale order only: one key per item
  bool localeOrder_;
  bool sorted_ = false;
  bool counting_ = false;
  int countingStart_ = 0;               // items present at BeginCounting
  Duplicates duplicates_ = Duplicates::Ignore;
  // Open-addressing hash index: (hash high bits << 32) | (item index + 1).
  mutable std::vector<uint64_t> slots_;
  mutable bool indexValid_ = false;
  mutable int indexed_ = 0;             // items entered in the index
  // Copied with the list, but an assignment counts as a change of the
  // list assigned to.
  struct ChangeCount {
    uint64_t n = 0;
    ChangeCount() = default;
    ChangeCount(const ChangeCount&) = default;
    ChangeCount& operator=(const ChangeCount&) { ++n; return *this; }
  } changes_;
};

// Byte-order list.
class FastStringList : public StringList {
 public:
  FastStringList() : StringList(false) {}
  // Sorts items [low, high] in byte order.
  void QuickSortOrdinal(int low, int high) { QuickSortBytes(low, high); }
};

// User-locale list (see the file comment).
class TS_StringList : public StringList {
 public:
  TS_StringList() : StringList(true) {}
  // Appends every item of another list with copies of its records (at their
  // places when this list is sorted).
  void AddList(const StringList& list);
  // Sorts the items in byte order regardless of the locale; like Sort, it
  // does nothing on a list flagged sorted.
  void SortOrdinal();
};

}  // namespace lexi
