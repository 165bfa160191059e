#include "engine/WordCount.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <time.h>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "engine/CaseCounter.h"
#include "engine/CaseText.h"
#include "engine/DictionaryFiles.h"
#include "engine/EventPump.h"
#include "engine/NumberFormat.h"
#include "engine/ParallelSort.h"
#include "engine/Preprocess.h"
#include "engine/Sampling.h"
#include "engine/Tokenizer.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/WordMap.h"
#include "platform/DbfMemo.h"
#include "platform/TextFile.h"

namespace lexi {

namespace wordcount_impl {

namespace fs = std::filesystem;

// Keeps the items of list for which keep(index) holds, in order, in one
// sweep; the list keeps its settings.
template <class Keep>
void KeepItems(FastStringList& list, Keep&& keep) {
  FastStringList out;
  out.SetDuplicates(list.DuplicatesMode());
  bool removed = false;
  for (int i = 0; i < list.Count(); ++i) {
    if (keep(i))
      out.AddItem(list.Item(i));
    else
      removed = true;
  }
  if (!removed) return;
  const bool sorted = list.Sorted();
  const int sortKey = list.SortKey;
  if (sorted) out.SetSorted(true);  // already in order: one pass of the sort
  out.SortKey = sortKey;
  list = std::move(out);
}

// The value a frequency filter reads: slot 1 (frequency) or slot 2 (case
// occurrence).
double FilterValue(const StringList& list, int i, bool byFrequency) {
  return list.GetValue(i, byFrequency ? 1 : 2);
}

std::optional<double> NumberOf(const XValue& v) {
  switch (v.type) {
    case XValue::Type::Numeric:
      return v.number;
    case XValue::Type::Character:
      return ParseHostNumber(v.text);
    default:
      return std::nullopt;
  }
}

// One counted item of the run. Its counts gather in a TargetCount of the
// same number, case by case in the order of the cases, and enter the word
// lists when the loop ends (FlushCounts), in the order of first
// appearance, exactly as counting them in the lists one by one would
// leave them; the item's keyword-list position is fixed at creation (the
// list only grows at the flush).
struct TargetEntry {
  std::string word;
  uint64_t hash = 0;
  int keywordIndex = -1;  // position in KeywordFreqList before the loop
};
// The counts of a TargetEntry, apart from it: every merged case updates
// several of them anywhere in the table, and small entries keep more of
// them in the cache.
struct TargetCount {
  double frequency = 0;  // slot 1
  double cases = 0;      // slot 2; 0 until the item is first counted
  int64_t lastCase = 0;  // slot 3
};

// Seconds on the wall clock, and of the calling thread's CPU time.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Adds the time of its scope, by the clock Now, to a share of a
// benchmark's profile (nothing when there is none).
template <double (*Now)()>
class ProfileLapBy {
 public:
  explicit ProfileLapBy(double* share) : share_(share) {
    if (share_) start_ = Now();
  }
  ~ProfileLapBy() {
    if (share_) *share_ += Now() - start_;
  }
  ProfileLapBy(const ProfileLapBy&) = delete;
  ProfileLapBy& operator=(const ProfileLapBy&) = delete;

