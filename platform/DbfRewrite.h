#pragma once
// A change over many records of a table made whole or not at all, also when
// the program is killed: the new table, its memo file and the files that
// describe it are made as one set in a work folder beside the table and then
// put in the place of the old ones.
//
// The work folder ".<table name>.new-XXXXXX" holds the new table under the
// table's own name, a copy of the memo file that only grows (every block of
// the old one stays byte for byte, so the old table reads the same through
// the new memo file; a rewrite that writes no memo uses the memo file itself
// under a second name) and any further files of the set. Commit flushes every
// file and then writes the folder's list of renames, "SET.LST": from that
// moment the set is decided. The files are renamed over their targets, the
// memo file first and the table last, and the folder is removed. A program
// killed before the list was complete leaves only the folder, which the next
// opening removes; one killed after it leaves renames that the next opening
// makes (FinishTableRewrites). Nothing else ever writes into the old table,
// so its index files stay true: records keep their numbers and order.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DbfTable.h"

namespace lexi {

class DbfRewrite {
 public:
  // Makes the work folder and in it the table with the fields added (blank)
  // and the copy of its memo file, and opens the new table for writing.
  // The caller holds the table open for writing (its lock) until Commit
  // returns or the rewrite is dropped. `progress` receives the percentage
  // of the records copied. Throws DbfError (nothing is changed).
  // A rewrite that writes no memo (writesMemos false) uses the memo file as
  // it is, through a second name, instead of a copy.
  // A filler fills every counted record of the new table while it is
  // made (in the copy that adds the fields, else in one pass after it).
  DbfRewrite(const std::filesystem::path& table, const std::vector<DbfFieldSpec>& added,
             const std::function<void(int percent)>& progress = {}, bool writesMemos = true,
             DbfRecordFiller* filler = nullptr);
  // A rewrite that was not committed removes its work folder.
  ~DbfRewrite();
  DbfRewrite(const DbfRewrite&) = delete;
  DbfRewrite& operator=(const DbfRewrite&) = delete;

  // The new table: every change goes here.
  DbfTable& Table() { return *table_; }
  // A further file of the set (".STR", ".VLB"): `bytes` replace `target`,
  // a file in the table's folder, together with the table.
  void AddFile(const std::filesystem::path& target, std::string_view bytes);
  // Puts the set in place. Throws DbfError naming the file and the system's
  // reason; before the list of renames is written nothing has changed,
  // after it the set is completed at the next opening of the table.
  void Commit();

 private:
  struct Member {
    std::string name;              // in the work folder
    std::filesystem::path target;  // beside the table
    mode_t mode = 0600;
  };
  void Abandon() noexcept;

  std::filesystem::path tablePath_;
  std::filesystem::path folder_;
  std::unique_ptr<DbfTable> table_;
  std::vector<Member> members_;  // in the order of the renames, the table last
  bool committed_ = false;
};

// Completes the sets that rewrites of `table` decided but did not put in
// place, and removes the work folders of rewrites that were not decided (a
// program killed while it worked). Leaves them while another program holds
// the table's lock. Throws DbfError when a decided set cannot be completed.
void FinishTableRewrites(const std::filesystem::path& table);

}  // namespace lexi
