/*
 * Keeps the controls of the main window's pages in step with one AnalysisOptions object. Each Bind
 * helper records the control in bound_, adds a lambda to shows_ that writes the option into the
 * control, and connects the control's signal to a handler that writes it back. With an
 * OptionControl, that handler also runs Changed. Changed applies OptionChanged, redraws through
 * ShowOptions and may mark a recount. ShowOptions replays every shows_ lambda with all bound_
 * signals blocked, then ShowStates sets visibility and enabling from ViewStateOf. Binding must be
 * complete before the first ShowOptions, as in the constructor.
 */
#include "mainwin/ui/OptionsBinder.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <memory>

#include "engine/OptionsFiles.h"
#include "engine/UiHelpers.h"
#include "engine/ui/ResultGridLook.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace optionsbinder_impl {

// Collects the box's texts in item order as std::string, so the list helpers can search them
// without Qt types.
std::vector<std::string> ItemsOf(const QComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(FromQString(combo->itemText(i)));
  return items;
}

void SetItems(QComboBox* combo, const std::vector<std::string>& items, bool noneFirst) {
  // Without the block, clear would fire currentIndexChanged with -1 into BindText's handler,
  // storing an empty option text before ShowOptions could select the stored text again.
  const QSignalBlocker block(combo);
  combo->clear();
  // Index 0 then stands for the empty option text in BindText, so real entries start at index 1.
  if (noneFirst) combo->addItem("<none>");
  for (const std::string& item : items) combo->addItem(ToQString(item));
}

void SetTextColor(QLineEdit* edit, bool red) {
  QPalette palette = edit->palette();
  // When not red, the style's standard text colour is put back rather than the palette's current
  // one, which may still hold red from an earlier call.
  palette.setColor(QPalette::Text, red ? QColor(Qt::red) : edit->style()->standardPalette().color(QPalette::Text));
  edit->setPalette(palette);
}

// A grid's "Guidelines" toggle: the grid's look switches its stripes.
void ShowGuidelines(QAbstractItemView* view, bool on) {
  // Only a ResultGridDelegate draws guidelines; a view with any other delegate is left as it is.
  if (auto* look = qobject_cast<ResultGridDelegate*>(view->itemDelegate())) look->SetGuidelines(on);
}

}  // namespace optionsbinder_impl

OptionsBinder::OptionsBinder(const BoundPages& pages, AnalysisOptions& options, RunState& state,
                             std::filesystem::path tempFolder, QObject* parent)
    : QObject(parent), pages_(pages), options_(options), state_(state), tempFolder_(std::move(tempFolder)) {
  // Bind must run first, since ShowOptions only replays the shows_ lambdas and blocks the bound_
  // objects that binding recorded.
  Bind();
  ShowOptions();
}

OptionFiles OptionsBinder::Files() const {
  OptionFiles files = FindOptionFiles(options_, tempFolder_);
  // Installed means the list box holds at least one item. Without a Dictionaries page, the value
  // from FindOptionFiles stands.
  if (pages_.Dictionaries) files.PreprocessingRoutineInstalled = pages_.Dictionaries->PreprocessingList->count() > 0;
  return files;
}

// ---- Binding helpers ----

void OptionsBinder::BindCheck(QCheckBox* box, bool AnalysisOptions::*member, std::optional<OptionControl> control) {
  bound_.push_back(box);
  // The pointer to member lets one helper serve every Boolean option. This lambda runs under
  // ShowOptions' blockers, so setChecked does not loop back into the handler below.
  shows_.push_back([this, box, member] { box->setChecked(options_.*member); });
  // Without a control, a toggle only stores the value: no rules run and no recount is marked.
  connect(box, &QCheckBox::toggled, this, [this, member, control](bool on) {
    options_.*member = on;
    if (control) Changed(*control);
  });
}

