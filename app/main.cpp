// Lexitune: content analysis of the text variables of a host data file.
#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>

#include "engine/DataModule.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/Folders.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setApplicationDisplayName("Lexitune");

  lexi::PrivateTempFolder temp;
  lexi::RunFolders folders{lexi::ExecutableFolder(), temp.path(), lexi::DefaultSettingsFolder()};
  lexi::QtUiServices services;
  services.SetHelpFolder(folders.programFolder / "Help");

  // The data module comes first and goes last.
  lexi::TDM dataModule(services);
  lexi::DM = &dataModule;

  QMainWindow window;
  window.setWindowTitle("Lexitune");
  services.SetParentWindow(&window);
  window.resize(800, 600);
  window.show();
  return app.exec();
}