 private:
  double* share_;
  double start_ = 0;
};
using ProfileLap = ProfileLapBy<WallSeconds>;
using ProfileCpuLap = ProfileLapBy<ThreadCpuSeconds>;

// The room a block's cases keep for their next use. A case's lists grow
// to the longest of the cases that used them: every kTrimEvery times a
// block is counted, its cases whose lists hold more than kSpareCaseBytes
// give their room back first (on the worker, where the lists grow again;
// trimming every time costs the workers their regrowth on most cases).
// The texts of a spare block give back more than kKeptTextBytes (a text
// of usual length keeps its room for the next read), and lists of more
// than kHugeCaseListBytes give it back at once: a long text leaves no
// long lists behind in the spares. So each block kept stays small (on the
// benchmark corpus, whose texts are 1 KB long on average, about 0.6 MiB,
// against 1.8 MiB when the lists kept all their room).
inline constexpr size_t kSpareCaseBytes = size_t{4} << 10;
inline constexpr uint32_t kTrimEvery = 4;
inline constexpr size_t kHugeCaseListBytes = size_t{64} << 10;
inline constexpr size_t kKeptTextBytes = size_t{16} << 10;

// A block of consecutive cases, counted by one worker.
struct CaseBlock {
  std::vector<CaseJob> jobs;
  int worker = -1;
  bool done = false;  // guarded by the pool's mutex
  // What the counting of jobs[failedAt] threw; the jobs after it were not
  // counted.
  std::exception_ptr error;
  size_t failedAt = 0;
  // What reading the record after its last case threw (on the driving
  // thread): the count ends there once the block's cases are merged, as on
  // one worker, which merges every case read before the failing read.
  std::exception_ptr readError;
  // The sums of its cases, when all of them were counted.
  BlockSums sums;
  // The hashes of the new items of its counted cases, in order (made by
  // the worker, while they are at hand); hashed: they are all there.
  std::vector<uint64_t> newHashes;
  bool hashed = false;
  // The times it was counted (its room is trimmed every kTrimEvery).
  uint32_t uses = 0;
  // Bytes of its cases' texts, counted against the read-ahead window.
  size_t textBytes = 0;
  // Bytes its cases' lists and texts hold while it is spare (measured
  // only for a profile).
  size_t spareRoom = 0;
};

// The bytes a case's lists hold (its rows, items and new items).
size_t ListRoomOf(const CaseJob& job) {
  size_t bytes = job.rows.capacity() * sizeof(CaseRowCount) + job.items.capacity() * sizeof(CaseItemCount) +
                 (job.newItems.capacity() + job.newMatched.capacity()) * sizeof(std::string) +
                 job.firstRowWords.capacity() * sizeof(job.firstRowWords[0]);
  for (const std::string& w : job.newItems) bytes += w.capacity();
  return bytes;
}

// The hashes of the new items of the first `cases` valid cases of jobs,
// in order, into hashes.
void HashNewItemsOf(const std::vector<CaseJob>& jobs, size_t cases, std::vector<uint64_t>& hashes) {
  hashes.clear();
  for (size_t j = 0; j < cases; ++j)
    if (jobs[j].valid)
      for (const std::string& w : jobs[j].newItems) hashes.push_back(HashWord(w));
}

// Empties a list and gives back its room (assigning {} would keep it).
template <class List>
void FreeRoom(List& list) {
  List().swap(list);
}

// A case's lists give back their room.
void FreeListRoom(CaseJob& job) {
  FreeRoom(job.rows);
  FreeRoom(job.items);
  FreeRoom(job.newItems);
  FreeRoom(job.newMatched);
  FreeRoom(job.firstRowWords);
}

// The bytes a spare block keeps for its next read: its cases' texts and
// lists, and its sums.
size_t SpareRoomOf(const CaseBlock& block) {
  size_t bytes = block.sums.items.capacity() * sizeof(BlockItemSum) + block.newHashes.capacity() * sizeof(uint64_t);
  for (const CaseJob& job : block.jobs) {
    bytes += ListRoomOf(job) + job.texts.capacity() * sizeof(std::string);
    for (const std::string& t : job.texts) bytes += t.capacity();
  }
  return bytes;
}

// A worker's own reader, dictionary look-up state and keyword list (a copy
// of the run's), and its counter.
struct CountWorker {
  Tokenizer tok;
  CompiledDictionary dict;
  FastStringList keywords;
  TokenizerLemmatization lemmas;
  std::unique_ptr<CaseCounter> counter;
  BlockSummer summer;
};

// The worker threads. Blocks are handed out in order; a worker counts one
// block at a time, so each worker meets its blocks in the order of the
// cases. Stop: the workers poll stop (between words) and leave the rest.
class CountThreads {
 public:
  CountThreads(std::vector<std::unique_ptr<CountWorker>>& workers, std::atomic<bool>& stop,
               const std::function<void(uint32_t)>& beforeCount, CountProfile* profile)
      : workers_(workers), stop_(stop), beforeCount_(beforeCount), profile_(profile) {
    if (profile_) {
      profile_->workerBusy.assign(workers_.size(), 0);
      profile_->workerIdle.assign(workers_.size(), 0);
    }
    threads_.reserve(workers_.size());
    try {
      for (size_t i = 0; i < workers_.size(); ++i) threads_.emplace_back([this, i] { Work(static_cast<int>(i)); });
    } catch (...) {
      // A thread that cannot be started: those started end before the
      // error leaves (a joinable thread must not be destroyed).
      Close();
      throw;
    }
  }
  ~CountThreads() { Close(); }
  void Submit(CaseBlock* block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(block);
    }
    work_.notify_one();
  }
  bool IsDone(const CaseBlock& block) {
    std::lock_guard<std::mutex> lock(mutex_);
    return block.done;
  }
  // The number of blocks counted so far.
  uint64_t Counted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return counted_;
  }
  // Waits at most timeout for ready(counted) to hold, counted being the
  // blocks counted so far; it is called with the blocks' done flags
  // guarded, and again after each block counted and each Wake.
  template <class Ready>
  bool WaitFor(std::chrono::milliseconds timeout, Ready&& ready) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return ready(counted_); });
  }
  // Wakes WaitFor (something else it looks at changed).
  void Wake() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    done_.notify_all();
  }

 private:
  void Work(int w) {
    CaseCounter& counter = *workers_[static_cast<size_t>(w)]->counter;
    BlockSummer& summer = workers_[static_cast<size_t>(w)]->summer;
    auto mark = std::chrono::steady_clock::now();
    // The time since mark, added to a share of the profile.
    auto lap = [&](std::vector<double>& share) {
      const auto now = std::chrono::steady_clock::now();
      share[static_cast<size_t>(w)] += std::chrono::duration<double>(now - mark).count();
      mark = now;
    };
    for (;;) {
      CaseBlock* block = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        if (closing_) return;
        block = queue_.front();
        queue_.pop_front();
      }
      if (profile_) lap(profile_->workerIdle);
      TrimListRoom(*block);
      size_t j = 0;
      block->sums.items.clear();
      try {
        for (; j < block->jobs.size(); ++j) {
          if (stop_.load(std::memory_order_relaxed)) break;
          CaseJob& job = block->jobs[j];
          if (!job.valid) continue;
          if (beforeCount_) beforeCount_(job.recordNumber);
          counter.Count(job);
          if (job.complete) summer.Add(job, block->sums);
        }
      } catch (...) {
        block->error = std::current_exception();
        block->failedAt = j;
      }
      summer.Done(block->sums);
      HashNewItems(*block, j);
      if (profile_) lap(profile_->workerBusy);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        block->worker = w;
        block->done = true;
        ++counted_;
      }
      done_.notify_all();
    }
  }

  // The cases about to be counted give back the room of lists longer than
  // usual (left by the block's cases before), every kTrimEvery uses of the
  // block: here, on the workers, and not as the block is given back on the
  // driving thread, which frees only the room of huge ones.
  static void TrimListRoom(CaseBlock& block) {
    if (++block.uses % kTrimEvery != 0) return;
    for (CaseJob& job : block.jobs)
      if (ListRoomOf(job) > kSpareCaseBytes) FreeListRoom(job);
  }

  // The hashes of the new items of the block's first `counted` cases (on
  // failure the merge makes them itself).
  static void HashNewItems(CaseBlock& block, size_t counted) {
    block.hashed = false;
    try {
      HashNewItemsOf(block.jobs, counted, block.newHashes);
      block.hashed = true;
    } catch (const std::bad_alloc&) {
    }
  }

  void Close() {
    stop_ = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  std::vector<std::unique_ptr<CountWorker>>& workers_;
  std::atomic<bool>& stop_;
  const std::function<void(uint32_t)>& beforeCount_;
  CountProfile* profile_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<CaseBlock*> queue_;
  uint64_t counted_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// Puts counted cases into the per-case store, in the order of the cases.
// Each counter numbers its items itself: their store numbers are kept per
// counter, found from the word the counter gives with an item's first row
// (the store numbers its keywords in the order their rows come).
class CaseRowWriter {
 public:
  CaseRowWriter(CaseRecordStore& store, size_t counters, const std::function<void(uint32_t)>& beforeStore)
      : store_(store), beforeStore_(beforeStore), storeIds_(counters) {}
  // The case's record, cross values and rows; on an error the store's
  // open case is dropped and the error goes on.
  void Write(CaseJob& job, int counter) {
    std::vector<int32_t>& ids = storeIds_[static_cast<size_t>(counter)];
    try {
      store_.BeginCase(job.recordNumber, job.cross);
      if (beforeStore_) beforeStore_(job.recordNumber);
      // The items new to the store point at their words until their first
      // row, in the stored order, gives them their numbers.
      for (size_t k = 0; k < job.firstRowWords.size(); ++k) {
        const auto item = static_cast<size_t>(job.firstRowWords[k].first);
        if (item >= ids.size()) ids.resize(std::max(item + 1, 2 * ids.size()), kNoId);
        ids[item] = kWordAt - static_cast<int32_t>(k);
      }
      rows_.resize(job.rows.size());
      // The items' entries lie anywhere in a large table: each is fetched a
      // few rows ahead.
      constexpr size_t kAhead = 8;
      for (size_t r = 0; r < job.rows.size(); ++r) {
        if (r + kAhead < job.rows.size()) {
          const auto ahead = static_cast<size_t>(job.rows[r + kAhead].item);
          if (ahead < ids.size()) __builtin_prefetch(&ids[ahead]);
        }
        const CaseRowCount& row = job.rows[r];
        const auto item = static_cast<size_t>(row.item);
        if (item >= ids.size() || ids[item] == kNoId)
          throw std::logic_error("A counted row's keyword was not given with its first row");
        if (ids[item] <= kWordAt) {
          const auto k = static_cast<size_t>(kWordAt - ids[item]);
          ids[item] = static_cast<int32_t>(store_.KeywordIdFor(job.firstRowWords[k].second));
        }
        KeywordRow& out = rows_[r];
        out.frequency = row.frequency;
        out.keyword = static_cast<uint32_t>(ids[item]);
        out.unit = row.unit;
        out.order = row.order;
        out.textVar = static_cast<uint16_t>(row.textVar);
      }
      store_.AddOrderedRows(rows_);
      store_.EndCase(job.wordTotal, job.textVarTotals, job.textVarUnits);
    } catch (...) {
      store_.AbandonCase();
      throw;
    }
  }

 private:
  // An item's entry in storeIds_: its store number, kNoId, or kWordAt - k
  // while its word is job.firstRowWords[k] of the case being written.
  static constexpr int32_t kNoId = -1;
  static constexpr int32_t kWordAt = -2;

  CaseRecordStore& store_;
  const std::function<void(uint32_t)>& beforeStore_;
  std::vector<std::vector<int32_t>> storeIds_;  // by counter, by its item number
  std::vector<KeywordRow> rows_;                // a case's rows as the store keeps them
};

// A thread that does the tasks the driving thread gives it, one after the
// other in the order given, while the driving thread goes on (the count's
// block merges, once the driving thread decided how much of each block is
// merged). The tasks' exceptions stay with them.
class TaskThread {
 public:
  // afterTask runs on the thread after each task, once Finished counts it.
  explicit TaskThread(std::function<void()> afterTask = {})
      : afterTask_(std::move(afterTask)), thread_([this] { Work(); }) {}
  ~TaskThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    work_.notify_one();
    thread_.join();
  }
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;
  void Submit(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    work_.notify_one();
  }
  // Waits at most timeout for the first `count` tasks given to end.
  bool WaitDone(uint64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return finished_ >= count; });
  }
  uint64_t Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return closing_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // closing, every task done
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++finished_;
      }
      done_.notify_all();
      if (afterTask_) afterTask_();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::function<void()>> tasks_;
  uint64_t finished_ = 0;
  bool closing_ = false;
  std::function<void()> afterTask_;
  std::thread thread_;  // last: starts once the members above are ready
};

// Counted blocks the merge thread may be behind the driving thread before
// the driving thread keeps the next one back (this, or one per worker if
// more; reading ahead goes on meanwhile within the window below):
// enough to ride over its short waits for a core; few, so that a block
// whose records fail ends the count soon after it.
inline constexpr size_t kMergeQueueBlocks = 2;
// Blocks read ahead per worker that are not counted yet (being counted or
// waiting for a worker): a block slower than the others in front of the
// window leaves the other workers enough to count meanwhile.
inline constexpr size_t kReadAheadBlocksPerWorker = 4;
// Blocks held per worker from their read until the merge thread is done
// with them, counted ones waiting for their turn in case order included:
// a burst of counted blocks at the head, or a merge thread a little
// behind, leaves room to read on for the workers. Each block held keeps
// its cases' lists and texts (see kSpareCaseBytes, kKeptTextBytes): on
// the 1 GB benchmark corpus at 8 workers the peak is 1.45 x the text with
// 10 per worker (it was 1.47 x with 6 while the lists kept all their
// room).
inline constexpr size_t kHeldBlocksPerWorker = 10;
// Bytes of text held per worker in the blocks read ahead: a few huge texts
// among small ones (or a corpus of huge texts) fill the window sooner, so
// the texts held stay small beside the per-case store. At least one block
// is always read.
inline constexpr size_t kReadAheadTextBytesPerWorker = size_t{2} << 20;
// The raw forms matched in the merged cases are sorted in runs of about
// this many during the loop; the runs are merged once it ends.
inline constexpr size_t kMatchedFormRun = size_t{1} << 16;