void OptionsBinder::BindSpin(QSpinBox* spin, int AnalysisOptions::*member, std::optional<OptionControl> control) {
  bound_.push_back(spin);
  shows_.push_back([this, spin, member] { spin->setValue(options_.*member); });
  connect(spin, &QSpinBox::valueChanged, this, [this, member, control](int value) {
    options_.*member = value;
    if (control) Changed(*control);
  });
}

void OptionsBinder::BindIndex(QComboBox* combo, int AnalysisOptions::*member, std::optional<OptionControl> control) {
  bound_.push_back(combo);
  shows_.push_back([this, combo, member] {
    // The option is then rewritten from the index the box really shows, so a stored index the box
    // cannot show does not linger. An empty box reports -1 and stores 0.
    combo->setCurrentIndex(ListIndexOrFirst(options_.*member, combo->count()));
    options_.*member = combo->currentIndex() < 0 ? 0 : combo->currentIndex();
  });
  connect(combo, &QComboBox::currentIndexChanged, this, [this, member, control](int index) {
    options_.*member = index;
    if (control) Changed(*control);
  });
}

void OptionsBinder::BindRadios(QRadioButton* first, QRadioButton* second, bool AnalysisOptions::*member,
                               std::optional<OptionControl> firstControl,
                               std::optional<OptionControl> secondControl) {
  bound_.push_back(first);
  bound_.push_back(second);
  // Both buttons are set, so the pair matches the option either way; e.g. false checks second and
  // unchecks first.
  shows_.push_back([this, first, second, member] {
    first->setChecked(options_.*member);
    second->setChecked(!(options_.*member));
  });
  connect(first, &QRadioButton::toggled, this, [this, member, firstControl](bool on) {
    // When the pair is exclusive, a switch toggles one button off and the other on. Only the on
    // edge writes, so Changed runs once per switch.
    if (!on) return;
    options_.*member = true;
    if (firstControl) Changed(*firstControl);
  });
  connect(second, &QRadioButton::toggled, this, [this, member, secondControl](bool on) {
    if (!on) return;
    options_.*member = false;
    if (secondControl) Changed(*secondControl);
  });
}

void OptionsBinder::BindText(QComboBox* combo, std::string AnalysisOptions::*member, OptionControl control,
                             bool noneFirst) {
  bound_.push_back(combo);
  shows_.push_back([this, combo, member, noneFirst] {
    const std::string& text = options_.*member;
    if (noneFirst && text.empty()) {
      combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    } else {
      // The item to keep if the text is not found: the selected one, or item 0 when nothing is
      // selected in a non-empty box.
      const int current = combo->currentIndex() < 0 && combo->count() > 0 ? 0 : combo->currentIndex();
      combo->setCurrentIndex(IndexOfListText(optionsbinder_impl::ItemsOf(combo), text, current));
    }
    // The box's state is the option: a text the list does not hold gives
    // way to the item shown.
    const int index = combo->currentIndex();
    options_.*member = index < 0 || (noneFirst && index == 0) ? std::string() : FromQString(combo->currentText());
  });
  connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, member, control, noneFirst](int index) {
    options_.*member = index < 0 || (noneFirst && index == 0) ? std::string() : FromQString(combo->currentText());
    if (control == OptionControl::StemmingList && LemmaListChanged) LemmaListChanged();
    // Unlike the other helpers, BindText always has a control, so every selection change runs the
    // rules and may mark a recount.
    Changed(control);
  });
}

void OptionsBinder::BindGuidelines(QToolButton* button, QAbstractItemView* view, bool AnalysisOptions::*member) {
  bound_.push_back(button);
  shows_.push_back([this, button, view, member] {
    button->setChecked(options_.*member);
    optionsbinder_impl::ShowGuidelines(view, options_.*member);
  });
  // Guidelines change only the grid's look: no OptionControl, no Changed, no recount.
  connect(button, &QToolButton::toggled, this, [this, view, member](bool on) {
    options_.*member = on;
    optionsbinder_impl::ShowGuidelines(view, on);
  });
}

