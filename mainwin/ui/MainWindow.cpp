#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/SuggestDialog.h"

#include "engine/Speller.h"
#include "platform/PathLookup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/KwicDialog.h"
#include "engine/Preprocess.h"
#include "engine/UiHelpers.h"
#include "engine/ui/HelpKey.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/ui/CaseFilterDialog.h"
#include "mainwin/ui/CrosstabTableModel.h"
#include "mainwin/ui/FrequencyTableModel.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/HeatmapScaleDialog.h"

namespace lexi {

namespace mainwindow_impl {

struct PageInfo {
  const char* caption;
};
constexpr PageInfo kPages[8] = {{"Dictionaries"},    {"&Options"},          {"&Frequencies"},
                                {"&Crosstab"},       {"&Key-Word-In-Context"}, {"Text Retrieval"},
                                {"Feature Extraction"}, {"Info v5"}};

// What the window applies after a count, besides the option changes.
void ApplyCountResult(TForm1& form, const CountOptionChanges& changes) {
  // A count that ran to its end cleared the recount flag: "Recount" goes
  // off with it (a stopped count leaves both on).
  form.Recount->setEnabled(form.Session().State.RecountNeeded);
  // The statistic box went back to "None" when the count started
  // (CrosstabCountStarts).
  // The dendrogram button: unless both the valid cases and the keywords
  // reach 10,000 (and while the options allow it).
  form.SetTreeButtonByCount(changes.TreeButtonEnabled);
  if (!changes.UrlToOpen.empty()) {
    // The address comes from a file: only a web page is opened.
    const QUrl url(ToQString(changes.UrlToOpen));
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https")) QDesktopServices::openUrl(url);
  }
  form.ShowRunRequests(changes.OverlapRows, changes.ShowFirstPage);
}

}  // namespace mainwindow_impl

TForm1::TForm1(std::vector<std::string> args, const RunFolders& folders, UiServices& ui, TDM& dm,
               QWidget* parent)
    : QMainWindow(parent),
      ui_(ui),
      session_(std::make_unique<MainSession>(std::move(args), folders, ui, dm)),
      saveInfoDlg_(std::make_unique<TSaveInfoDlg>(ui)) {
  setObjectName("Form1");
  BuildWindow();
  BuildPages();
  session_->State.EnableRecount = [this] { Recount->setEnabled(true); };
  setWindowTitle(ToQString(kMainCaption));
  move(10, 10);
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_)) {
    qt->SetParentWindow(this);
    qt->SetStatusLabel(Info);
    qt->SetProgressBar(Gauge1);
    qt->SetStopButton(StopButton, Panel5);
    qt->SetHelpFolder(folders.programFolder / "Help");
  }
}

TForm1::~TForm1() {
  // The dictionary page and its tree view go after the session.
  DictPage->Detach();
  session_->Tree.SetObserver(nullptr);
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_)) qt->SetParentWindow(nullptr);
  // The grids' models read the session and the crosstab, which go before
  // the widgets do: the views let go of them first.
  FreqPage->WordGrid->setModel(nullptr);
  CrossPage->CrossGrid->setModel(nullptr);
  // A floating dialog has no parent to take it along.
  if (KwicDlg && !KwicDlg->parent()) delete KwicDlg;
}