// Records whose text could not be read (a memo pointer past the end of the
// memo file, a read error): they are left out of the count like a case
// without a weight, and listed once when the count ends.
class DamagedRecords {
 public:
  static constexpr size_t kListed = 20;
  void Add(uint32_t recNo, const std::string& reason) {
    if (listed_.size() < kListed) listed_.emplace_back(recNo, reason);
    ++count_;
  }
  bool Empty() const { return count_ == 0; }
  std::string Message() const {
    std::string text = "Records left out of the count because their text cannot be read:";
    for (const auto& [recNo, reason] : listed_) text += "\nRecord " + std::to_string(recNo) + ": " + reason;
    if (count_ > listed_.size()) text += "\n... and " + std::to_string(count_ - listed_.size()) + " more";
    return text;
  }

 private:
  std::vector<std::pair<uint32_t, std::string>> listed_;
  size_t count_ = 0;
};

// Sets the count's end time on every way out of it, an exception too, so
// the processing time shown is never negative. The time the user spent on
// the count's questions and messages (the overlap question, a failed
// routine) is not the count's: its start moves on by that much.
struct CountEndTimeGuard {
  // A constructor of its own: optional::emplace cannot aggregate-initialise
  // on every compiler the fuzz runs use.
  CountEndTimeGuard(RunState& runState, UiServices& services) : state(runState), ui(services) {}
  RunState& state;
  UiServices& ui;
  UiServices::Clock::duration answeredBefore = ui.AnsweringTime();
  bool set = false;
  void Set() {
    state.CountEndTime = ui.SteadyNow();
    state.CountStartTime = std::min(state.CountStartTime + (ui.AnsweringTime() - answeredBefore), state.CountEndTime);
    set = true;
  }
  ~CountEndTimeGuard() {
    if (!set) Set();
  }
};

std::string StatusText(double totalWordsRead, uint32_t keyNo) {
  return "Words processed: " + FormatGeneral(std::round(totalWordsRead)) + "  Case #" + std::to_string(keyNo) + " ";
}


// The blocks read ahead and not yet given back by the merge thread: their
// number, and the bytes of their texts. Reading goes on while fewer than
// kReadAheadBlocksPerWorker per worker wait to be counted, fewer than
// kHeldBlocksPerWorker per worker are held, and their texts take fewer
// than the text budget (kReadAheadTextBytesPerWorker per worker unless a
// test chooses it); an empty window always takes a block.
class ReadAheadWindow {
 public:
  ReadAheadWindow(size_t workers, size_t textBudget)
      : maxUncounted_(kReadAheadBlocksPerWorker * workers), maxHeld_(kHeldBlocksPerWorker * workers),
        textBudget_(textBudget > 0 ? textBudget : kReadAheadTextBytesPerWorker * workers) {}
  // counted: the blocks the workers counted so far.
  bool HasRoom(uint64_t counted) const {
    if (blocks_ == 0) return true;
    return read_ - counted < maxUncounted_ && blocks_ < maxHeld_ && textBytes_ < textBudget_;
  }
  void Hold(CaseBlock& block) {
    block.textBytes = 0;
    for (const CaseJob& job : block.jobs)
      for (const std::string& t : job.texts) block.textBytes += t.size();
    ++read_;
    ++blocks_;
    textBytes_ += block.textBytes;
    peakBlocks_ = std::max(peakBlocks_, blocks_);
    peakTextBytes_ = std::max(peakTextBytes_, textBytes_);
  }
  void Release(const CaseBlock& block) {
    --blocks_;
    textBytes_ -= block.textBytes;
  }
  void Report(CountProfile* profile) const {
    if (!profile) return;
    profile->heldBlocksPeak = peakBlocks_;
    profile->heldTextPeak = peakTextBytes_;
  }

 private:
  size_t maxUncounted_, maxHeld_, textBudget_;
  uint64_t read_ = 0;  // blocks read (all given to the workers)
  size_t blocks_ = 0, textBytes_ = 0;
  size_t peakBlocks_ = 0, peakTextBytes_ = 0;
};

// One analysis run, in the order of its steps: set-up and checks, the
// record loop with its per-case work, the passes after the loop and the
// end of the run.
class CountRun {
 public:
  CountRun(RunState& state, const AnalysisOptions& options, const WordCountInput& input)
      : state_(state), ui_(*state.Ui), run_(options), input_(input), dict_(state.Dictionary),
        preprocess_(input.Folders, ui_) {}

  WordCountResult Run() {
    phaseStart_ = std::chrono::steady_clock::now();
    if (!LoadPreprocessing()) return result_;
    CheckDictionaryFiles();
    PrepareLemmatizer();
    ResetCounters();
    PrepareStoreAndLists();
    Compile();
    pump_.emplace(ui_);
    const bool stopped = ui_.StopRequested();
    if (!stopped) FindFields();
    if (!stopped && result_.Error.empty()) RunRecordLoop();
    PassesAfterLoop();
    EndRun();
    EndPhase(&CountProfile::after);
    return result_;
  }

  // Adds the time since the last phase ended to the benchmark's profile.
  void EndPhase(double CountProfile::*share) {
    const auto now = std::chrono::steady_clock::now();
    if (input_.Threading.Profile)
      input_.Threading.Profile->*share += std::chrono::duration<double>(now - phaseStart_).count();
    phaseStart_ = now;
  }

  // A share of the benchmark's profile, if there is one.
  double* Share(double CountProfile::*share) const {
    return input_.Threading.Profile ? &(input_.Threading.Profile->*share) : nullptr;
  }

 private:
  // 1. The preprocessing routine: a routine whose settings cannot be
  // loaded ends the run before anything is reset.
  bool LoadPreprocessing() {
    if (!preprocess_.LoadPreprocessInfo(run_)) {
      result_.UncheckPreprocessing = true;
      return false;
    }
    result_.Ran = true;
    return true;
  }

  // 2. Categorization and exclusion without their files; the unit of the
  // per-case records.
  void CheckDictionaryFiles() {
    if (run_.SubstitutionActive && !FindDictionaryFile(run_.ChangeL)) {
      run_.SubstitutionActive = false;
      result_.UncheckSubstitutionActive = true;
    }
    if (run_.ExclusionActive && !FindDictionaryFile(run_.ExclusionL)) {
      run_.ExclusionActive = false;
      result_.UncheckExclusionActive = true;
    }
    const OccurrenceUnit chosen = OccurrenceUnitFromItem(run_.OccIndicator);
    unit_ = chosen == OccurrenceUnit::None ? OccurrenceUnit::SameCase : chosen;
  }

  // 3. The tokenizer; the lemmatizer lives during the run only.
  void PrepareLemmatizer() {
    lemmatization_ = PrepareTokenizer(tok_, run_, input_.Folders.programFolder, dict_.ExclusionList,
                                      run_.isMonitorCB ? &state_.LemmaMonitor : nullptr, ui_);
    if (lemmatization_.UncheckStemmingActive) {
      result_.UrlToOpen = lemmatization_.UrlToOpen;
      run_.StemmingActive = false;
      result_.UncheckStemmingActive = true;
    }
  }

  // 4. Reset.
  void ResetCounters() {
    ShowStopButton(ui_);
    state_.TotalWordsRead = 0;
    state_.CountStopped = false;
    state_.CountOutOfMemory = false;
    state_.CountRecordsRead = 0;
    state_.CountRecordsTotal = 0;
    state_.ValidCaseCount = 0;
    state_.ExcludedCases = 0;
    state_.WordsProcessed = 0;
    state_.CategorizedCount = 0;
    state_.ExcludedWordsCount = 0;
    result_.ResetStatType = true;
  }

  // 5-6. The per-case store and the lists.
  void PrepareStoreAndLists() {
    layout_.textVarCount = std::max(1, static_cast<int>(input_.TextVariables.size()));
    layout_.crossVarCount = static_cast<int>(input_.CrossVariables.size());
    layout_.unit = unit_;
    state_.CaseRecords.reset();
    state_.CaseRecords = std::make_unique<CaseRecordStore>(layout_, run_.WorkOnDisk, input_.Folders.tempFolder);
    store_ = run_.CrossInfo ? nullptr : state_.CaseRecords.get();
    state_.WordFreqList.ClearStats();
    state_.WordFreqList.SetSorted(true);
    state_.MonitorSubstitutions = run_.isMonitorCB;
    state_.LemmaMonitor.ClearStats();
    state_.LemmaMonitor.SetSorted(true);
  }

  // 7. The compile.
  void Compile() {
    state_.CountStartTime = ui_.SteadyNow();
    endTime_.emplace(state_, ui_);
    const CompileResult compiled =
        dict_.CompileDictionaries(run_, input_.Tree, input_.Hooks, tok_, state_.KeywordFreqList, ui_);
    state_.CaseRecordsCompile = store_ ? dict_.CompileSerial : 0;
    if (compiled.UncheckSubstitutionActive) {
      run_.SubstitutionActive = false;
      result_.UncheckSubstitutionActive = true;
    }
    if (compiled.UncheckExclusionActive) {
      run_.ExclusionActive = false;
      result_.UncheckExclusionActive = true;
    }
    result_.CheckOverlap = compiled.CheckOverlap;
    result_.ShowFirstPage = compiled.ShowFirstPage;
    result_.OverlapRows = compiled.OverlapRows;
    if (compiled.CheckOverlap) run_.Overlap = true;
    state_.KeywordFreqList.SetSorted(true);
    state_.AllWordsAreKeywords = state_.KeywordFreqList.Empty() || run_.ForceInclude;
    catOn_ = run_.SubstitutionActive;
    exclOn_ = run_.ExclusionActive;
  }

