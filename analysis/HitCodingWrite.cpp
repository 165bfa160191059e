// Writing code bookmarks into the data file: the rows grouped by document,
// each document read, patched and written once.
#include "analysis/HitCoding.h"

#include <algorithm>
#include <map>

#include "engine/DataFileWrite.h"
#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/RtfPatch.h"

namespace lexi {

namespace hit_coding {

// One document to patch: its record and field, and its hits in row order.
struct Document {
  // Record number of the case, as read from the hit row's first column.
  uint32_t recNo = 0;
  // Spelled as in the first row of this document; the grouping key upper-cases it.
  std::string variable;
  std::vector<size_t> rows;
  // Pointers into the request's hits, which must outlive the coder; index i belongs to rows[i].
  std::vector<const std::vector<std::string>*> cells;  // of each row
};

// One coding run: Run groups the hits into documents, opens the data file for writing, codes each
// document through CodeDocument and Write, then reopens the file for reading. docs_, guard_, day_
// and out_ are shared across these steps.
class Coder {
 public:
  Coder(TDM& dm, const CodingRequest& request, UiServices& ui, CodingRandom& random)
      : dm_(dm), req_(request), ui_(ui), random_(random) {}

  CodingOutcome Run() {
    Group();
    if (docs_.empty()) return Finish();
    // Taken once, so every bookmark of the run carries the same day number.
    day_ = DayNumber(ui_.WallNow());
    // The data file is opened for writing before anything changes, so a
    // file that cannot be written changes nothing.
    try {
      ReopenTable1(dm_, DbfTable::Mode::Write);
    } catch (const DbfError& e) {
      out_.Error = CannotWriteDataFileMessage(req_.DataFile, e.what());
      // Nothing was written, so every grouped row is reported; rows rejected by Group keep their
      // own reason.
      for (const Document& d : docs_) NotCoded(d.rows, "not written");
      return Finish();
    }
    // Made only after the table is open for writing; its Refusal is asked for each document just
    // before that document is patched.
    guard_ = MakeDataFileWriteGuard(dm_.Table1(), req_.IndexFile, &dm_.Table1Cursor().Order());
    for (size_t d = 0; d < docs_.size(); ++d) {
      // After a stop or an error, each remaining document's rows are reported without being read;
      // a stop takes precedence over the error for the reason given.
      if (ui_.StopRequested()) out_.Stopped = true;
      if (out_.Stopped || !out_.Error.empty()) {
        NotCoded(docs_[d].rows, out_.Stopped ? "stopped" : "not written");
        continue;
      }
      // Progress is the share of documents begun, e.g. 25 before the second of four; a single
      // document shows none.
      if (docs_.size() > 1) {
        ui_.ShowProgress(100.0 * static_cast<double>(d) / static_cast<double>(docs_.size()));
        ui_.ProcessEvents();
      }
      CodeDocument(docs_[d]);
    }
    if (docs_.size() > 1) ui_.ShowProgress(0);
    // The table is reopened for reading even after a failure; this error is kept only when no
    // earlier one was recorded.
    try {
      ReopenTable1(dm_, DbfTable::Mode::Read);
    } catch (const DbfError& e) {
      if (out_.Error.empty()) out_.Error = "The data file " + req_.DataFile.string() + " could not be opened again: " + e.what();
    }
    return Finish();
  }

 private:
  void NotCoded(const std::vector<size_t>& rows, const std::string& why) {
    for (size_t r : rows) out_.NotCoded.emplace_back(r, why);
  }

  // The rows as documents (record and text variable), in the order of
  // their first rows.
  void Group() {
    // Keyed by record and upper-cased variable, so "text" and "TEXT" on one record are one
    // document; the value is the position in docs_, which keeps first-row order.
    std::map<std::pair<uint32_t, std::string>, size_t> index;
    for (const CodingHit& hit : req_.Hits) {
      const size_t row = hit.Row;
      const std::vector<std::string>& cells = hit.Cells;
      // A missing or non-digit case column gives 0, which the check below rejects.
      const int64_t recNo = cells.empty() ? 0 : HitNumber(cells[0]).value_or(0);
      const std::string variable = HitVariable(cells, req_.Unit);
      // The upper bound keeps the cast to the uint32_t record number exact.
      if (recNo < 1 || recNo > UINT32_MAX || variable.empty()) {
        out_.NotCoded.emplace_back(row, "not a hit of the search");
        continue;
      }
      const auto key = std::make_pair(static_cast<uint32_t>(recNo), cp1252::ToUpper(variable));
      auto [it, added] = index.emplace(key, docs_.size());
      if (added) docs_.push_back(Document{key.first, variable, {}});
      docs_[it->second].rows.push_back(row);
      docs_[it->second].cells.push_back(&cells);
    }
  }