void TForm1::BuildWindow() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  Notebook = new QTabWidget(central);
  Notebook->setObjectName("Notebook");
  DictPage = new DictionariesPage(Notebook);
  OptPage = new OptionsPage(Notebook);
  FreqPage = new FrequenciesPage(Notebook);
  CrossPage = new CrosstabPage(Notebook);
  KwicPanelPage = new KwicPage(Notebook);
  FeaturePage = new FeatureExtractionPage(Notebook);
  QWidget* pages[8] = {DictPage, OptPage, FreqPage, CrossPage, KwicPanelPage, new QWidget(Notebook), FeaturePage,
                       new QWidget(Notebook)};
  for (int i = 0; i < 8; ++i) {
    Pages[i] = pages[i];
    Notebook->addTab(Pages[i], mainwindow_impl::kPages[i].caption);
  }
  Notebook->tabBar()->setFixedHeight(25);
  Notebook->setTabVisible(kTextRetrievalPage, false);
  layout->addWidget(Notebook, 1);

  // The bottom panel in two rows, so that the window's smallest width holds
  // a whole status line and six whole buttons: the status line with the
  // progress meter above, the record count beside the buttons below. A
  // panel's text longer than its room ends in "…" (the whole text is its
  // tooltip or stays in the status line) and never pushes the buttons out.
  auto* bottom = new QWidget(central);
  bottom->setObjectName("BottomPanel");
  auto* rows = new QVBoxLayout(bottom);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* statusRow = new QHBoxLayout;
  auto* buttonRow = new QHBoxLayout;
  rows->addLayout(statusRow);
  rows->addLayout(buttonRow);
  Info = new ElidedLabel(bottom);
  Info->setObjectName("Info");
  Info->setFrameShape(QFrame::Panel);
  Info->setFrameShadow(QFrame::Sunken);
  statusRow->addWidget(Info, 1);
  Gauge1 = new QProgressBar(bottom);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->hide();
  statusRow->addWidget(Gauge1);
  RecordCountPanel = new ElidedLabel(bottom);
  RecordCountPanel->setObjectName("RecordCount");
  buttonRow->addWidget(RecordCountPanel, 1);
  // The button panel; "Stop" is shown centred over it while it is hidden.
  Panel5 = new QWidget(bottom);
  Panel5->setObjectName("Panel5");
  auto* buttons = new QHBoxLayout(Panel5);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttonRow->addWidget(Panel5);
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, Panel5);
    b->setMinimumWidth(64);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  BitBtn2 = button("BitBtn2", "&Close");
  Recount = button("Recount", "Recount");
  Recount->setEnabled(false);
  BitBtn3 = button("BitBtn3", "Cancel");
  BitBtn4 = button("BitBtn4", "Help");
  EditBtn = button("EditBtn", "Edit");
  EditBtn->setEnabled(false);  // until the data file is open (WireTextEditor)
  FilterButton = button("FilterButton", "Filter");
  // Outside the panel's layout: placed over the panel when shown.
  StopButton = new QPushButton("Stop", bottom);
  StopButton->setObjectName("StopButton");
  StopButton->setMinimumWidth(64);
  StopButton->setShortcut(Qt::Key_Escape);
  StopButton->hide();
  layout->addWidget(bottom);
  setCentralWidget(central);
  setMinimumSize(710, 532);

  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(Recount, &QPushButton::clicked, this, &TForm1::RecountClick);
  connect(StopButton, &QPushButton::clicked, this, &TForm1::StopButtonClick);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
  connect(FilterButton, &QPushButton::clicked, this, &TForm1::FilterButtonClick);
  AddHelpKey(this, ui_, [this] { return HelpTopicOfFocus(); });
}