  // 8. Every text and cross-tabulation variable (and the weighting
  // variable) must be a field of the data file.
  void FindFields() {
    fields_ = FindCountFields(input_.Table->FieldRecord(), input_.TextVariables, input_.CrossVariables,
                              run_.WeightVariable, input_.Variables);
    if (!fields_.Error.empty()) {
      result_.Error = fields_.Error;
      ShowErrorBox(ui_, result_.Error);
    }
  }

  // 9-11. The match lists, the first record and the record loop. The cases
  // are read and sampled here, in the order of the active index; their
  // words are counted by one CaseCounter here or by several workers, and
  // merged here in the order of the cases. An error inside the loop ends
  // it: the end of the run still runs, the passes after the loop do not.
  void RunRecordLoop() {
    loopRan_ = true;
    dict_.PrepareInclusionMatchLists();
    dict_.PrepareExclusionMatchLists();
    dict_.Words = &tok_;
    RecordCursor& cursor = *input_.Cursor;

    // 10. Rules, progress, the sample's seed.
    const size_t recordCount = cursor.OrderCount();
    state_.CountRecordsTotal = static_cast<int64_t>(recordCount);
    step_ = recordCount > 0 ? 100.0 / static_cast<double>(recordCount) : 100.0;
    state_.SampleSeed = ui_.RandomSeed();
    sampler_.emplace(state_.SampleSeed);
    state_.ZeroKeywords.ClearStats();

    setup_.run = &run_;
    setup_.catOn = catOn_;
    setup_.exclOn = exclOn_;
    setup_.rulesExist = catOn_ && !dict_.RuleList.empty();
    setup_.allWordsAreKeywords = state_.AllWordsAreKeywords;
    setup_.keepRows = store_ != nullptr;
    setup_.unit = unit_;
    setup_.textVarCount = layout_.textVarCount;
    // Words are read in batches; with the lemma monitor one at a time, so
    // that a Stop leaves no word read ahead in the monitor.
    setup_.batchSize = state_.MonitorSubstitutions ? 1 : 256;
    codeFilter_ = CodeFilterOptions{run_.CodeFilterActive, run_.CodeFilterInclude, run_.CodeFilterList};
    pre_ = preprocess_.PreprocessInfo.Active ? &preprocess_ : nullptr;
    const int threads = ThreadCount(recordCount);
    std::vector<std::unique_ptr<CountWorker>> workers;

    state_.WordFreqList.BeginCounting();
    state_.KeywordFreqList.BeginCounting();
    dict_.MatchedWords.BeginCounting();  // many new raw forms: sorted once at the end
    state_.LemmaMonitor.BeginCounting();

    atRecord_ = cursor.First();
    if (atRecord_ && run_.SampleOnly) atRecord_ = sampler_->Skip(cursor, run_.SkipSize);
    static const VariableInfoList noVariables;
    variables_ = input_.Variables ? input_.Variables : &noVariables;
    if (atRecord_) check_.emplace(cursor.Record(), *variables_, input_.CrossVariables, run_.IncludeMissing);

    std::unique_ptr<CaseCounter> single;  // the counter when there are no workers
    try {
      // Making the workers may fail too (memory, threads): an error of the
      // run like those of the loop.
      if (threads > 1) workers = MakeWorkers(threads);
      EndPhase(&CountProfile::setup);
      result_.Workers = std::max(1, static_cast<int>(workers.size()));
      if (workers.empty())
        CountOnThisThread(cursor, single);
      else
        CountOnWorkers(cursor, workers);
    } catch (const std::bad_alloc&) {
      if (store_) store_->AbandonCase();
      state_.CountOutOfMemory = true;
      result_.Error = std::string(kCountOutOfMemory);
      ShowErrorBox(ui_, result_.Error);
      loopRan_ = false;
    } catch (const std::exception& e) {
      if (store_) store_->AbandonCase();
      result_.Error = e.what();
      ShowErrorBox(ui_, result_.Error);
      loopRan_ = false;
    }
    // The cases counted here since the last whole block (a Stop or an
    // error ended the loop inside a block).
    MergePending();
    EndPhase(&CountProfile::loop);
    // The counters' tables go before the lists grow.
    single.reset();
    workers.clear();
    // The matched raw forms go into their list on a thread of their own
    // while this one fills and sorts the word lists: the lists share
    // nothing, and the sorting of the collation keys is safe on several
    // threads.
    std::future<void> matched;
    try {
      matched = std::async(std::launch::async, [this] { AddMatchedWords(); });
    } catch (const std::system_error&) {
      AddMatchedWords();
    }
    FlushCounts();
    // The merged items are in the lists now: their table goes before the
    // lists are sorted.
    targets_ = WordMap<TargetEntry>();
    counts_ = {};
    itemsOf_ = {};
    writer_.reset();
    state_.WordFreqList.EndCounting();
    state_.KeywordFreqList.EndCounting();
    state_.LemmaMonitor.EndCounting();
    if (matched.valid()) matched.get();
  }

  // The raw forms matched in the merged cases: a sorted set, so the order
  // of adding does not matter. Several counters may have met a form: each
  // distinct form is added once, in byte order, into room made for all of
  // them, whatever the number of counters. Into an empty list they go
  // without a look-up, already in the list's order.
  void AddMatchedWords() {
    auto& forms = matchedForms_;
    SortMatchedFormRun();
    std::vector<decltype(forms.begin())> bounds;
    for (const size_t end : formRuns_) bounds.push_back(forms.begin() + static_cast<std::ptrdiff_t>(end));
    MergeSortedRuns(bounds, std::less<>());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    FastStringList& list = dict_.MatchedWords;
    const bool fresh = list.Empty();
    list.Reserve(static_cast<size_t>(list.Count()) + forms.size());
    for (std::string& w : forms) {
      if (fresh) {
        StringListItem item;
        item.Text = std::move(w);
        list.AppendNew(std::move(item));
      } else {
        list.Add(std::move(w));
      }
    }
    forms = {};
    list.EndCounting();
  }

  // Sorts the forms since the last run into a run of their own.
  void SortMatchedFormRun() {
    auto& forms = matchedForms_;
    const auto first = forms.begin() + static_cast<std::ptrdiff_t>(formRuns_.back());
    if (first == forms.end()) return;
    std::sort(first, forms.end());
    forms.erase(std::unique(first, forms.end()), forms.end());
    formRuns_.push_back(forms.size());
  }

  // The number of workers: the caller's, else the usable cores up to
  // kDefaultCountThreads (one for a small count), always one with the lemma
  // monitor (whose file lists the words in reading order).
  int ThreadCount(size_t recordCount) const {
    if (state_.MonitorSubstitutions) return 1;
    if (input_.Threading.Threads > 0) return std::min(input_.Threading.Threads, kMaxCountThreads);
    if (!kCountOnAllCoresByDefault || recordCount < kThreadedCountMinimumCases) return 1;
    return std::min(UsableCores(), kDefaultCountThreads);
  }

  // Each worker's own copies of what the look-ups change or build lazily.
  std::vector<std::unique_ptr<CountWorker>> MakeWorkers(int threads) {
    std::vector<std::unique_ptr<CountWorker>> workers;
    // The match lists index the list they were built from, so each copy
    // builds its own: the driving thread's are set aside while the copies
    // are made rather than copied.
    struct SetAside {
      CompiledDictionary& dict;
      MatchLists inclusion = std::move(dict.Inclusion), exclusion = std::move(dict.Exclusion);
      explicit SetAside(CompiledDictionary& d) : dict(d) {
        dict.Inclusion.Clear();
        dict.Exclusion.Clear();
      }
      ~SetAside() {
        dict.Inclusion = std::move(inclusion);
        dict.Exclusion = std::move(exclusion);
      }
    } setAside(dict_);
    for (int i = 0; i < threads; ++i) {
      auto w = std::make_unique<CountWorker>();
      w->tok = tok_;
      w->dict = dict_;
      w->dict.PrepareInclusionMatchLists();
      w->dict.PrepareExclusionMatchLists();
      w->keywords = state_.KeywordFreqList;
      // The language loaded once for the run, shared (read only), with a
      // look-up state of the worker's own; its counter keeps the lemmas.
      if (tok_.Lemmas.On) w->lemmas = CopyLemmatization(w->tok, lemmatization_, w->dict.ExclusionList);
      w->counter = std::make_unique<CaseCounter>(setup_, w->tok, w->dict, w->keywords, stopWork_);
      workers.push_back(std::move(w));
    }
    itemsOf_.assign(workers.size(), {});
    return workers;
  }

