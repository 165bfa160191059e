// Lexitune: content analysis of the text variables of a host data file.
//   lexitune DATAFILE TEXTVAR... [/ CROSSVAR...]
#include <QApplication>
#include <clocale>
#include <QStyleFactory>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/Folders.h"

int main(int argc, char** argv) {
  // Argument 1 is made absolute before anything else can change folders.
  std::vector<std::string> raw;
  QApplication app(argc, argv);
  // Qt takes the user's locale for the C library too; the engine's numbers
  // (files, reports, expressions) are always read and written with ".".
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setApplicationDisplayName("Lexitune");
  QApplication::setApplicationName("Lexitune");
  // Qt has taken its own options ("-platform", "-style", ...) out.
  const QStringList qargs = QCoreApplication::arguments();
  for (int i = 1; i < qargs.size(); ++i) raw.push_back(qargs[i].toLocal8Bit().toStdString());
  std::vector<std::string> args = lexi::AbsoluteArguments(std::move(raw), std::filesystem::current_path());

  lexi::PrivateTempFolder temp;
  lexi::RunFolders folders{lexi::ExecutableFolder(), temp.path(), lexi::DefaultSettingsFolder()};
  lexi::QtUiServices services;
  // The data module comes first and goes last.
  lexi::TDM dataModule(services);
  lexi::DM = &dataModule;
  int exitCode = 0;
  {
    lexi::TForm1 form(args, folders, services, dataModule);
    form.SetWordCounter([](lexi::MainSession& session) { return session.CountWords(); });
    QObject::connect(&form, &lexi::TForm1::Ended, &app, [](int code) { QCoreApplication::exit(code); },
                     Qt::QueuedConnection);
    form.show();
    QTimer::singleShot(0, &form, &lexi::TForm1::Start);
    exitCode = app.exec();
  }
  lexi::DM = nullptr;
  return exitCode;
}