void TForm1::BuildPages() {
  MainSession& s = *session_;
  WirePrinting();
  WireDictionaryDialogs();
  binder_ = std::make_unique<OptionsBinder>(
      BoundPages{DictPage, OptPage, FreqPage, CrossPage, FeaturePage}, s.Options, s.State, s.Settings.TempFolder);
  // Crosstabs disabled for speed: the Crosstab page's controls are off (its
  // tab still answers with a message).
  binder_->StatesShown = [this](const OptionViewState& v) {
    CrossPage->setEnabled(v.CrosstabPageEnabled);
    treeButtonByOptions_ = v.TreeButtonEnabled;
    ShowTreeButton();
  };
  binder_->PercentFormatChanged = [this] { wordModel_->Refill(); };
  binder_->LemmaListChanged = [this] { session_->ClearLemmaMonitor(); };
  binder_->ShowChanged = [this] { ShowChange(); };
  binder_->ShowSet = [this] { UpdateWordSortBoxCaptions(); };
  UpdateWordSortBoxCaptions();  // the binder showed the options before the hook was set

  norms_ = std::make_unique<NormCommands>(s);
  wordModel_ = new FrequencyTableModel(s.State, this);
  FreqPage->WordGrid->setModel(wordModel_);
  s.State.WordGridFilled = [this] {
    ReapplyNorms();
    wordModel_->Refill();
    ShowFilledWordGrid(*FreqPage->WordGrid);
    CheckIfButtonsAvailable();
  };

  // The crosstab grid: a view of the crosstab, sorted by a heading click
  // through a proxy.
  crossModel_ = new CrosstabTableModel(Crosstab, this);
  crossSort_ = new QSortFilterProxyModel(this);
  crossSort_->setSourceModel(crossModel_);
  crossSort_->setSortRole(CrosstabTableModel::SortRole);
  crossSort_->setDynamicSortFilter(false);
  CrossPage->CrossGrid->setModel(crossSort_);
  CrossPage->CrossGrid->horizontalHeader()->setSectionsClickable(true);
  connect(CrossPage->CrossGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::CrossGridClickSort);
  connect(CrossPage->CrossWith, &QComboBox::currentIndexChanged, this, &TForm1::CrossWithChange);
  connect(CrossPage->PCOChart, &QToolButton::clicked, this, &TForm1::PCOChartClick);
  connect(CrossPage->HeatBtn, &QToolButton::clicked, this, &TForm1::HeatBtnClick);
  connect(CrossPage->ClassificationBtn, &QToolButton::clicked, this, &TForm1::ClassificationBtnClick);
  connect(CrossPage->ChartRow, &QToolButton::clicked, this, &TForm1::ChartRowClick);
  connect(CrossPage->ChartRows, &QAction::triggered, this, &TForm1::ChartRowClick);
  connect(CrossPage->Lexitune, &QComboBox::currentIndexChanged, this, &TForm1::LexituneChange);
  connect(CrossPage->DisplayStat, &QComboBox::currentIndexChanged, this, &TForm1::DisplayStatChange);
  connect(CrossPage->SortTableList, &QComboBox::currentIndexChanged, this, [this] { SortTableListChange(); });
  connect(CrossPage->StatType, &QComboBox::currentIndexChanged, this, [this] { StatTypeChange(true); });
  connect(CrossPage->OneTail, &QRadioButton::clicked, this, &TForm1::OneTailClick);
  connect(CrossPage->TwoTails, &QRadioButton::clicked, this, &TForm1::TwoTailsClick);
  connect(CrossPage->RelFreq, &QRadioButton::clicked, this, &TForm1::RelFreqClick);
  connect(CrossPage->AbsFreq, &QRadioButton::clicked, this, &TForm1::AbsFreqClick);
  connect(CrossPage->AgreeType, &QComboBox::currentIndexChanged, this, [this] { AgreeTypeChange(true); });
  // What the report at Close appends when the crosstab is chosen.
  s.Extras.SaveCrossMatrix = [this](const std::filesystem::path& file, const std::string& title) {
    SaveCrossMatrix(file, Crosstab.GridTexts(), title);
  };

  PageFlow::Window w;
  w.SetNotebookEnabled = [this](bool on) { Notebook->setEnabled(on); };
  w.ShowPage = [this](int page) { Notebook->setCurrentIndex(page); };
  w.Repaint = [this] { Notebook->repaint(); };
  w.CrosstabDisabled = [this] { return session_->Options.CrossInfo; };
  w.ShowAnalysisPage = [this] { OptPage->OvcNotebook1->setCurrentIndex(0); };
  w.RefreshDictionaryViewer = [this] { DictPage->DictNotebookPageChanged(DictPage->DictNotebook->currentIndex()); };
  w.Defer = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
  w.Close = [this] { CloseNow(); };
  w.Cancel = [this] { CancelNow(); };
  w.CrosstabReady = [this] { return Crosstab.CrosstabReady; };
  w.BuildCrosstab = [this] { BuildCrosstab(); };
  w.PrepareCrosstabPage = [this] { PrepareCrosstabPage(); };
  w.AdjustCrosstabSortItems = [this] { SetSortTableItems(); };
  w.SortTableListChange = [this] { SortTableListChange(); };
  w.RefreshKwicList = [this] {
    if (KwicDlg) KwicDlg->KWICListChange();
  };
  flow_ = std::make_unique<PageFlow>(s.State, std::move(w), [this] {
    // No count while a crosstab pass reads the records it would replace,
    // nor while the retrieval dialog searches or codes hits through Table1.
    // Nor while another pass runs: the owner refuses it with a message.
    const PassRun pass(ui_, kWordCountPass);
    if (!pass) return;
    if (!counter_ || Crosstab.CrosstabBusy || VocabularyBusy || (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy()))
      return;
    CrosstabCountStarts();
    const CountOptionChanges changes = counter_(*session_);
    if (changes.Refused) return;
    categoryPaths_.Rebuild(session_->State.Dictionary);
    binder_->ApplyCountChanges(changes);
    mainwindow_impl::ApplyCountResult(*this, changes);
    // A clustering of the earlier count no longer matches the lists.
    session_->State.ClusteringDone = false;
  });
  connect(Notebook, &QTabWidget::currentChanged, this, &TForm1::NotebookPageChanged);
  connect(FeaturePage->Notebook2, &QTabWidget::currentChanged, this, &TForm1::ShowPageStatus);
  WireFrequencyPage();
  WireKwic();
  WirePhrasePage();
  WireVocabularyPage();
  WireRetrieval();
  WireDendrogram();
  WireTextEditor();
  HeatmapScaleDlg = new THeatmapScaleDlg(ui_, this);

  // The dictionary page: its tree view, file commands and locks.
  DictionariesPage::Hooks dictHooks;
  dictHooks.SetBottomPanelVisible = [this](bool on) { findChild<QWidget*>("BottomPanel")->setVisible(on); };
  dictHooks.RefreshPage = [this] { NotebookPageChanged(kDictionariesPage); };
  dictHooks.NewWord = NewWord;
  dictHooks.KeywordInContext = [this](const std::string& word) { KwicDlg->SearchFor(2, word); };
  DictPage->Attach(s, *binder_, OptPage, std::move(dictHooks));
  WireDictionaryExport();
  WireDefinitions();
  WireSuggestions();
  WireRoutines();
}