// ---- The controls ----

void OptionsBinder::Bind() {
  // A page left null in BoundPages is skipped, so none of its controls enter bound_ or shows_.
  if (pages_.Dictionaries) BindDictionariesPage(pages_.Dictionaries);
  if (pages_.Options) BindOptionsPage(pages_.Options);
  if (pages_.Frequencies) BindFrequenciesPage(pages_.Frequencies);
  if (pages_.Crosstab) BindCrosstabPage(pages_.Crosstab);
  if (pages_.FeatureExtraction) BindFeatureExtractionPage(pages_.FeatureExtraction);
}

void OptionsBinder::BindDictionariesPage(DictionariesPage* d) {
  using C = OptionControl;
  using A = AnalysisOptions;
  // The two path labels have no handler. They change only through ShowOptions, e.g. after
  // ControlChanged for a path set elsewhere.
  bound_.push_back(d->ExclusionL);
  bound_.push_back(d->ChangeL);
  shows_.push_back([this, d] {
    const QString exclusion = ToQString(options_.ExclusionL);
    if (d->ExclusionL->text() != exclusion) d->ExclusionL->setText(exclusion);
    const QString dictionary = ToQString(options_.ChangeL);
    if (d->ChangeL->text() != dictionary) d->ChangeL->setText(dictionary);
  });
  BindCheck(d->ExclusionActive, &A::ExclusionActive, C::ExclusionActive);
  BindCheck(d->SubstitutionActive, &A::SubstitutionActive, C::SubstitutionActive);
  BindIndex(d->AsShown, &A::AsShown, C::AsShown);
  bound_.push_back(d->IncludeLevel);
  shows_.push_back([this, d] {
    // The range is set before the value, so the value is not clamped to an older range. A maximum
    // below 1 is raised to 1; e.g. IncludeLevelMax 0 gives the range 1..1.
    d->IncludeLevel->setRange(1, options_.IncludeLevelMax < 1 ? 1 : options_.IncludeLevelMax);
    d->IncludeLevel->setValue(options_.IncludeLevel);
  });
  // Bound by hand because its range comes from a second option, which BindSpin cannot express.
  connect(d->IncludeLevel, &QSpinBox::valueChanged, this, [this](int value) {
    options_.IncludeLevel = value;
    Changed(C::IncludeLevel);
  });
  BindCheck(d->Collapse, &A::Collapse, C::Collapse);
  BindCheck(d->CatOnly, &A::CatOnly, C::CatOnly);
  BindCheck(d->StemmingActive, &A::StemmingActive, C::StemmingActive);
  BindText(d->StemmingList, &A::StemmingList, C::StemmingList, false);
  BindCheck(d->isMonitorCB, &A::isMonitorCB, C::isMonitorCB);
  BindCheck(d->PreprocessingActive, &A::PreprocessingActive, C::PreprocessingActive);
  BindText(d->PreprocessingList, &A::PreprocessingList, C::PreprocessingList, false);
  BindCheck(d->CanSelect, &A::CanSelect, C::CanSelect);
  BindCheck(d->Overlap, &A::Overlap, C::Overlap);

}

