#pragma once
// What the " Apply " page shows and enables, from its state.
#include <array>
#include <string>

namespace lexi {

// The items of `ClassifyWhat`, in order.
enum class ClassifyWhatItem : int { SingleDocument = 0, ListOfDocuments = 1, CurrentDatabase = 2 };
inline constexpr std::array<const char*, 3> kClassifyWhatItems = {"Single document", "List of documents",
                                                                  "Current database"};

// The filter of "Open file", each extension in both letter cases.
std::string OpenDocumentFilter();

struct ApplyPageState {
  ClassifyWhatItem What = ClassifyWhatItem::SingleDocument;
  bool EditorHasLine = false;      // the editor holds at least one line
  int Files = 0;                   // files in the list
  bool RowOneHasPrediction = false;
  bool GridFromDatabase = false;   // the grid holds the records of a "Current database" pass
};

struct ApplyPageControls {
  bool EditorShown = false;        // the editor and "Open file"
  bool FileListShown = false;      // the file list and "Edit list"
  bool EditorPanelShown = false;   // the panel of the editor and the file list
  bool ExportShown = false;        // "Export results"
  bool ClassifyEnabled = false;
  bool SaveEnabled = false;        // save and print
  bool ExportEnabled = false;
};

// Export writes into the data file only rows that are its records, so it
// waits for a classification of "Current database".
ApplyPageControls ApplyPageRules(const ApplyPageState& state);

}  // namespace lexi