void TForm1::ShowLists() {
  MainSession& s = *session_;
  auto withoutNone = [](const std::vector<std::string>& items) {
    std::vector<std::string> rest(items);
    if (!rest.empty() && rest.front() == "<none>") rest.erase(rest.begin());
    return rest;
  };
  binder_->SetStemmingItems(s.StemmingList);
  RefillRoutineList(s.Options.PreprocessingList, false);
  binder_->SetWeightItems(withoutNone(s.WeightVarList));
  binder_->SetNoteItems(withoutNone(s.NoteFields));

  DictPage->ShowExclusionWords();
  if (Dendrogram) Dendrogram->SetVariableItems(s.DendrogramVariables);

  {
    const QSignalBlocker block(CrossPage->CrossWith);
    CrossPage->CrossWith->clear();
    for (const std::string& item : s.CrossWith) CrossPage->CrossWith->addItem(ToQString(item));
    CrossPage->CrossWith->setCurrentIndex(s.CrossWithIndex);
  }
}

void TForm1::NotebookPageChanged(int page) {
  // Page 0 shows its viewer in the normal layout again; elsewhere the
  // bottom panel is always shown.
  if (page == kDictionariesPage && DictPage->ViewerMaximised()) DictPage->MaxButtonClick();
  findChild<QWidget*>("BottomPanel")->setVisible(!(page == kDictionariesPage && DictPage->ViewerMaximised()));
  if (page != kFrequenciesPage) ShowPageStatus();
  if (flow_) flow_->PageChanged(page);
  CheckIfButtonsAvailable();
  if (FeaturePage) CheckWordButtons();
}

void TForm1::StopButtonClick() {
  ui_.SetStopRequested(true);
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  HideStopButton(ui_);
}

void TForm1::RecountClick() {
  if (Crosstab.CrosstabBusy || session_->CaseFilterBusy || VocabularyBusy ||
      (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy()))
    return;
  flow_->RecountClicked(Notebook->currentIndex());
}

