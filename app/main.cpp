// Lexitune: content analysis of the text variables of a host data file.
//   lexitune DATAFILE TEXTVAR... [/ CROSSVAR...]
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/Folders.h"

namespace lexitune_app {

// The write end of the pipe that turns a signal into an event.
int signalPipe[2] = {-1, -1};

void OnSignal(int sig) {
  const unsigned char b = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

// SIGTERM, SIGINT and SIGHUP remove the private temporary folder before the
// program ends as the signal says; the removal runs in the event loop, not
// in the signal handler.
void RemoveFolderOnSignals(QObject* owner, const std::filesystem::path& folder) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [folder] {
    unsigned char sig = 0;
    if (::read(signalPipe[0], &sig, 1) != 1) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

// The run's private temporary folder: in TMPDIR when usable, else in the
// system's temporary folder; folders of earlier runs that were killed go
// first. Nothing when no folder can be made (the reason in `why`).
std::unique_ptr<lexi::PrivateTempFolder> MakeTempFolder(std::string& why) {
  const std::filesystem::path system = "/tmp";
  for (const std::filesystem::path& parent : {lexi::TempFolderParent(std::getenv("TMPDIR"), system), system}) {
    try {
      lexi::RemoveStaleTempFolders(parent);
      return std::make_unique<lexi::PrivateTempFolder>(parent);
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  return nullptr;
}

}  // namespace lexitune_app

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

  std::string why;
  const std::unique_ptr<lexi::PrivateTempFolder> temp = lexitune_app::MakeTempFolder(why);
  if (!temp) {
    const std::string text = "Lexitune cannot start: no temporary folder can be made.\n" + why;
    std::fprintf(stderr, "%s\n", text.c_str());
    QMessageBox::critical(nullptr, "Lexitune", QString::fromLocal8Bit(text.c_str()));
    return 1;
  }
  lexitune_app::RemoveFolderOnSignals(&app, temp->path());
  lexi::RunFolders folders{lexi::ExecutableFolder(), temp->path(), lexi::DefaultSettingsFolder()};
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