void OptionsBinder::BindOptionsPage(OptionsPage* o) {
  using C = OptionControl;
  using A = AnalysisOptions;
  // "Add words with:": its own value while categorization is active, the
  // greyed third state otherwise.
  bound_.push_back(o->ForceInclude);
  shows_.push_back([this, o] {
    if (!options_.SubstitutionActive) {
      // In Qt, setting PartiallyChecked also makes the box tristate. The other branch turns
      // tristate off again, so the user can only check and uncheck.
      o->ForceInclude->setCheckState(Qt::PartiallyChecked);
    } else {
      o->ForceInclude->setTristate(false);
      o->ForceInclude->setChecked(options_.ForceInclude);
    }
  });
  connect(o->ForceInclude, &QCheckBox::stateChanged, this, [this](int state) {
    // Any state other than Checked, including the partial one, stores false.
    options_.ForceInclude = state == Qt::Checked;
    Changed(C::ForceInclude);
  });
  BindRadios(o->MinStatF, o->MinStatR, &A::MinStatF, C::MinStatF, C::MinStatR);
  BindSpin(o->MinStat, &A::MinStat, C::MinStat);
  BindCheck(o->ForceExclude, &A::ForceExclude, C::ForceExclude);
  BindRadios(o->MinStatF2, o->MinStatR2, &A::MinStatF2, C::MinStatF2, C::MinStatR2);
  BindSpin(o->MinStat2, &A::MinStat2, C::MinStat2);
  BindCheck(o->ExcludeCName, &A::ExcludeCName, C::ExcludeCName);
  BindCheck(o->ForceExclude2, &A::ForceExclude2, C::ForceExclude2);
  BindSpin(o->MaxPct, &A::MaxPct, C::MaxPct);
  BindCheck(o->LeaveZero, &A::LeaveZero, C::LeaveZero);
  BindCheck(o->InBraces, &A::InBraces, C::InBraces);
  BindCheck(o->InBracket, &A::InBracket, C::InBracket);
  BindCheck(o->IgnoreBracket, &A::IgnoreBracket, C::IgnoreBracket);
  BindCheck(o->SampleOnly, &A::SampleOnly, C::SampleOnly);
  BindSpin(o->SkipSize, &A::SkipSize, C::SkipSize);
  BindCheck(o->ProcessNumeric, &A::ProcessNumeric, C::ProcessNumeric);

  // "&Valid characters:": upper case; typed spaces and letters are
  // dropped, and every typed key marks a recount.
  bound_.push_back(o->ValidChar2);
  shows_.push_back([this, o] {
    const QString text = ToQString(options_.ValidChar2);
    if (o->ValidChar2->text() != text) o->ValidChar2->setText(text);
  });
  // The filter screens each key press before the edit sees it. textEdited below then handles what
  // got through, including pasted text.
  o->ValidChar2->installEventFilter(this);
  // textEdited is not emitted by setText, so neither the correction below nor the blocked show
  // re-enters this handler.
  connect(o->ValidChar2, &QLineEdit::textEdited, this, [this, o](const QString& text) {
    const std::string upper = cp1252::ToUpper(FromQString(text));
    options_.ValidChar2 = upper;
    const QString shown = ToQString(upper);
    if (shown != text) {
      // setText would leave the cursor at the end; the saved position keeps mid-text typing in
      // place.
      const int cursor = o->ValidChar2->cursorPosition();
      o->ValidChar2->setText(shown);
      o->ValidChar2->setCursorPosition(cursor);
    }
    Changed(C::ValidChar2);
  });

  BindCheck(o->CaseSensitive, &A::CaseSensitive, C::CaseSensitive);
  BindCheck(o->CrossInfo, &A::CrossInfo, C::CrossInfo);
  BindCheck(o->UncodedInfo, &A::UncodedInfo, C::UncodedInfo);
  // "Memory (faster)" is the first button: checked while WorkOnDisk is
  // false.
  bound_.push_back(o->WorkInMemory);
  bound_.push_back(o->WorkOnDisk);
  shows_.push_back([this, o] {
    o->WorkInMemory->setChecked(!options_.WorkOnDisk);
    o->WorkOnDisk->setChecked(options_.WorkOnDisk);
  });
  // Each button passes its own control, so OptionChanged can tell which side was chosen.
  connect(o->WorkInMemory, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    options_.WorkOnDisk = false;
    Changed(C::WorkInMemory);
  });
  connect(o->WorkOnDisk, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    options_.WorkOnDisk = true;
    Changed(C::WorkOnDisk);
  });
  BindCheck(o->IncludeMissing, &A::IncludeMissing, C::IncludeMissing);
  BindText(o->WeightVarList, &A::WeightVariable, C::WeightVarList, true);

  BindCheck(o->ConfirmAdd, &A::ConfirmAdd, C::ConfirmAdd);
  BindCheck(o->IgnoreNumbers, &A::IgnoreNumbers, C::IgnoreNumbers);
  BindCheck(o->IgnoreUppercase, &A::IgnoreUppercase, C::IgnoreUppercase);
  BindCheck(o->NoThesaurus, &A::NoThesaurus, C::NoThesaurus);
  bound_.push_back(o->DictionaryList);
  // The checks are rebuilt from the stored names. CheckSpellingDictionaries fills checked per
  // listed item, and the option is then rewritten to only the checked items in list order, so
  // stored names the list lacks are dropped.
  shows_.push_back([this, o] {
    std::vector<std::string> items;
    for (int i = 0; i < o->DictionaryList->count(); ++i)
      items.push_back(FromQString(o->DictionaryList->item(i)->text()));
    std::vector<bool> checked(items.size(), false);
    CheckSpellingDictionaries(items, options_.DictionaryList, checked);
    options_.DictionaryList.clear();
    for (size_t i = 0; i < items.size(); ++i) {
      o->DictionaryList->item(static_cast<int>(i))->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
      if (checked[i]) options_.DictionaryList.push_back(items[i]);
    }
  });
  // Any item change, a check toggle included, rebuilds the whole list of checked names from
  // scratch.
  connect(o->DictionaryList, &QListWidget::itemChanged, this, [this, o](QListWidgetItem*) {
    options_.DictionaryList.clear();
    for (int i = 0; i < o->DictionaryList->count(); ++i)
      if (o->DictionaryList->item(i)->checkState() == Qt::Checked)
        options_.DictionaryList.push_back(FromQString(o->DictionaryList->item(i)->text()));
    Changed(C::DictionaryList);
  });

  BindText(o->NoteFields, &A::NoteFields, C::NoteFields, true);
  // The note-taking field and its label are shown as the options say.
  shows_.push_back([this, o] {
    o->NoteFields->setVisible(options_.NoteVisible);
    o->NoteLabel->setVisible(options_.NoteVisible);
  });
  bound_.push_back(o->PctDecimals);
  shows_.push_back([this, o] {
    o->PctDecimals->setValue(options_.PctDecimals);
    // The RunState format is set on every show as well as on change, so loaded options take effect
    // without a user edit.
    SetPercentDecimals(state_, options_.PctDecimals);
  });
  connect(o->PctDecimals, &QSpinBox::valueChanged, this, [this](int value) {
    options_.PctDecimals = value;
    SetPercentDecimals(state_, value);
    // Called after SetPercentDecimals, so listeners see the new format already in RunState.
    if (PercentFormatChanged) PercentFormatChanged();
    Changed(C::PctDecimals);
  });
  BindSpin(o->FreqDecimals, &A::FreqDecimals, C::FreqDecimals);
  BindCheck(o->ParagraphMarks, &A::ParagraphMarks, C::ParagraphMarks);
  BindCheck(o->ViewText, &A::ViewText, C::ViewText);

}

