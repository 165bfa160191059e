// The classification model file, inflated by Python's zlib (an independent
// reader) and compared with hand-made goldens; beside the goldens, each
// section is checked against the fixture's own settings and model.
#include "classify/ModelExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "classify/Knn.h"
#include "classify/NaiveBayes.h"
#include "engine/NumberFormat.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace model_export_test {

namespace fs = std::filesystem;
using V = std::vector<double>;

// Splits CR LF text into lines and marks a last piece without CR LF, so "a\r\nb" gives {"a", "b<no
// CR LF>"} and a missing final line ending shows in a comparison.
std::vector<std::string> Lines(const std::string& crlfText) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < crlfText.size()) {
    const size_t end = crlfText.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(crlfText.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(crlfText.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// What /usr/bin/python3's zlib.decompress(data, -15) makes of a file.
std::string Inflated(const test::TestFolders& folders, const fs::path& packed) {
  // The script writes what it inflated to inflated.txt and prints "ok" only on success.
  const fs::path text = folders.root() / "inflated.txt";
  const std::string out = test::RunFixtureScript("classify/inflate_model.py", {packed.string(), text.string()});
  EXPECT_EQ(out, "ok\n");
  return test::ReadBytes(text);
}

// The lines that follow a section header, up to the next "[" line.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& header) {
  std::vector<std::string> out;
  auto it = std::find(lines.begin(), lines.end(), header);
  // A missing header returns one marker line, so the comparison names the missing section.
  if (it == lines.end()) return {"<missing " + header + ">"};
  // Empty lines belong to the section; only a line that starts with '[' ends it.
  for (++it; it != lines.end() && (it->empty() || it->front() != '['); ++it) out.push_back(*it);
  return out;
}

// Three features with weights 0.5, 2 and 1/3. Naive Bayes and k-NN models are sized for those
// three features, and class values 1 and 2 carry value labels.
struct Fixture {
  std::vector<std::string> names{"alpha", "beta", "gamma"};
  V weights{0.5, 2, 1.0 / 3};
  std::map<std::string, std::string> labels{{"1", "Male"}, {"2", "Female"}};
  TMyNaiveBayes nb{3};
  TKNN knn{3};

  // Method 0 gets the naive Bayes settings (value kind 1, weighting 1, K "30"); any other method
  // gets k-NN's (0, 0, "7").
  ClassificationModelInput Input(int method) {
    ClassificationModelInput in;
    in.CategorizationModelSection = {"SETTINGS\tline", "[Statistics]", "Cases\t3"};
    in.Method = method;
    in.MethodText = method == 0 ? "Naive Bayes" : "K-Nearest Neighbour";
    in.ValueKind = method == 0 ? 1 : 0;
    in.Weighting = method == 0 ? 1 : 0;
    in.KText = method == 0 ? "30" : "7";
    in.FeatureNames = names;
    in.Weights = weights;
    in.NaiveBayes = &nb;
    in.Knn = &knn;
    // An unlabelled value stands for itself.
    in.LabelOf = [this](const std::string& v) { return labels.count(v) ? labels.at(v) : v; };
    in.DataFile = "/data/STUDY.DBF";
    in.TextVariables = {"T1", "T2"};
    in.ClassVariable = "SEX";
    in.ValueLabelLines = {"1 = 'Male'", "2 = 'Female'"};
    return in;
  }
};

// Two documents of class "1" and one of class "2", all in fold 0.
void TrainNaiveBayes(TMyNaiveBayes& nb) {
  nb.Train("1", V{2, 0, 1}, 0);
  nb.Train("2", V{0, 3, 0.5}, 0);
  nb.Train("1", V{1, 1, 0}, 0);
}

struct Case {
  const char* name;
  int method;
  std::vector<bool> active;
  const char* golden;
};

TEST(ClassificationModel, InflatedByAnIndependentReaderEqualsTheGolden) {
  const std::vector<Case> cases{
      {"naive Bayes", 0, {true, false, true}, "classify/model_nb.golden"},
      {"k nearest neighbours", 1, {true, true, false}, "classify/model_knn.golden"},
      {"no active feature", 0, {false, false, false}, "classify/model_none.golden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestFolders folders;
    Fixture f;
    TrainNaiveBayes(f.nb);
    f.knn.AddDocument(7, 0, V{3, 0, 4}, "1");
    f.knn.AddDocument(9, 0, V{0, 2, 0}, "2");
    // Both models get the same active flags, because the [Attributes] section lists only active
    // features.
    for (int i = 0; i < 3; ++i) {
      f.nb.SetFeatureActive(i, c.active[size_t(i)]);
      f.knn.SetFeatureActive(i, c.active[size_t(i)]);
    }
    const ClassificationModelInput in = f.Input(c.method);
    const fs::path file = ClassificationModelFileName(folders.root() / "model.wcl");
    // The ".wcl" extension becomes ".wclas".
    EXPECT_EQ(file.filename(), "model.wclas");
    SaveClassificationModel(file, ClassificationModelLines(in));
    const std::string text = Inflated(folders, file);
    EXPECT_EQ(text, test::ReadBytes(test::Fixture(c.golden)));

    // The sections against the fixture itself.
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 4u);
    // The categorization section is copied verbatim as the first three lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), in.CategorizationModelSection);
    EXPECT_EQ(Section(lines, "[Classifier settings]"),
              (std::vector<std::string>{"Method\t" + in.MethodText, "Data\t" + std::to_string(in.ValueKind),
                                        "Weight\t" + std::to_string(in.Weighting), "NbKN\t" + in.KText,
                                        "Uniform\tT"}));
    std::vector<std::string> attributes;
    for (int i = 0; i < 3; ++i)
      if (c.active[size_t(i)]) attributes.push_back(f.names[size_t(i)] + "\t" + FormatGeneral(f.weights[size_t(i)]));
    EXPECT_EQ(Section(lines, "[Attributes]"), attributes);
    if (c.method == 1) {
      EXPECT_EQ(Section(lines, "[Database]"), (std::vector<std::string>{in.DataFile, "T1\tT2", in.ClassVariable}));
      EXPECT_EQ(Section(lines, "[Labels]"), in.ValueLabelLines);
      std::vector<std::string> dump;
      f.knn.Dump(dump);
      // The k-NN model's dump makes up the end of the file.
      EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(dump.size()), lines.end()), dump);
    } else {
      EXPECT_EQ(Section(lines, "[Database]"), (std::vector<std::string>{"<missing [Database]>"}));
      // The class labels are the value labels.
      EXPECT_EQ(f.nb.Class(0).Label, "Male");
      EXPECT_EQ(f.nb.Class(1).Label, "Female");
      auto attr = std::find(lines.begin(), lines.end(), "[Attributes]");
      ASSERT_NE(attr, lines.end());
      // The naive Bayes section directly follows the attributes.
      EXPECT_EQ(*(attr + 1 + static_cast<long>(attributes.size())), "[Naive bayes]");
    }
  }
}