  // One counter on the driving thread (kept in single for the words it
  // matched): a case is read, counted and merged before the next is read.
  // Stop is looked at every 100 words and between cases; a case that Stop
  // interrupted is not kept.
  void CountOnThisThread(RecordCursor& cursor, std::unique_ptr<CaseCounter>& single) {
    itemsOf_.assign(1, {});
    if (store_) writer_.emplace(*store_, 1, input_.Threading.BeforeStore);
    single = std::make_unique<CaseCounter>(setup_, tok_, dict_, state_.KeywordFreqList, stopWork_, [this] {
      pump_->Point([this] { ShowStatus(); });
      if (ui_.StopRequested()) stopWork_ = true;
    });
    CaseCounter& counter = *single;
    CaseJob job;
    const size_t blockSize = BlockSize();
    size_t inBlock = 0;
    while (atRecord_ && !ui_.StopRequested()) {
      ReadJob(cursor, job);
      if (job.valid) {
        if (job.keyNo % 10 == 0) PumpAt(job.keyNo);
        if (ui_.StopRequested()) break;
        if (input_.Threading.BeforeCount) input_.Threading.BeforeCount(job.recordNumber);
        counter.Count(job);
        if (!job.complete) break;
      }
      MergeCase(job, 0);
      AddPending(job, 0);
      // The sums of each block of cases, as the workers make them.
      if (++inBlock == blockSize) {
        MergePending();
        inBlock = 0;
      }
      NextRecord(cursor);
    }
  }

  size_t BlockSize() const {
    return input_.Threading.BlockSize > 0 ? static_cast<size_t>(input_.Threading.BlockSize) : kCountBlockCases;
  }
  size_t MatchedFormRun() const {
    const int run = input_.Threading.MatchedFormRun;
    return run > 0 ? static_cast<size_t>(run) : kMatchedFormRun;
  }

  // How much of a counted block is merged: cases [0, merged), and why the
  // merge ends there.
  struct BlockEnd {
    size_t merged = 0;
    bool stopped = false;
    // What ends the count: the counting of case `merged` threw, or (after)
    // the test hook threw after case merged - 1 was merged.
    std::exception_ptr error;
    bool after = false;
  };

  // N workers count blocks of a fixed number of cases; this thread reads
  // ahead and merges the blocks in order, keeping the window alive
  // meanwhile. The per-case store takes each merged block on a thread of
  // its own, with the new items of its cases, while this one goes on with
  // the next block; the block's totals and sums are added once it is
  // taken, so a case the store fails to take ends the count as on one
  // worker.
  void CountOnWorkers(RecordCursor& cursor, std::vector<std::unique_ptr<CountWorker>>& workers) {
    const size_t blockSize = BlockSize();
    const size_t mergeQueue = std::max(kMergeQueueBlocks, workers.size());
    ReadAheadWindow window(workers.size(), input_.Threading.WindowTextBytes);
    // Blocks outlive the threads; merged blocks are used again, so their
    // cases keep the room of their lists.
    std::deque<std::unique_ptr<CaseBlock>> blocks;
    std::vector<std::unique_ptr<CaseBlock>> spare;
    size_t spareRoom = 0;  // bytes the spare blocks hold, with a profile
    // Blocks given to the merge thread, in order, each with what it made
    // of it.
    struct Taking {
      std::unique_ptr<CaseBlock> block;
      BlockTaken taken;
    };
    std::deque<Taking> taking;
    uint64_t takenBack = 0;
    CountThreads threads(workers, stopWork_, input_.Threading.BeforeCount, input_.Threading.Profile);
    if (store_) writer_.emplace(*store_, workers.size(), input_.Threading.BeforeStore);
    // The merge thread finds the new items in the keyword list: its hash
    // index is built here, so that the list is only read from now on.
    state_.KeywordFreqList.IndexOf(std::string_view());
    mergeFailed_ = false;
    TaskThread merger([&threads] { threads.Wake(); });
    // Takes back the blocks the merge thread is done with (waiting until at
    // most `pending` are left with it): their totals, then they are free
    // for reading again.
    auto takeBack = [&](size_t pending) {
      while (taking.size() > pending || (!taking.empty() && merger.Finished() > takenBack)) {
        {
          ProfileLap lap(Share(&CountProfile::mergeWait));
          while (!merger.WaitDone(takenBack + 1, std::chrono::milliseconds(50)))
            pump_->Point([this] { ShowStatus(); });
        }
        ProfileLap lap(Share(&CountProfile::takeBack));
        Taking t = std::move(taking.front());
        taking.pop_front();
        ++takenBack;
        window.Release(*t.block);
        GiveBackRoom(*t.block);
        if (CountProfile* profile = input_.Threading.Profile) {
          t.block->spareRoom = SpareRoomOf(*t.block);
          spareRoom += t.block->spareRoom;
          profile->spareRoomPeak = std::max(profile->spareRoomPeak, spareRoom);
        }
        spare.push_back(std::move(t.block));
        MergeBlockTotals(*spare.back(), t.taken);
      }
    };
    try {
      for (;;) {
        takeBack(taking.size());  // the blocks the merge thread is done with
        const bool frontDone = !blocks.empty() && threads.IsDone(*blocks.front());
        if (frontDone && taking.size() < mergeQueue) {
          // The next block in case order: where its merge ends, and the
          // merge thread takes it.
          CaseBlock& block = *blocks.front();
          const BlockEnd end = MergeBlockEnd(block);
          taking.push_back(Taking{std::move(blocks.front()), {}});
          blocks.pop_front();
          BlockTaken* out = &taking.back().taken;
          merger.Submit([this, out, block = &block, end] {
            ProfileLap lap(Share(&CountProfile::mergeBusy));
            ProfileCpuLap cpu(Share(&CountProfile::mergeCpu));
            *out = TakeBlock(*block, end);
          });
          if (end.stopped || end.error) break;
          continue;
        }
        // Reading goes on whenever the window has room, so that the workers
        // have blocks while this thread waits for the next one in order or
        // for the merge thread to take one more.
        const uint64_t counted = threads.Counted();
        if (atRecord_ && window.HasRoom(counted)) {
          if (!spare.empty()) spareRoom -= spare.back()->spareRoom;
          blocks.push_back(ReadBlock(cursor, blockSize, spare));
          window.Hold(*blocks.back());
          threads.Submit(blocks.back().get());
          continue;
        }
        if (blocks.empty() && !atRecord_) break;
        // Nothing to do until a worker ends a block (the next in order, or
        // one that makes room to read) or the merge thread ends one.
        ProfileLap lap(Share(frontDone ? &CountProfile::mergeWait : &CountProfile::blockWait));
        threads.WaitFor(std::chrono::milliseconds(50),
                        [&](uint64_t now) { return now > counted || merger.Finished() > takenBack; });
        pump_->Point([this] { ShowStatus(); });
        if (ui_.StopRequested()) break;
      }
    } catch (...) {
      // A failure here outside the blocks' merge (memory, a thread): the
      // blocks given to the merge thread are taken back whole, with their
      // totals, so that the merged state holds together; an error of
      // theirs comes earlier in case order and goes instead.
      const std::exception_ptr error = std::current_exception();
      stopWork_ = true;
      takeBack(0);
      std::rethrow_exception(error);
    }
    // The workers leave what they still count; the merge thread finishes
    // the blocks it was given.
    stopWork_ = true;
    takeBack(0);
    window.Report(input_.Threading.Profile);
  }

  // A spare block's cases give back the room of a long text and of huge
  // lists (its rows and new items). Their texts are emptied: a text of
  // usual size keeps its room for the next read into it, a long one gives
  // it back.
  static void GiveBackRoom(CaseBlock& block) {
    for (CaseJob& job : block.jobs) {
      for (std::string& text : job.texts) {
        if (text.capacity() > kKeptTextBytes)
          std::string().swap(text);
        else
          text.clear();
      }
      if (ListRoomOf(job) > kHugeCaseListBytes) FreeListRoom(job);
    }
    const size_t listsRoom = kSpareCaseBytes * block.jobs.size();
    if (block.sums.items.capacity() * sizeof(BlockItemSum) > listsRoom) FreeRoom(block.sums.items);
    if (block.newHashes.capacity() * sizeof(uint64_t) > listsRoom) FreeRoom(block.newHashes);
  }

  // The next block of cases read (into a spare block if there is one);
  // reading ends at a failed read, whose error the block keeps.
  std::unique_ptr<CaseBlock> ReadBlock(RecordCursor& cursor, size_t blockSize,
                                       std::vector<std::unique_ptr<CaseBlock>>& spare) {
    ProfileLap lap(Share(&CountProfile::readWait));
    std::unique_ptr<CaseBlock> block;
    if (spare.empty()) {
      block = std::make_unique<CaseBlock>();
    } else {
      block = std::move(spare.back());
      spare.pop_back();
      block->worker = -1;
      block->done = false;
      block->error = nullptr;
      block->failedAt = 0;
      block->readError = nullptr;
    }
    block->jobs.resize(blockSize);
    size_t n = 0;
    try {
      while (n < blockSize && atRecord_) {
        ReadJob(cursor, block->jobs[n]);
        ++n;
        NextRecord(cursor);
      }
    } catch (...) {
      // Reading ends here; the error comes once the cases read before it
      // are merged.
      block->readError = std::current_exception();
      atRecord_ = false;
    }
    block->jobs.resize(n);
    return block;
  }

