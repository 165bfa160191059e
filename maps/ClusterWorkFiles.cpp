#include "maps/ClusterWorkFiles.h"

#include <charconv>

#include "engine/NumberFormat.h"
#include "platform/TextFile.h"

namespace lexi {

namespace workfile_detail {

void AppendInteger(std::string& line, int64_t value) {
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

void WriteKeywordCrossCells(AtomicFileWriter& out, int n, const KeywordCell& cell) {
  std::string line;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      int64_t a = 0;
      double s = 0;
      cell(i, j, a, s);
      line.clear();
      workfile_detail::AppendInteger(line, a);
      line += '\t';
      line += i == j ? std::string("1") : FormatGeneral(s);
      line += "\r\n";
      out.Write(line);
    }
}

void WriteSecondOrderCrossCells(AtomicFileWriter& out, SingleMatrix& similarity, int n) {
  std::string line;
  for (int i = 1; i <= n; ++i) {
    const float* row = similarity.RowCells(i);
    for (int j = 1; j <= n; ++j) {
      line = "1\t";
      line += i == j ? std::string("1") : FormatGeneral(static_cast<double>(row[j - 1]));
      line += "\r\n";
      out.Write(line);
    }
  }
}

void WriteCaseCrossCells(AtomicFileWriter& out, SingleMatrix& similarity, int n) {
  std::string line;
  for (int i = 1; i <= n; ++i) {
    const float* row = similarity.RowCells(i);
    for (int j = 1; j <= n; ++j) {
      const double s = static_cast<double>(row[j - 1]);
      line = s != 0 ? "1\t" : "0\t";
      line += FormatGeneral(s);
      line += "\r\n";
      out.Write(line);
    }
  }
}

void WriteMapDissimilarities(AtomicFileWriter& out, SingleMatrix& similarity, int n) {
  std::string line;
  for (int i = 1; i < n; ++i) {
    const float* row = similarity.RowCells(i);
    for (int j = i + 1; j <= n; ++j) {
      line = FormatGeneral(1.0 - static_cast<double>(row[j - 1]));
      line += "\r\n";
      out.Write(line);
    }
  }
}

void WriteClusterFile(AtomicFileWriter& out, const std::vector<std::string>& names, const ClusterSteps& steps,
                      const std::vector<int>& leafOrder) {
  std::vector<std::string> ordered;
  ordered.reserve(leafOrder.size());
  for (int item : leafOrder) ordered.push_back(names[static_cast<std::size_t>(item - 1)]);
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

}  // namespace lexi