bool TForm1::DeferEndingDuringCrosstab(std::function<void()> ending, bool cancel) {
  if (!Crosstab.CrosstabBusy) return false;
  ui_.SetStopRequested(true);
  // A Cancel wins over a Close: it must not save.
  if (!endingAfterCrosstab_ || (cancel && !cancelAfterCrosstab_)) {
    endingAfterCrosstab_ = std::move(ending);
    cancelAfterCrosstab_ = cancel;
  }
  return true;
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
  // "Active spell checking dictionaries:": the hunspell dictionaries of
  // "Proof"; the stored ones are ticked when the options are shown.
  binder_->SetSpellingDictionaries(SpellingDictionaryNames(ResolvePathNoCase(s.Settings.ProgramFolder, "Proof")));
  // The placement read from the settings defaults to the current size,
  // centred on the screen.
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  s.Options.Width = width();
  s.Options.Height = height();
  s.Options.Left = screen.x() + (screen.width() - width()) / 2;
  s.Options.Top = screen.y() + (screen.height() - height()) / 2;
  {
    WaitCursor wait;
    if (s.FormActivate()) {
      ShowLists();
      // The options as loaded, shown as if each control had been set by
      // hand, without marking a recount.
      binder_->OptionsSet();
      DictPage->LockComponents();
      SetDisplayStatItems(false);
      SetSortTableItems();
      ApplyCrosstabVisibility();
      OpFilter = new TOpFilter(s, ui_, this);
      FirstKwicActivation();
    }
  }
  ShowSessionState();
  // Made with the window's size known: the editor starts at 90 % of it.
  WireDragDict();
}

void TForm1::ShowSessionState() {
  const MainSession& s = *session_;
  setWindowTitle(ToQString(s.Caption));
  ShowRecordCount();
  Recount->setEnabled(s.State.RecountNeeded);
  // A stored placement is held to the screen.
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  int w = std::clamp(s.Options.Width, minimumWidth(), std::max(minimumWidth(), screen.width()));
  int h = std::clamp(s.Options.Height, minimumHeight(), std::max(minimumHeight(), screen.height()));
  resize(w, h);
  move(std::clamp(s.Options.Left, screen.left(), std::max(screen.left(), screen.right() - w)),
       std::clamp(s.Options.Top, screen.top(), std::max(screen.top(), screen.bottom() - h)));
}

void TForm1::ShowRecordCount() {
  const MainSession& s = *session_;
  RecordCountPanel->setText(ToQString(s.RecordCount.text));
  RecordCountPanel->setToolTip(ToQString(s.RecordCount.hint));
}

bool TForm1::CompileTreeForCommand() {
  const MainSession::TreeCompile c = session_->CompileTree();
  binder_->ApplyCountChanges(c.Changes);
  // The crosstab was built on the keyword list just refilled.
  if (c.KeywordListRefilled) {
    Crosstab.CrosstabReady = false;
    Crosstab.StatisticsCached = false;
  }
  ShowRunRequests(c.Changes.OverlapRows, c.Changes.ShowFirstPage);
  return c.Compiled && !c.Cancelled;
}

void TForm1::FilterButtonClick() {
  MainSession& s = *session_;
  if (!OpFilter || s.CaseFilterBusy || Crosstab.CrosstabBusy || VocabularyBusy || (flow_ && flow_->Counting()) ||
      (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy()))
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The category lists must be current.
  if (s.State.RecountNeeded && !CompileTreeForCommand()) {
    QApplication::restoreOverrideCursor();
    return;
  }
  Info->setFocus();
  std::vector<std::string> keywords;
  for (int i = 0; i < s.State.KeywordFreqList.Count(); ++i) keywords.push_back(s.State.KeywordFreqList.Strings(i));
  OpFilter->Fill(keywords, s.FilterExpression, s.FilterCategory1, s.FilterCategory2);
  QApplication::restoreOverrideCursor();
  const int result = OpFilter->exec();
  if (result != TOpFilter::ApplyResult && result != TOpFilter::IgnoreResult) return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  Notebook->setEnabled(false);
  FilterButton->setEnabled(false);
  const CaseFilterResult applied = s.ApplyCategoryFilter();
  Notebook->setEnabled(true);
  FilterButton->setEnabled(true);
  CountOptionChanges changes;
  changes.UncheckStemmingActive = applied.UncheckStemmingActive;
  changes.UncheckPreprocessing = applied.UncheckPreprocessing;
  changes.UrlToOpen = applied.UrlToOpen;
  binder_->ApplyCountChanges(changes);
  mainwindow_impl::ApplyCountResult(*this, changes);
  SetRecountNeeded(s.State);
  ShowRecordCount();
  QApplication::restoreOverrideCursor();
}

