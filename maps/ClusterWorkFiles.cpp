/*
 * Writes the work files of a clustering in their CRLF text layouts, then puts a set of them in
 * place together. Each file gets a count line and the names, followed by matrix cells, map
 * dissimilarities or merge steps. Each matrix row is gathered into one string and written at once.
 * CommitWorkFileSet first hard-links every existing target under a hidden ".before" name, then
 * commits the writers in order; on failure it moves the kept files back, so a failed set does not
 * mix two runs.
 */
#include "maps/ClusterWorkFiles.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "engine/NumberFormat.h"
#include "platform/FileSystemCalls.h"
#include "platform/TextFile.h"

namespace lexi {

namespace workfile_detail {

void AppendInteger(std::string& line, int64_t value) {
  // 24 characters hold any int64 value, whose longest text (the minimum, with its sign) is 20
  // characters.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line.append(digits, end);
}

}  // namespace workfile_detail

void WriteItemHeader(AtomicFileWriter& out, const std::vector<std::string>& names) {
  std::string line;
  workfile_detail::AppendInteger(line, static_cast<int64_t>(names.size()));
  line += "\r\n";
  out.Write(line);
  for (const std::string& name : names) {
    out.Write(name);
    out.Write("\r\n");
  }
}

// The lines of one matrix row are gathered in a string and written at once;
// numbers go straight into it.
void WriteKeywordCrossCells(AtomicFileWriter& out, int n, const KeywordCell& cell) {
  std::string lines;
  for (int i = 1; i <= n; ++i) {
    lines.clear();
    for (int j = 1; j <= n; ++j) {
      int64_t a = 0;
      double s = 0;
      // cell gives the co-occurrence count and the similarity of items i and j, both 1-based.
      cell(i, j, a, s);
      workfile_detail::AppendInteger(lines, a);
      lines += '\t';
      // The diagonal similarity is written as 1 whatever the cell returned.
      if (i == j)
        lines += '1';
      else
        AppendGeneral(lines, s);
      lines += "\r\n";
    }
    out.Write(lines);
  }
}

void WriteSecondOrderCrossCells(AtomicFileWriter& out, SingleMatrix& similarity, int n) {
  std::string lines;
  for (int i = 1; i <= n; ++i) {
    // Rows are taken by 1-based number, but cells within a row are 0-based, hence row[j - 1].
    const float* row = similarity.RowCells(i);
    lines.clear();
    for (int j = 1; j <= n; ++j) {
      lines += "1\t";
      if (i == j)
        lines += '1';
      else
        AppendGeneral(lines, static_cast<double>(row[j - 1]));
      lines += "\r\n";
    }
    out.Write(lines);
  }
}

void WriteCaseCrossCells(AtomicFileWriter& out, SingleMatrix& similarity, int n) {
  std::string lines;
  for (int i = 1; i <= n; ++i) {
    const float* row = similarity.RowCells(i);
    lines.clear();
    for (int j = 1; j <= n; ++j) {
      const double s = static_cast<double>(row[j - 1]);
      // A case pair counts as co-occurring exactly when its similarity is nonzero. The diagonal is
      // not forced to 1 here.
      lines += s != 0 ? "1\t" : "0\t";
      AppendGeneral(lines, s);
      lines += "\r\n";
    }
    out.Write(lines);
  }
}

void WriteMapDissimilarities(AtomicFileWriter& out, SingleMatrix& similarity, int n) {
  std::string lines;
  for (int i = 1; i < n; ++i) {
    const float* row = similarity.RowCells(i);
    lines.clear();
    // Only pairs with j > i are written, row by row, each as 1 minus the similarity. For n = 3
    // that gives three lines, for (1,2), (1,3) and (2,3).
    for (int j = i + 1; j <= n; ++j) {
      AppendGeneral(lines, 1.0 - static_cast<double>(row[j - 1]));
      lines += "\r\n";
    }
    out.Write(lines);
  }
}

void WriteClusterFile(AtomicFileWriter& out, const std::vector<std::string>& names, const ClusterSteps& steps,
                      const std::vector<int>& leafOrder) {
  std::vector<std::string> ordered;
  ordered.reserve(leafOrder.size());
  for (int item : leafOrder) ordered.push_back(names[static_cast<std::size_t>(item - 1)]);
  // The header lists the names in leaf order, while the merge lines keep item-order numbers; this
  // is the layout ReadClusterFileLines expects.
  WriteItemHeader(out, ordered);
  std::string line;
  for (const ClusterMerge& m : steps.Merges) {
    line.clear();
    workfile_detail::AppendInteger(line, m.a);
    line += ' ';
    workfile_detail::AppendInteger(line, m.b);
    line += "\r\n";
    out.Write(line);
  }
}

void WriteLines(AtomicFileWriter& out, const std::vector<std::string>& lines) { out.Write(JoinLinesCrlf(lines)); }

namespace workfile_detail {

// A file the set replaces, under its second name until the set is in place.
struct Kept {
  std::filesystem::path target;
  std::filesystem::path before;  // empty: there was no such file
};

std::filesystem::path BeforeName(const std::filesystem::path& target) {
  return target.parent_path() / ("." + target.filename().string() + ".before");
}

}  // namespace workfile_detail

void CommitWorkFileSet(const std::vector<AtomicFileWriter*>& files) {
  using workfile_detail::Kept;
  std::vector<Kept> kept;
  const auto forget = [&] {
    std::error_code ignored;
    for (const Kept& k : kept)
      if (!k.before.empty()) std::filesystem::remove(k.before, ignored);
  };
  for (AtomicFileWriter* f : files) {
    Kept k{f->Target(), {}};
    std::error_code ec;
    // The old file is kept through a hard link, so nothing is copied and the target keeps its old
    // content until its writer commits.
    if (std::filesystem::exists(k.target, ec)) {
      k.before = workfile_detail::BeforeName(k.target);
      // Any leftover link from an earlier attempt is removed first, since link fails when the new
      // name already exists.
      std::filesystem::remove(k.before, ec);
      if (::link(k.target.c_str(), k.before.c_str()) != 0) {
        // errno is saved first because the removals in forget may change it.
        const int err = errno;
        forget();
        throw FileError("Cannot write file " + k.target.string() + ": " + std::strerror(err));
      }
    }
    kept.push_back(std::move(k));
  }
  size_t done = 0;
  try {
    for (; done < files.size(); ++done) files[done]->Commit();
  } catch (const FileError&) {
    // Back to the files of the run before, as far as the system lets us.
    for (size_t i = 0; i < done; ++i) {
      std::error_code ignored;
      // Only files already committed are touched; later targets still hold their old content. A
      // committed file is replaced by its kept file when one exists and the rename succeeds;
      // otherwise the new file is removed.
      if (!kept[i].before.empty() && FileCalls().Rename(kept[i].before.c_str(), kept[i].target.c_str()) == 0)
        kept[i].before.clear();
      else  // a file missing is better than one of another run
        std::filesystem::remove(kept[i].target, ignored);
    }
    forget();
    throw;
  }
  // After success the links are no longer needed, since the targets now hold the new files.
  forget();
}

}  // namespace lexi