void OptionsBinder::BindFrequenciesPage(FrequenciesPage* f) {
  using A = AnalysisOptions;
  bound_.push_back(f->Show);
  shows_.push_back([this, f] {
    // Show is mirrored into RunState as a ShowMode. The show lambda calls ShowSet and the handler
    // calls ShowChanged, so listeners can tell a redisplay from a user change.
    f->Show->setCurrentIndex(ListIndexOrFirst(options_.Show, f->Show->count()));
    options_.Show = f->Show->currentIndex();
    state_.Show = static_cast<ShowMode>(options_.Show);
    if (ShowSet) ShowSet();
  });
  connect(f->Show, &QComboBox::currentIndexChanged, this, [this](int index) {
    options_.Show = index;
    state_.Show = static_cast<ShowMode>(index);
    if (ShowChanged) ShowChanged();
  });
  // No control: sorting only stores the index and marks no recount.
  BindIndex(f->SortWordList, &A::SortWordList);
  BindGuidelines(f->FGrid, f->WordGrid, &A::FGrid);

}

void OptionsBinder::BindCrosstabPage(CrosstabPage* c) {
  using A = AnalysisOptions;
  // None of the crosstab controls pass an OptionControl, so their changes store values without
  // running Changed.
  BindIndex(c->Lexitune, &A::Lexitune);
  BindIndex(c->DisplayStat, &A::DisplayStat);
  BindIndex(c->SortTableList, &A::SortTableList);
  BindRadios(c->OneTail, c->TwoTails, &A::OneTail);
  BindRadios(c->RelFreq, c->AbsFreq, &A::RelFreq);
  BindGuidelines(c->CGrid, c->CrossGrid, &A::CGrid);

}

