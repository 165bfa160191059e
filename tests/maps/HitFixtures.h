#pragma once
// A small store of per-case keyword records and the data file behind it,
// shared by the case list and hit list tests:
//   rec  REGION  NAME   TEXT                 NOTE (memo)
//   1    1       Ann    alpha beta           first note
//   2    2       Bob    alpha gamma          second note
//   3    1       Cy     beta gamma           (empty)
//   4    3       Di     alpha                fourth
//   5    2       Ed     beta                 fifth, alpha
//   6    (blank) Fay    alpha                (empty)
// REGION's value labels: 1 North, 2 South (3 has none). The store counts
// TEXT as text variable 1 and NOTE as text variable 2, with REGION as its
// one cross variable, missing values included (case 6 is "Missing").
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CaseRecords.h"
#include "engine/HostVariables.h"
#include "platform/DbfTable.h"

namespace lexi::hit_fixtures {

struct HitCase {
  uint32_t rec;
  double region;  // NaN: blank
  const char* name;
  const char* text;
  const char* note;
};

inline const std::vector<HitCase>& Cases() {
  static const std::vector<HitCase> cases = {
      {1, 1, "Ann", "alpha beta", "first note"},   {2, 2, "Bob", "alpha gamma", "second note"},
      {3, 1, "Cy", "beta gamma", ""},              {4, 3, "Di", "alpha", "fourth"},
      {5, 2, "Ed", "beta", "fifth, alpha"},        {6, std::nan(""), "Fay", "alpha", ""},
  };
  return cases;
}

inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    while (!w.empty() && w.back() == ',') w.pop_back();
    out.push_back(w);
  }
  return out;
}

// The store of the records: the keywords of TEXT (variable 1) and, with
// two text variables, of NOTE (variable 2).
inline std::unique_ptr<CaseRecordStore> MakeStore(bool onDisk, const std::filesystem::path& temp, int textVars) {
  CaseRecordStore::Layout layout;
  layout.textVarCount = textVars;
  layout.crossVarCount = 1;
  auto store = std::make_unique<CaseRecordStore>(layout, onDisk, temp);
  const std::vector<std::string> keywords = {"alpha", "beta", "gamma"};
  auto isKeyword = [&](const std::string& w) {
    for (const std::string& k : keywords)
      if (k == w) return true;
    return false;
  };
  for (const HitCase& c : Cases()) {
    store->BeginCase(c.rec, {CrossValue::Num(c.region)});
    double total = 0;
    for (const std::string& w : Words(c.text)) {
      ++total;
      if (isKeyword(w)) store->AddCount(w, 1, 1, 1.0);
    }
    if (textVars > 1) {
      for (const std::string& w : Words(c.note)) {
        ++total;
        if (isKeyword(w)) store->AddCount(w, 2, 1, 1.0);
      }
    }
    store->EndCase(total);
  }
  store->Finish();
  return store;
}

inline VariableInfoList Labels() {
  VariableInfoList v;
  VariableInfo region;
  region.Name = "REGION";
  region.ValueLabels = {"1 = 'North'", "2 = 'South'"};
  v.Append(region);
  VariableInfo name;
  name.Name = "NAME";
  v.Append(name);
  return v;
}

// The data file (with its memo file).
inline std::filesystem::path MakeDataFile(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "HITS.DBF";
  auto t = DbfTable::Create(file, {{"REGION", 'N', 4, 0}, {"NAME", 'C', 10, 0}, {"TEXT", 'C', 40, 0},
                                   {"NOTE", 'M', 10, 0}});
  for (const HitCase& c : Cases()) {
    t->Append();
    if (!std::isnan(c.region)) t->SetNumber(0, c.region);
    t->SetString(1, c.name);
    t->SetString(2, c.text);
    t->SetString(3, c.note);
    t->Post();
  }
  t->Close();
  return file;
}

}  // namespace lexi::hit_fixtures
