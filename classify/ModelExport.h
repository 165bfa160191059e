#pragma once
// The classification model file ".wclas": the categorization model of the
// last count, the classifier's settings and, for naive Bayes and k nearest
// neighbours, the active features with their weights and the learned
// model, as text lines packed into one raw deflate stream. The file is
// written only; nothing reads it back.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class TKNN;
class TMyNaiveBayes;

inline constexpr std::string_view kClassificationModelFilter = "Classification model (*.wclas)|*.wclas";

struct ClassificationModelInput {
  std::vector<std::string> CategorizationModelSection;  // as the categorization-model export writes it
  int Method = 0;               // 0 naive Bayes, 1 k nearest neighbours, 2, 3 nothing learned
  std::string MethodText;       // the method box's text
  int ValueKind = 0;            // `LearnUsing`
  int Weighting = 0;            // `isIDF`
  std::string KText = "30";     // the "Nb:" box's text
  bool Uniform = true;          // the hidden prior choice
  std::vector<std::string> FeatureNames;  // by feature
  std::vector<double> Weights;            // by feature
  // The learned classifiers; the class labels of naive Bayes are set from
  // LabelOf before its dump.
  TMyNaiveBayes* NaiveBayes = nullptr;
  const TKNN* Knn = nullptr;
  std::function<std::string(const std::string&)> LabelOf;
  // For k nearest neighbours.
  std::string DataFile;                    // the command line's data file (cp1252)
  std::vector<std::string> TextVariables;
  std::string ClassVariable;
  std::vector<std::string> ValueLabelLines;  // the class variable's, as the ".VLB" holds them
};

// The lines of the model file, in order.
std::vector<std::string> ClassificationModelLines(const ClassificationModelInput& input);

// The name the model is written under: the chosen one with the extension
// ".wclas".
std::filesystem::path ClassificationModelFileName(const std::filesystem::path& chosen);

// Writes the lines packed, whole or not at all. Throws FileError naming the
// file when it cannot be written; an earlier file of that name then stays.
void SaveClassificationModel(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace lexi