  void CodeDocument(const Document& doc) {
    DbfTable& t = dm_.Table1();
    const std::optional<int> field = t.FieldIndex(doc.variable);
    if (!field) return NotCoded(doc.rows, "the data file has no variable " + doc.variable);
    // A record number past the table's count, or a deleted record, gets the same reason and leaves
    // the field untouched.
    if (doc.recNo > t.RecordCount()) return NotCoded(doc.rows, "its record can no longer be reached");
    std::string rtf;
    try {
      t.Go(doc.recNo);
      if (t.Deleted()) return NotCoded(doc.rows, "its record can no longer be reached");
      rtf = t.GetString(*field);
    } catch (const DbfError& e) {
      return NotCoded(doc.rows, std::string("its text cannot be read: ") + e.what());
    }
    // A refusal sets the run's error, so the loop in Run reports every later document as not
    // written.
    if (const std::optional<std::string> refusal = guard_.Refusal(t, doc.variable)) {
      out_.Error = *refusal;
      return NotCoded(doc.rows, "not written");
    }
    // The text first; then only the RTF around the bookmarks' ends.
    const RtfText plain = ReadRtf(rtf, RtfReadParts{.spans = false, .document = false, .spansAt = {}});
    if (!plain.isRtf) return NotCoded(doc.rows, "its text is not a rich-text (RTF) document");
    std::vector<RtfBookmarkSpan> marks;
    std::vector<size_t> coded;
    for (size_t i = 0; i < doc.rows.size(); ++i) {
      const size_t row = doc.rows[i];
      const std::optional<TextSpan> span = HitSpan(plain.text, req_.Unit, *doc.cells[i]);
      // A hit not found is dropped alone; the document's other hits are still coded.
      if (!span) {
        out_.NotCoded.emplace_back(row, "its text is no longer in the document where it was found");
        continue;
      }
      // Each bookmark draws its own random number, so names of one code, day and user still
      // differ.
      marks.push_back({CodeBookmarkName(req_.Code, day_, req_.User, random_.Next()), span->Start, span->Length});
      coded.push_back(row);
    }
    // When no hit of the document was found, nothing is written and the field stays as it was.
    if (marks.empty()) return;
    std::string patched;
    try {
      // A patch error marks only the rows that had spans and sets no run error, so the run goes on
      // with the next document.
      patched = InsertRtfBookmarks(rtf, ReadRtfForBookmarks(rtf, marks, plain.text.size()), marks);
    } catch (const RtfPatchError& e) {
      return NotCoded(coded, std::string("the bookmark cannot be inserted: ") + e.what());
    }
    Write(t, *field, patched, coded);
  }

  void Write(DbfTable& t, int field, const std::string& patched, const std::vector<size_t>& rows) {
    try {
      t.SetMemo(field, patched);
      t.Post();
    } catch (const DbfError& e) {
      t.Cancel();  // the record keeps its old text
      out_.Error = "The coded text could not be written to the data file " + req_.DataFile.string() + ": " + e.what();
      return NotCoded(rows, "not written");
    }
    // Rows count as coded only after Post succeeds.
    out_.Coded.insert(out_.Coded.end(), rows.begin(), rows.end());
    ++out_.DocumentsWritten;
  }

  CodingOutcome Finish() {
    // Coded rows come out ascending; the stable sort keeps the reasons of a repeated row in the
    // order they were given.
    std::sort(out_.Coded.begin(), out_.Coded.end());
    std::stable_sort(out_.NotCoded.begin(), out_.NotCoded.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // out_ is moved out, so a Coder is meant for a single Run.
    return std::move(out_);
  }

  TDM& dm_;
  const CodingRequest& req_;
  UiServices& ui_;
  CodingRandom& random_;
  std::vector<Document> docs_;
  DataFileWriteGuard guard_;
  int64_t day_ = 0;
  CodingOutcome out_;
};

}  // namespace hit_coding

std::vector<CodingHit> HitsOfRows(const std::vector<std::vector<std::string>>& grid, const std::vector<size_t>& rows) {
  std::vector<CodingHit> hits;
  hits.reserve(rows.size());
  for (size_t row : rows)
    if (row > 0 && row < grid.size()) hits.push_back({row, grid[row]});
  return hits;
}

CodingOutcome CodeHits(TDM& dm, const CodingRequest& request, UiServices& ui, CodingRandom& random) {
  const PassRun pass(ui, kCodingPass, true);  // the caller shows the error
  // While another pass runs, nothing is coded and the outcome carries only the refusal message.
  if (!pass) {
    CodingOutcome refused;
    refused.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return refused;
  }
  return hit_coding::Coder(dm, request, ui, random).Run();
}

std::string CodingMessage(const CodingOutcome& outcome) {
  if (outcome.Error.empty() && outcome.NotCoded.empty()) return {};
  std::string text = outcome.Error;
  if (!outcome.NotCoded.empty()) {
    // A blank line separates the error from the list; lines end in CR LF.
    if (!text.empty()) text += "\r\n\r\n";
    text += outcome.NotCoded.size() == 1 ? "This hit was not coded:" : "These hits were not coded:";
    // At most 20 rows are listed; e.g. 25 uncoded rows give 20 lines and "and 5 more."
    const size_t shown = std::min<size_t>(outcome.NotCoded.size(), 20);
    for (size_t i = 0; i < shown; ++i) {
      const auto& [row, why] = outcome.NotCoded[i];
      text += "\r\nHit " + std::to_string(row) + ": " + why;
    }
    if (shown < outcome.NotCoded.size())
      text += "\r\nand " + std::to_string(outcome.NotCoded.size() - shown) + " more.";
  }
  return text;
}

}  // namespace lexi