  // The first part of a block's merge: where it ends (Stop, a failed
  // case, a failed read after its last case). The test hook AfterCase runs
  // here, as each case's merge is decided: before the case's totals and
  // records enter the state (on one worker after them), and, when the
  // store then fails on a case of an earlier block, for cases that are
  // never merged.
  BlockEnd MergeBlockEnd(CaseBlock& block) {
    BlockEnd end;
    for (; end.merged < block.jobs.size(); ++end.merged) {
      CaseJob& job = block.jobs[end.merged];
      // The window stays alive and Stop is seen; the status follows the
      // merged totals (MergeBlockTotals), which may be a block or two
      // behind.
      if (job.valid && job.keyNo % 10 == 0) pump_->Point([this] { ShowStatus(); });
      if ((end.stopped = ui_.StopRequested())) break;
      if (block.error && end.merged == block.failedAt) {
        end.error = block.error;
        break;
      }
      if ((end.stopped = job.valid && !job.complete)) break;
      if (job.valid && input_.Threading.AfterCase) {
        try {
          input_.Threading.AfterCase(job.recordNumber);
        } catch (...) {
          end.error = std::current_exception();
          end.after = true;
          ++end.merged;
          break;
        }
      }
    }
    // Every case read is merged: one worker would look at Stop before the
    // failing read.
    if (end.merged == block.jobs.size() && !end.error && block.readError && !(end.stopped = ui_.StopRequested()))
      end.error = block.readError;
    return end;
  }

  // What the merge thread did with a block: the cases [0, merged) are
  // merged; a case that failed after its new items (its records, the test
  // hook) keeps its totals but adds no sums, as on one worker; the error
  // then ends the count.
  struct BlockTaken {
    size_t merged = 0;
    std::exception_ptr error;
  };

  // The merge of a block's first end.merged cases, on the merge thread:
  // their new items enter the item table, their records the store, case by
  // case, then the block's sums enter the items' counts. Nothing else
  // touches those meanwhile.
  BlockTaken TakeBlock(CaseBlock& block, const BlockEnd& end) {
    // After a failed block the count ends: the blocks given after it are
    // left as they are.
    if (mergeFailed_) return {};
    BlockTaken out{end.merged, end.error};
    bool after = end.after;  // the last case merged failed after its new items
    size_t j = 0;
    bool inRecords = false;
    try {
      if (block.hashed) {
        // The block keeps the merge thread's last buffer for its room
        // only: its hashes are not those of its cases.
        newHashes_.swap(block.newHashes);
        block.hashed = false;
      } else
        HashBlockNewItems(block, end.merged);
      size_t first = 0;  // the case's first new item among the block's
      for (; j < end.merged; ++j) {
        CaseJob& job = block.jobs[j];
        inRecords = false;
        if (job.valid) {
          ResolveNewItems(job, block.worker, first);
          first += job.newItems.size();
        }
        // From here on the case counts as merged, its totals kept, as on
        // one worker, where the failures below come after its totals.
        inRecords = true;
        KeepMatchedForms(job);
        if (writer_ && job.valid) writer_->Write(job, block.worker);
      }
    } catch (...) {
      out.merged = j + (inRecords ? 1 : 0);
      out.error = std::current_exception();
      after = inRecords;
    }
    if (out.merged == block.jobs.size() && !out.error) {
      try {
        MergeSums(block.sums, block.worker);
        return out;
      } catch (...) {
        // The sums entered none of the counts: the cases' sums are kept
        // pending, and added after the loop like those of a partial block.
        out.error = std::current_exception();
      }
    }
    try {
      // Part of the block (or its sums failed): the sums of the cases
      // merged, added as one worker adds them.
      const size_t summed = after ? out.merged - 1 : out.merged;
      for (size_t k = 0; k < summed; ++k) AddPending(block.jobs[k], block.worker);
      if (!out.error) MergePending();
    } catch (...) {
      if (!out.error) out.error = std::current_exception();
    }
    mergeFailed_ = out.error != nullptr;
    return out;
  }

  // The rest of a block's merge, once the merge thread took it: the totals
  // of its merged cases, in order; an error of the block ends the count.
  void MergeBlockTotals(CaseBlock& block, const BlockTaken& taken) {
    for (size_t j = 0; j < taken.merged; ++j) {
      if (MergeTotals(block.jobs[j]) && state_.WordsProcessed - pumpedWords_ >= 100) PumpAt(keyNo_);
    }
    if (taken.error) std::rethrow_exception(taken.error);
  }

  // 11a-b. The record reached: its cross values, weight and texts; a
  // record whose text cannot be read is left out, and the count goes on.
  void ReadJob(RecordCursor& cursor, CaseJob& job) {
    const XbaseRecord& record = cursor.Record();
    if (input_.Threading.BeforeRead) input_.Threading.BeforeRead(record.RecNo());
    job.valid = check_->CaseHasValidCrossValues();
    job.complete = false;
    job.damage.clear();
    job.weight = 1;
    job.recordNumber = record.RecNo();
    if (job.valid && fields_.Weight) {
      const auto w = CaseWeightOf(record, fields_, *variables_);
      if (!w)
        job.valid = false;  // a case without a weight cannot be counted
      else
        job.weight = *w;
    }
    if (!job.valid) return;
    job.texts.resize(fields_.Text.size());
    job.richText.assign(fields_.Text.size(), 0);
    job.codeFilter = &codeFilter_;
    try {
      for (size_t t = 0; t < fields_.Text.size(); ++t) {
        // Into the job's own room. Rich text is made plain by the counter,
        // unless a preprocessing routine (which stays here) needs it plain.
        const int field = fields_.Text[t];
        if (!pre_ && record.FieldKind(field) == XFieldKind::Blob) {
          record.FieldText(field, job.texts[t]);
          job.richText[t] = 1;
        } else {
          GetCaseText(record, field, codeFilter_, pre_, job.texts[t]);
        }
      }
    } catch (const DbfError& e) {
      job.damage = e.what();
      job.valid = false;
      return;
    }
    job.keyNo = cursor.KeyNo();
    job.cross.clear();
    if (store_)
      for (int f : fields_.Cross)
        job.cross.push_back(f >= 0 ? CrossValue::FromXValue(record.FieldValue(f)) : CrossValue::Empty());
  }

  // 11h. The next record: skip first with sampling, never past the end.
  void NextRecord(RecordCursor& cursor) {
    atRecord_ = cursor.Next();
    if (atRecord_ && run_.SampleOnly) atRecord_ = sampler_->Skip(cursor, run_.SkipSize);
  }

  // 11c-g. A counted case enters the totals, the items and the store, in
  // the order of the cases; its items' counts are added per block
  // (MergeSums).
  void MergeCase(CaseJob& job, int worker) {
    MergeNewItems(job, worker);
    if (!MergeTotals(job)) return;
    KeepMatchedForms(job);
    if (store_) writer_->Write(job, worker);
    AfterMerge(job);
  }

  // The items a counter met for the first time in the case, in its
  // numbering.
  void MergeNewItems(const CaseJob& job, int worker) {
    if (!job.valid) return;
    newHashes_.clear();
    for (const std::string& w : job.newItems) newHashes_.push_back(HashWord(w));
    ResolveNewItems(job, worker, 0);
  }

  // The hashes of the new items of a block's first `cases` cases, in
  // order, so that their look-ups are fetched ahead across the cases.
  void HashBlockNewItems(const CaseBlock& block, size_t cases) { HashNewItemsOf(block.jobs, cases, newHashes_); }

  // Finds or adds the case's new items, whose hashes are newHashes_[first,
  // ...). Their look-ups lie anywhere in a large table: the slots and then
  // the entries of the items a little further on are fetched meanwhile.
  void ResolveNewItems(const CaseJob& job, int worker, size_t first) {
    constexpr size_t kSlotAhead = 16, kEntryAhead = 8;
    std::vector<int>& items = itemsOf_[static_cast<size_t>(worker)];
    const size_t n = newHashes_.size();
    if (first == 0) {
      for (size_t g = 0; g < std::min(n, kSlotAhead); ++g) targets_.PrefetchSlot(newHashes_[g]);
      for (size_t g = 0; g < std::min(n, kEntryAhead); ++g) targets_.PrefetchEntry(newHashes_[g]);
    }
    for (size_t k = 0; k < job.newItems.size(); ++k) {
      const size_t g = first + k;
      if (g + kSlotAhead < n) targets_.PrefetchSlot(newHashes_[g + kSlotAhead]);
      if (g + kEntryAhead < n) targets_.PrefetchEntry(newHashes_[g + kEntryAhead]);
      items.push_back(TargetFor(job.newItems[k], newHashes_[g]));
    }
  }

