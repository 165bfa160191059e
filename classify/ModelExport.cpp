/*
 * Builds the text lines of a classification model file and writes them. The categorization model's
 * lines come first, then a settings section. Method 0 with a naive-Bayes classifier, or method 1
 * with a kNN classifier, then adds an attributes section and the classifier's own dump; any other
 * method, or a missing classifier, ends the file with the settings section. Before its dump, the
 * naive-Bayes class labels are written into the classifier object itself, so the call changes that
 * object.
 */
#include "classify/ModelExport.h"

#include <algorithm>

#include "classify/Knn.h"
#include "classify/NaiveBayes.h"
#include "engine/NumberFormat.h"
#include "platform/PackedList.h"

namespace lexi {

namespace model_export_impl {

// One line per active feature: the feature, TAB, its weight.
template <class Classifier>
void AddAttributes(const ClassificationModelInput& in, const Classifier& classifier, int featureCount,
                   std::vector<std::string>& lines) {
  lines.emplace_back("[Attributes]");
  // Features past the end of the name list are not written, and a named feature without a weight
  // is written with weight 0.
  const int n = std::min<int>(featureCount, static_cast<int>(in.FeatureNames.size()));
  for (int i = 0; i < n; ++i) {
    if (!classifier.IsFeatureActive(i)) continue;
    const double w = static_cast<size_t>(i) < in.Weights.size() ? in.Weights[static_cast<size_t>(i)] : 0.0;
    lines.push_back(in.FeatureNames[static_cast<size_t>(i)] + '\t' + FormatGeneral(w));
  }
}

void Append(std::vector<std::string>& lines, std::vector<std::string>&& more) {
  for (std::string& l : more) lines.push_back(std::move(l));
}

}  // namespace model_export_impl

std::vector<std::string> ClassificationModelLines(const ClassificationModelInput& in) {
  namespace impl = model_export_impl;
  std::vector<std::string> lines = in.CategorizationModelSection;
  lines.emplace_back("[Classifier settings]");
  lines.push_back("Method\t" + in.MethodText);
  lines.push_back("Data\t" + std::to_string(in.ValueKind));
  lines.push_back("Weight\t" + std::to_string(in.Weighting));
  lines.push_back("NbKN\t" + in.KText);
  lines.push_back(std::string("Uniform\t") + (in.Uniform ? "T" : "F"));
  std::vector<std::string> dump;
  if (in.Method == 0 && in.NaiveBayes) {
    TMyNaiveBayes& nb = *in.NaiveBayes;
    impl::AddAttributes(in, nb, nb.FeatureCount, lines);
    // Without LabelOf, each class's label is its own name.
    for (int k = 0; k < nb.ClassCount(); ++k)
      nb.Class(k).Label = in.LabelOf ? in.LabelOf(nb.ClassName(k)) : nb.ClassName(k);
    nb.Dump(dump);
    impl::Append(lines, std::move(dump));
  } else if (in.Method == 1 && in.Knn) {
    impl::AddAttributes(in, *in.Knn, in.Knn->FeatureCount, lines);
    lines.emplace_back("[Database]");
    lines.push_back(in.DataFile);
    std::string texts;
    // The text variables share one line, joined by TABs, with no leading TAB.
    for (size_t i = 0; i < in.TextVariables.size(); ++i) texts += (i ? "\t" : "") + in.TextVariables[i];
    lines.push_back(std::move(texts));
    lines.push_back(in.ClassVariable);
    lines.emplace_back("[Labels]");
    lines.insert(lines.end(), in.ValueLabelLines.begin(), in.ValueLabelLines.end());
    in.Knn->Dump(dump);
    impl::Append(lines, std::move(dump));
  }
  return lines;
}

std::filesystem::path ClassificationModelFileName(const std::filesystem::path& chosen) {
  std::filesystem::path file = chosen;
  // replace_extension swaps any existing extension: "model.txt" and "model" both become
  // "model.wclas".
  file.replace_extension(".wclas");
  return file;
}

void SaveClassificationModel(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  SavePackedList(file, lines);
}

}  // namespace lexi
