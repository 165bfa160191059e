#include "mainwin/ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"

namespace lexi {

namespace mainwindow_impl {

struct PageInfo {
  const char* caption;
};
constexpr PageInfo kPages[8] = {{"Dictionaries"},    {"&Options"},          {"&Frequencies"},
                                {"&Crosstab"},       {"&Key-Word-In-Context"}, {"Text Retrieval"},
                                {"Feature Extraction"}, {"Info v5"}};

}  // namespace mainwindow_impl

TForm1::TForm1(std::vector<std::string> args, const RunFolders& folders, UiServices& ui, TDM& dm,
               QWidget* parent)
    : QMainWindow(parent), ui_(ui), session_(std::make_unique<MainSession>(std::move(args), folders, ui, dm)) {
  setObjectName("Form1");
  BuildWindow();
  session_->State.EnableRecount = [this] { Recount->setEnabled(true); };
  setWindowTitle(ToQString(kMainCaption));
  move(10, 10);
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_)) {
    qt->SetParentWindow(this);
    qt->SetStatusLabel(Info);
    qt->SetProgressBar(Gauge1);
    qt->SetStopButton(StopButton);
    qt->SetHelpFolder(folders.programFolder / "Help");
  }
}

TForm1::~TForm1() {
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_)) qt->SetParentWindow(nullptr);
}

void TForm1::BuildWindow() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  Notebook = new QTabWidget(central);
  Notebook->setObjectName("Notebook");
  for (int i = 0; i < 8; ++i) {
    Pages[i] = new QWidget(Notebook);
    Notebook->addTab(Pages[i], mainwindow_impl::kPages[i].caption);
  }
  Notebook->setTabVisible(kTextRetrieval, false);
  layout->addWidget(Notebook, 1);

  auto* bottom = new QWidget(central);
  bottom->setObjectName("BottomPanel");
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 0, 0, 0);
  Info = new QLabel(bottom);
  Info->setObjectName("Info");
  Info->setFrameShape(QFrame::Panel);
  Info->setFrameShadow(QFrame::Sunken);
  row->addWidget(Info, 1);
  RecordCountPanel = new QLabel(bottom);
  RecordCountPanel->setObjectName("RecordCount");
  row->addWidget(RecordCountPanel);
  Gauge1 = new QProgressBar(bottom);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->hide();
  row->addWidget(Gauge1);
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, bottom);
    b->setMinimumWidth(64);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
  };
  BitBtn2 = button("BitBtn2", "&Close");
  Recount = button("Recount", "Recount");
  Recount->setEnabled(false);
  BitBtn3 = button("BitBtn3", "Cancel");
  BitBtn4 = button("BitBtn4", "Help");
  EditBtn = button("EditBtn", "Edit");
  FilterButton = button("FilterButton", "Filter");
  StopButton = button("StopButton", "Stop");
  StopButton->setShortcut(Qt::Key_Escape);
  StopButton->hide();
  layout->addWidget(bottom);
  setCentralWidget(central);
  setMinimumSize(710, 532);

  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
}

void TForm1::Start() {
  MainSession& s = *session_;
  if (!s.Launched()) {
    Finish(AnswerShortLaunch(s.Args.size(), ui_));
    return;
  }
  if (!s.FormCreate()) {
    s.FormDestroy();
    Finish(s.ExitCode);
    return;
  }
  // The placement read from the settings defaults to the current size,
  // centred on the screen.
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  s.Options.Width = width();
  s.Options.Height = height();
  s.Options.Left = screen.x() + (screen.width() - width()) / 2;
  s.Options.Top = screen.y() + (screen.height() - height()) / 2;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  s.FormActivate();
  QApplication::restoreOverrideCursor();
  ShowSessionState();
}

void TForm1::ShowSessionState() {
  const MainSession& s = *session_;
  setWindowTitle(ToQString(s.Caption));
  RecordCountPanel->setText(ToQString(s.RecordCount.text));
  RecordCountPanel->setToolTip(ToQString(s.RecordCount.hint));
  RecordCountPanel->setMinimumWidth(RecordCountPanel->sizeHint().width());
  Recount->setEnabled(s.State.RecountNeeded);
  // A stored placement is held to the screen.
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  int w = std::clamp(s.Options.Width, minimumWidth(), std::max(minimumWidth(), screen.width()));
  int h = std::clamp(s.Options.Height, minimumHeight(), std::max(minimumHeight(), screen.height()));
  resize(w, h);
  move(std::clamp(s.Options.Left, screen.left(), std::max(screen.left(), screen.right() - w)),
       std::clamp(s.Options.Top, screen.top(), std::max(screen.top(), screen.bottom() - h)));
}

void TForm1::BitBtn2Click() {
  if (!session_->Launched() || !session_->CloseClicked()) return;
  close();
}

void TForm1::CancelBtnClick() {
  cancelling_ = true;
  session_->CancelClicked();
  close();
}

void TForm1::BitBtn4Click() { ui_.ShowHelpTopic(Notebook->currentIndex() + 5); }

void TForm1::closeEvent(QCloseEvent* event) {
  if (!finished_) {
    MainSession& s = *session_;
    if (!cancelling_ && s.Launched() && !s.FirstActivation) {
      s.FormCloseQuery();
      s.FormClose();
    }
    s.FormDestroy();
    Finish(kExitOk);
  }
  event->accept();
}

void TForm1::Finish(int exitCode) {
  if (finished_) return;
  finished_ = true;
  exitCode_ = exitCode;
  hide();
  emit Ended(exitCode);
}

}  // namespace lexi