  // The case's totals and matched forms (false: the case is excluded).
  bool MergeTotals(CaseJob& job) {
    if (!job.damage.empty()) damaged_.Add(job.recordNumber, job.damage);
    if (!job.valid) {
      state_.ExcludedCases += 1;
      return false;
    }
    keyNo_ = job.keyNo;
    state_.ValidCaseCount += 1;
    state_.WordsProcessed += job.words;
    state_.TotalWordsRead += job.wordTotal;
    state_.CategorizedCount += job.categorized;
    state_.ExcludedWordsCount += job.excludedWeight;
    return true;
  }

  // The raw forms a merged case matched first: moved aside as they come
  // (on the merge thread with workers); their list takes them after the
  // loop.
  void KeepMatchedForms(CaseJob& job) {
    if (!job.valid) return;
    for (std::string& w : job.newMatched) matchedForms_.push_back(std::move(w));
    if (matchedForms_.size() - formRuns_.back() >= MatchedFormRun()) SortMatchedFormRun();
  }

  void AfterMerge(const CaseJob& job) {
    if (input_.Threading.AfterCase) input_.Threading.AfterCase(job.recordNumber);
    if (state_.WordsProcessed - pumpedWords_ >= 100) PumpAt(keyNo_);
  }

  // A block's sums enter the merged items' counts (blocks in the order of
  // the cases).
  void MergeSums(const BlockSums& sums, int worker) {
    const std::vector<int>& items = itemsOf_[static_cast<size_t>(worker)];
    // The merged items lie anywhere in a large table, and so do their
    // entries in the worker's numbering: the entry is fetched further
    // ahead than the counts it leads to.
    constexpr size_t kItemAhead = 16, kAhead = 8;
    const std::vector<BlockItemSum>& in = sums.items;
    // Room first (growing geometrically): the sums enter all or none, so a
    // failed merge can be done again without adding any twice.
    if (order_.capacity() - order_.size() < in.size())
      order_.reserve(std::max(order_.size() + in.size(), 2 * order_.capacity()));
    for (size_t k = 0; k < in.size(); ++k) {
      if (k + kItemAhead < in.size()) __builtin_prefetch(&items[static_cast<size_t>(in[k + kItemAhead].item)]);
      if (k + kAhead < in.size())
        __builtin_prefetch(&counts_[static_cast<size_t>(items[static_cast<size_t>(in[k + kAhead].item)])]);
      const BlockItemSum& c = in[k];
      const int ti = items[static_cast<size_t>(c.item)];
      TargetCount& t = counts_[static_cast<size_t>(ti)];
      if (t.cases == 0) order_.push_back(ti);
      t.cases += static_cast<double>(c.cases);
      t.lastCase = c.lastCase;
      t.frequency += c.frequency;
    }
  }

  // The sums of a block counted here (one counter, or the merged part of a
  // block when Stop or an error came inside it).
  void AddPending(const CaseJob& job, int worker) {
    if (!job.valid || !job.complete) return;
    pendingWorker_ = worker;
    pendingSummer_.Add(job, pending_);
  }
  void MergePending() {
    // Nothing pending: also when making the workers failed, before any
    // counter had items.
    if (pending_.items.empty()) return;
    MergeSums(pending_, pendingWorker_);
    pendingSummer_.Done(pending_);
    pending_.items.clear();
  }

  void PumpAt(uint32_t keyNo) {
    keyNo_ = keyNo;
    pumpedWords_ = state_.WordsProcessed;
    pump_->Point([this] { ShowStatus(); });
  }

  // The merged item of a word.
  int TargetFor(const std::string& word, uint64_t h) {
    int i = targets_.Find(word, h);
    if (i < 0) {
      i = targets_.Add(word, h);
      targets_[i].keywordIndex = state_.KeywordFreqList.IndexOf(word);
      counts_.emplace_back();
    }
    return i;
  }

  // Puts the gathered counts into WordFreqList and KeywordFreqList (both
  // counting), and leaves the merged items without their words. An item
  // is new to a list when the list did not hold its word before the loop
  // (the items' words are distinct): it is appended without a look-up.
  void FlushCounts() {
    FastStringList& words = state_.WordFreqList;
    FastStringList& keywords = state_.KeywordFreqList;
    // Room for the never-counted categories too (LeaveCategoriesZero): a
    // large list that grows again later moves every item once more.
    const size_t zeroRoom = run_.LeaveZero ? static_cast<size_t>(keywords.Count()) : 0;
    words.Reserve(static_cast<size_t>(words.Count()) + order_.size() + zeroRoom);
    if (state_.AllWordsAreKeywords) keywords.Reserve(static_cast<size_t>(keywords.Count()) + order_.size());
    const bool wordsFresh = words.Empty();
    auto put = [](FastStringList& list, int index, std::string word, const TargetCount& t) {
      if (index < 0) {
        // Counted in the loop: as AppendWithValue, with its cases.
        StringListItem item;
        item.Text = std::move(word);
        ItemStats& stats = item.Stats.emplace();
        stats.Slot(1) = t.frequency;
        stats.Slot(2) = t.cases;
        stats.Slot(3) = static_cast<double>(t.lastCase);
        stats.Slot(4) = list.Count();
        list.AppendNew(std::move(item));
      } else {
        // A keyword of the compile: as if counted there one by one.
        list.SetValue(index, 1, list.GetValue(index, 1) + t.frequency);
        list.SetValue(index, 2, list.GetValue(index, 2) + t.cases);
        list.SetValue(index, 3, static_cast<double>(t.lastCase));
      }
    };
    for (const int ti : order_) {
      TargetEntry& t = targets_[ti];
      const TargetCount& c = counts_[static_cast<size_t>(ti)];
      const bool keyword = t.keywordIndex >= 0 || state_.AllWordsAreKeywords;
      const int inWords = wordsFresh ? -1 : words.IndexOf(t.word);
      put(words, inWords, keyword ? t.word : std::move(t.word), c);
      if (keyword) put(keywords, t.keywordIndex, std::move(t.word), c);
    }
    order_.clear();
  }

  void ShowStatus() {
    SetInfoText(ui_, StatusText(state_.TotalWordsRead, keyNo_));
    ShowProgress(ui_, keyNo_ * step_);
  }

  // 12. The passes after the record loop; a Stop skips all but the
  // never-counted categories.
  void PassesAfterLoop() {
    const bool stopped = ui_.StopRequested();
    result_.Stopped = stopped;
    state_.CountStopped = stopped;
    // The records whose cases are in the result (counted or left out).
    state_.CountRecordsRead = state_.ValidCaseCount + state_.ExcludedCases;
    if (!loopRan_) return;
    if (!stopped && (!run_.SubstitutionActive || run_.ForceInclude)) AdjustWordList();
    if (!stopped) RemoveWords();
    LeaveCategoriesZero();
    result_.SortWordList = run_.SortWordList;
    if (!stopped) {
      SortWordList();
      state_.RecountNeeded = false;
    }
    if (!stopped && state_.AllWordsAreKeywords && store_) {
      SetInfoText(ui_, kCleaningWordList);
      FastStringList& keywords = state_.KeywordFreqList;
      store_->CleanWordList([&](std::string_view k) { return keywords.IndexOf(k) >= 0; });
      pump_->Pump();
    }
  }

  // 12a. "Add words with:" threshold; the categories of the dictionary stay.
  void AdjustWordList() {
    SetInfoText(ui_, kAdjustingWordList);
    FastStringList& keywords = state_.KeywordFreqList;
    std::unordered_set<std::string> categoryKeys;
    for (int i = 0; i < dict_.InclusionList.Count(); ++i) categoryKeys.insert(dict_.InclusionList.GetItemText(i));
    KeepItems(keywords, [&](int i) {
      return FilterValue(keywords, i, run_.MinStatF) >= run_.MinStat || categoryKeys.count(keywords.Strings(i)) != 0;
    });
  }

  // 12b. "Remove items occurring in more than", "Remove items with:", else
  // the never-counted keywords aside.
  void RemoveWords() {
    SetInfoText(ui_, kRemovingWords);
    FastStringList& keywords = state_.KeywordFreqList;
    if (run_.ForceExclude2 && state_.ValidCaseCount > 0) {
      const double cases = static_cast<double>(state_.ValidCaseCount);
      KeepItems(keywords, [&](int i) { return keywords.GetValue(i, 2) / cases * 100.0 <= run_.MaxPct; });
    }
    if (run_.ForceExclude) {
      KeepItems(keywords, [&](int i) { return FilterValue(keywords, i, run_.MinStatF2) >= run_.MinStat2; });
      return;
    }
    FastStringList& zero = state_.ZeroKeywords;
    zero.BeginCounting();
    KeepItems(keywords, [&](int i) {
      if (keywords.GetValue(i, 1) != 0) return true;
      zero.Add(keywords.Strings(i));
      return false;
    });
    zero.EndCounting();
  }