void OptionsBinder::BindFeatureExtractionPage(FeatureExtractionPage* x) {
  using A = AnalysisOptions;
  // Likewise, no control on this page runs Changed, including the two phrase-length handlers
  // below.
  BindSpin(x->MinFreqPhrase, &A::MinFreqPhrase);
  // The maximum phrase length is at least the minimum.
  bound_.push_back(x->MinWords);
  bound_.push_back(x->MaxWords);
  shows_.push_back([this, x] {
    // The order keeps the minimum at or below the maximum, and the last two lines store what the
    // boxes' clamping left. E.g. stored 5 and 3, with MinWords' range admitting 5: MaxWords'
    // minimum becomes 5, MaxWords shows 5, and the options store 5 and 5.
    x->MinWords->setValue(options_.MinWords);
    x->MaxWords->setMinimum(x->MinWords->value());
    x->MaxWords->setValue(options_.MaxWords);
    x->MinWords->setMaximum(x->MaxWords->value());
    options_.MinWords = x->MinWords->value();
    options_.MaxWords = x->MaxWords->value();
  });
  connect(x->MinWords, &QSpinBox::valueChanged, this, [this, x](int value) {
    options_.MinWords = value;
    // Each bound follows the other box's value, so the user cannot raise the minimum above the
    // maximum or the reverse.
    x->MaxWords->setMinimum(value);
  });
  connect(x->MaxWords, &QSpinBox::valueChanged, this, [this, x](int value) {
    options_.MaxWords = value;
    x->MinWords->setMaximum(value);
  });
  BindIndex(x->SortPhraseBy, &A::SortPhraseBy);
  BindCheck(x->RemoveEndWithStop, &A::RemoveEndWithStop);
  BindCheck(x->RemoveInCat, &A::RemoveInCat);
  BindGuidelines(x->PGrid, x->PhraseGrid, &A::PGrid);
  BindSpin(x->MinFreq, &A::MinFreq);
  BindCheck(x->isIrregular, &A::isIrregular);

}

// ---- Changes ----

void OptionsBinder::Changed(OptionControl control) {
  // OptionChanged reports whether a recount is needed. ShowOptions runs before marking it, so the
  // controls already reflect any options the rules adjusted.
  const bool recount = OptionChanged(control, options_, Files());
  ShowOptions();
  if (recount) SetRecountNeeded(state_);
}

void OptionsBinder::ControlChanged(OptionControl control) { Changed(control); }

void OptionsBinder::OptionsSet() {
  AfterOptionsSet(options_, Files());
  ShowOptions();
}

void OptionsBinder::ApplyCountChanges(const CountOptionChanges& changes) {
  // Qualified with lexi:: to call the free function of that name rather than this member itself.
  lexi::ApplyCountChanges(changes, options_);
  OptionsSet();
}