TEST(ClassificationModel, MethodsWithoutAModelEndAfterTheSettings) {
  Fixture f;
  for (int method : {2, 3}) {
    ClassificationModelInput in = f.Input(0);
    in.Method = method;
    in.MethodText = "Other";
    const std::vector<std::string> lines = ClassificationModelLines(in);
    // The 3 categorization lines, the settings header and its five settings: methods 2 and 3 write
    // no model after them.
    ASSERT_EQ(lines.size(), 3u + 6u);
    EXPECT_EQ(lines.back(), "Uniform\tT");
  }
  ClassificationModelInput in = f.Input(1);
  // Uniform prints as T or F.
  in.Uniform = false;
  in.ValueLabelLines.clear();  // a class variable without labels
  const std::vector<std::string> lines = ClassificationModelLines(in);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Uniform\tF"), lines.end());
  // With no label lines, the [Labels] header is still written but has nothing under it.
  EXPECT_EQ(Section(lines, "[Labels]"), std::vector<std::string>{});
}

TEST(ClassificationModel, AFileThatCannotBeWrittenIsAnErrorAndTheOldFileStays) {
  test::TestFolders folders;
  // The longest name the folder takes leaves no room for the work file
  // written beside it, whoever runs the test.
  const std::string name = std::string(250 - 6, 'm') + ".wclas";
  const fs::path file = folders.Write(name, "previous");
  try {
    SaveClassificationModel(file, {"a"});
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    // The error names the model file.
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(file), "previous");
  // A name that can be written replaces the earlier file whole.
  const fs::path other = folders.Write("m.wclas", "previous");
  SaveClassificationModel(other, {"a", "b"});
  // Each line is written with CR LF, and the previous contents are gone.
  EXPECT_EQ(Inflated(folders, other), "a\r\nb\r\n");
}

}  // namespace model_export_test
}  // namespace lexi