  // 12c. Never-counted categories (also after a stop).
  void LeaveCategoriesZero() {
    SetInfoText(ui_, kLeaveCategoriesZero);
    FastStringList& zero = state_.ZeroKeywords;
    if (!run_.LeaveZero) {
      zero.ClearStats();
      return;
    }
    if (zero.Empty()) return;
    FastStringList& words = state_.WordFreqList;
    // Each keyword gets the records counting it with case -1 and weight 0
    // would give, then 0 cases. The keywords are looked up in the sorted
    // word list first (a binary search each, where counting would build a
    // hash index of every word); those it lacks are then appended, each
    // once, in order, and sorted in at once.
    std::vector<int> missing;
    for (int i = 0; i < zero.Count(); ++i) {
      const int w = words.IndexOf(zero.Strings(i));
      if (w < 0) {
        missing.push_back(i);
        continue;
      }
      words.AddCountAt(w, -1, 0);
      words.SetValue(w, 2, 0);
    }
    // Room first: growing a large list item by item moves every item.
    words.Reserve(static_cast<size_t>(words.Count()) + missing.size());
    std::unordered_set<std::string_view> added;
    words.BeginCounting();
    for (const int i : missing) {
      if (!added.insert(zero.Strings(i)).second) continue;  // counted again: no change
      StringListItem item;
      item.Text = zero.Strings(i);
      ItemStats& stats = item.Stats.emplace();
      stats.Slot(3) = -1;
      stats.Slot(4) = words.Count() + 1;
      words.AppendNew(std::move(item));
    }
    words.EndCounting();
  }

  // 12d. The order of the word list.
  void SortWordList() {
    SetInfoText(ui_, kSortingWordList);
    FastStringList& words = state_.WordFreqList;
    const FastStringList& keywords = state_.KeywordFreqList;
    if (run_.SortWordList == 3) {
      // By position in the keyword list; other words last.
      words.SetSorted(false);
      for (int i = 0; i < words.Count(); ++i) {
        const int k = keywords.IndexOf(words.Strings(i));
        words.SetValue(i, 5, k >= 0 ? k : keywords.Count());
      }
      words.SortByValue(5, true);
    } else if (run_.SortWordList == 4) {
      // Words that end alike stand together, ordered by their endings.
      words.SetSorted(false);
      for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
      words.SetSorted(true);
      words.SetSorted(false);
      for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
    }
  }

  // 13. The end of the run (also after an error in the loop).
  void EndRun() {
    if (state_.CaseRecords) state_.CaseRecords->Finish();
    if (state_.MonitorSubstitutions) {
      try {
        result_.LemmaReviewEnabled = WriteLemmaMonitor(state_.LemmaMonitor, input_.Folders.tempFolder);
      } catch (const FileError& e) {
        ShowErrorBox(ui_, e.what());
      }
    }
    result_.TreeButtonEnabled =
        !(state_.ValidCaseCount >= kTreeButtonLimit && state_.KeywordFreqList.Count() >= kTreeButtonLimit);
    endTime_->Set();
    ShowProgress(ui_, 0);
    FillWordGrid(state_);
    HideStopButton(ui_);
    if (!damaged_.Empty()) ui_.ShowWarning(damaged_.Message());
    dict_.Words = nullptr;
    tok_.Lemmas = TokenizerLemmas{};
    ui_.ProcessEvents();
  }

  RunState& state_;
  UiServices& ui_;
  std::chrono::steady_clock::time_point phaseStart_;  // of the benchmark's profile
  AnalysisOptions run_;  // the options as this run uses them
  const WordCountInput& input_;
  CompiledDictionary& dict_;
  WordCountResult result_;
  Tokenizer tok_;
  TokenizerLemmatization lemmatization_;  // read by tok_ until the end of the run
  Preprocessor preprocess_;
  OccurrenceUnit unit_ = OccurrenceUnit::SameCase;
  CaseRecordStore::Layout layout_;
  CaseRecordStore* store_ = nullptr;
  std::optional<CountEndTimeGuard> endTime_;
  std::optional<EventPump> pump_;
  DamagedRecords damaged_;
  CountFields fields_;
  bool catOn_ = false, exclOn_ = false;
  bool loopRan_ = false;
  double step_ = 100;

  // The record loop's working state.
  CaseCounterSetup setup_;
  CodeFilterOptions codeFilter_;
  Preprocessor* pre_ = nullptr;
  std::optional<CrossValueCheck> check_;
  const VariableInfoList* variables_ = nullptr;
  std::optional<CaseSampler> sampler_;
  bool atRecord_ = false;
  uint32_t keyNo_ = 0;
  int64_t pumpedWords_ = 0;
  std::atomic<bool> stopWork_{false};
  // The merged items, and for each counter its item numbers in them.
  WordMap<TargetEntry> targets_;
  std::vector<int> order_;  // items in the order of their first count
  // The tables below grow to millions of entries on the driving thread:
  // huge pages make their first touch cheap.
  std::vector<TargetCount, HugePageAllocator<TargetCount>> counts_;  // by item, as targets_
  std::vector<std::vector<int>> itemsOf_;
  bool mergeFailed_ = false;  // the merge thread's: a block's merge ended the count
  std::optional<CaseRowWriter> writer_;  // the per-case store's, with one counter
  std::vector<uint64_t> newHashes_;  // of a merged case's (or block's) new items
  // The raw forms matched in the merged cases (several counters may report
  // the same form).
  // They are sorted in runs as they come, with workers on the merge
  // thread (the driving thread has the reading to do), each run without
  // repeats: run k is
  // matchedForms_[formRuns_[k], formRuns_[k + 1]), the last one not
  // sorted yet.
  std::vector<std::string, HugePageAllocator<std::string>> matchedForms_;
  std::vector<size_t> formRuns_{0};
  BlockSums pending_;  // see AddPending
  BlockSummer pendingSummer_;
  int pendingWorker_ = 0;
};

}  // namespace wordcount_impl

CountFields FindCountFields(const XbaseRecord& fields, const std::vector<std::string>& textVariables,
                            const std::vector<std::string>& crossVariables, const std::string& weightVariable,
                            const VariableInfoList* variables) {
  CountFields out;
  std::string missing;
  for (const std::string& name : textVariables) {
    const auto f = fields.FieldIndex(name);
    if (!f) {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    out.Text.push_back(*f);
  }
  for (const std::string& name : crossVariables) {
    const auto f = fields.FieldIndex(name);
    if (!f) missing += (missing.empty() ? "" : ", ") + name;
    out.Cross.push_back(f ? *f : -1);
  }
  if (!weightVariable.empty()) {
    out.Weight = fields.FieldIndex(weightVariable);
    if (variables) out.WeightVar = variables->IndexOfVariable(weightVariable);
    if (!out.Weight) missing += (missing.empty() ? "" : ", ") + weightVariable;
  }
  if (out.Text.empty() || !missing.empty())
    out.Error = missing.empty() ? "No text variable to analyse." : "Variable not found: " + missing;
  return out;
}

std::optional<double> CaseWeightOf(const XbaseRecord& record, const CountFields& fields,
                                   const VariableInfoList& variables) {
  if (!fields.Weight) return 1.0;
  const auto w = wordcount_impl::NumberOf(record.FieldValue(*fields.Weight));
  if (!w || std::isnan(*w) || variables.IsMissingValue(fields.WeightVar, *w)) return std::nullopt;
  return w;
}

void UpdateWordSortCaptions(std::vector<std::string>& items, ShowMode show) {
  const bool included = show == ShowMode::Included;
  if (items.size() > 0) items[0] = included ? "Keyword" : "Word";
  if (items.size() > 4) items[4] = included ? "Keyword ending" : "Word ending";
}

std::vector<DictionaryItem> DictionaryItemsOf(const CategoryTree& tree) {
  std::vector<DictionaryItem> items;
  for (const CategoryItem* item : tree.Items()) {
    DictionaryItem d;
    d.Text = item->Text();
    d.Level = item->Level();
    d.Checked = item->Checked();
    d.Expanded = item->Expanded();
    items.push_back(std::move(d));
  }
  return items;
}

bool WriteLemmaMonitor(const FastStringList& monitor, const std::filesystem::path& tempFolder) {
  const std::filesystem::path file = tempFolder / kLemmaMonitorFile;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (monitor.Empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(monitor.Count()));
  for (int i = 0; i < monitor.Count(); ++i)
    lines.push_back(monitor.Strings(i) + "\t" + FormatGeneral(monitor.GetValue(i, 1)));
  WriteTextLines(file, lines);
  return true;
}

void ClearLemmaMonitor(FastStringList& monitor, const std::filesystem::path& tempFolder) {
  monitor.ClearStats();
  std::error_code ec;
  std::filesystem::remove(tempFolder / kLemmaMonitorFile, ec);
}

WordCountResult CountWords(RunState& state, const AnalysisOptions& options, const WordCountInput& input) {
  const PassRun pass(*state.Ui, kWordCountPass);
  if (!pass) {
    WordCountResult refused;
    refused.Refused = true;
    return refused;
  }
  return wordcount_impl::CountRun(state, options, input).Run();
}

}  // namespace lexi