void OptionsBinder::ShowOptions() {
  {
    // The blockers live until the closing brace, so every shows_ lambda sets controls without
    // firing their handlers; e.g. a show's setChecked never reaches Changed, so redisplay never
    // marks a recount. ShowStates runs after they are released.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    blocks.reserve(bound_.size());
    for (QObject* object : bound_) blocks.push_back(std::make_unique<QSignalBlocker>(object));
    for (const auto& show : shows_) show();
  }
  ShowStates();
}

void OptionsBinder::ShowStates() {
  // Recomputed from the current options and files on every show, and kept for ViewState.
  view_ = ViewStateOf(options_, Files());
  if (DictionariesPage* d = pages_.Dictionaries) {
    optionsbinder_impl::SetTextColor(d->ExclusionL, view_.ExclusionPathRed);
    d->LevelLabel->setVisible(view_.LevelBoxVisible);
    d->AsShown->setVisible(view_.LevelBoxVisible);
    d->IncludeLevel->setVisible(view_.IncludeLevelVisible);
    d->Collapse->setVisible(view_.CollapseVisible);
    d->CatOnly->setVisible(view_.CatOnlyVisible);
    d->EditStemming->setVisible(view_.EditStemmingVisible);
    // The dictionary's "Stemming" lock holds "Review" off as well.
    d->EditStemming->setEnabled(view_.EditStemmingEnabled && d->Viewer().Controls.Stemming);
  }
  if (OptionsPage* o = pages_.Options) o->LeaveZero->setEnabled(view_.LeaveZeroEnabled);
  if (FeatureExtractionPage* x = pages_.FeatureExtraction) {
    x->RemoveEndWithStop->setEnabled(view_.RemoveEndWithStopEnabled);
    x->RemoveInCat->setEnabled(view_.RemoveInCatEnabled);
  }
  // Called last, after every page's states are set.
  if (StatesShown) StatesShown(view_);
}

bool OptionsBinder::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses in the valid-characters edit are screened; other objects and events go to the
  // base filter.
  if (pages_.Options && watched == pages_.Options->ValidChar2 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (!text.isEmpty()) {
      bool rejected = false;
      // Only printable text is checked, char by char, with AcceptValidCharKey; non-printable keys
      // such as Backspace are never rejected. Changed runs for every key with text, rejected or
      // not, and returning true then keeps a rejected key out of the edit.
      if (text.at(0).isPrint())
        for (char c : FromQString(text)) rejected = rejected || !AcceptValidCharKey(c);
      Changed(OptionControl::ValidChar2);
      if (rejected) return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---- Lists ----

void OptionsBinder::SetStemmingItems(const std::vector<std::string>& items) {
  // The box is refilled with signals blocked, so the option keeps its text until ShowOptions
  // selects it again or falls back to the item shown.
  optionsbinder_impl::SetItems(pages_.Dictionaries->StemmingList, items, false);
  ShowOptions();
}

void OptionsBinder::SetPreprocessingItems(const std::vector<std::string>& items) {
  optionsbinder_impl::SetItems(pages_.Dictionaries->PreprocessingList, items, false);
  ShowOptions();
}

void OptionsBinder::SetWeightItems(const std::vector<std::string>& fields) {
  optionsbinder_impl::SetItems(pages_.Options->WeightVarList, fields, true);
  ShowOptions();
}

void OptionsBinder::SetNoteItems(const std::vector<std::string>& fields) {
  optionsbinder_impl::SetItems(pages_.Options->NoteFields, fields, true);
  ShowOptions();
}

void OptionsBinder::SetSpellingDictionaries(const std::vector<std::string>& names) {
  QListWidget* list = pages_.Options->DictionaryList;
  {
    // Blocked so that adding items and setting their check states fires no itemChanged. That
    // handler would rebuild DictionaryList from all-unchecked items and empty it before
    // ShowOptions checks the stored names.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& name : names) {
      auto* item = new QListWidgetItem(ToQString(name), list);
      // An item shows a check box only once it is user-checkable; every item starts unchecked.
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
  ShowOptions();
}

}  // namespace lexi