void TForm1::BitBtn2Click() {
  if (session_->CaseFilterBusy) return;
  if (DeferEndingDuringCrosstab([this] { BitBtn2Click(); }, false)) return;
  if (DeferEndingDuringDendrogramRun([this] { BitBtn2Click(); })) return;
  if (DeferEndingDuringVocabularyPass([this] { BitBtn2Click(); })) return;
  closeByButton_ = true;
  flow_->RequestEnding(PageFlow::Ending::Close);
}

void TForm1::CloseNow() {
  if (!closeByButton_) {
    close();
    return;
  }
  closeByButton_ = false;
  session_->Extras.CrosstabReady = Crosstab.CrosstabReady && !Crosstab.CrosstabBusy;
  session_->SortTableListText = FromQString(CrossPage->SortTableList->currentText());
  session_->DisplayStatText = FromQString(CrossPage->DisplayStat->currentText());
  KwicReportExtras();
  if (!session_->Launched() || !session_->CloseClicked()) return;
  close();
}

void TForm1::CancelBtnClick() {
  if (session_->CaseFilterBusy) return;
  if (DeferEndingDuringCrosstab([this] { CancelBtnClick(); }, true)) return;
  if (DeferEndingDuringDendrogramRun([this] { CancelBtnClick(); })) return;
  if (DeferEndingDuringVocabularyPass([this] { CancelBtnClick(); })) return;
  flow_->RequestEnding(PageFlow::Ending::Cancel);
}

void TForm1::CancelNow() {
  cancelling_ = true;
  session_->CancelClicked();
  close();
}

void TForm1::BitBtn4Click() { ui_.ShowHelpTopic(Notebook->currentIndex() + 5); }

int TForm1::HelpTopicOfFocus() const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == EditBtn) return kTextEditorHelpTopic;
  if (focus == FilterButton) return TOpFilter::kHelpTopic;
  const QWidget* bottom = findChild<QWidget*>("BottomPanel");
  if (focus && bottom && bottom->isAncestorOf(focus)) return kBottomPanelHelpTopic;
  return PageHelpTopic(Notebook->currentIndex(), FeaturePage->Notebook2->currentIndex());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Nothing the case filter reads goes while it runs.
  if (!finished_ && session_->CaseFilterBusy) {
    event->ignore();
    return;
  }
  if (!finished_ && DeferEndingDuringCrosstab([this] { close(); }, false)) {
    event->ignore();
    return;
  }
  if (!finished_ && DeferEndingDuringDendrogramRun([this] { close(); })) {
    event->ignore();
    return;
  }
  if (!finished_ && DeferEndingDuringVocabularyPass([this] { close(); })) {
    // Nothing the vocabulary pass reads goes while it runs.
    event->ignore();
    return;
  }
  if (flow_ && flow_->Counting()) {
    // Nothing the count uses goes while it runs: Stop now, close after.
    event->ignore();
    flow_->RequestEnding(PageFlow::Ending::Close);
    return;
  }
  if (SuggestDlg && SuggestDlg->Running()) {
    // Nor while a suggestion run reads the session: Stop now, close after.
    event->ignore();
    ui_.SetStopRequested(true);
    closeAfterSuggest_ = true;
    return;
  }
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
  // A floating key-word-in-context window goes with the main window.
  if (KwicDlg && KwicDlg->isWindow()) KwicDlg->hide();
  emit Ended(exitCode);
}

}  // namespace lexi
