/*
 * Builds the page's controls and turns their choices into a TProfileSettings, which is merged over
 * a base profile's parameters to preview a command, keep a user profile or convert a short sample.
 * Choosing a profile runs BaseChosen, which sets FBase and fills the other controls; it and the
 * edits of the settings end in Changed, which recomputes the enabled states, the refused option
 * and the command. FFilling mutes these handlers while code fills the controls. A sample runs from
 * TryClick through the encoder's OnTerminated to SampleEnded, then a probe, then SampleMeasured;
 * RemoveSample undoes it at any stage.
 */
#include "app/optionpage.h"

#include "controls/FlatEditUnit.h"
#include "controls/LinePanelUnit.h"
#include "controls/MyButtonEx.h"
#include "controls/look.h"
#include "core/DosCommand.h"
#include "core/commandManager.h"
#include "core/conversion.h"
#include "core/mediafacts.h"
#include "core/mediaprober.h"
#include "core/paths.h"
#include "core/queueitem.h"
#include "core/runcheck.h"
#include "core/settings.h"
#include "platform/accessible.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/label.h"
#include "platform/messagebox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Rows start at PageTop + n * RowPitch, so row 5 starts at 10 + 5 * 30 = 160. The left fields end
// at 108 + 272 = 380, which leaves 20 pixels before the right column.
constexpr int RowHeight = 24;
constexpr int RowPitch = 30;
constexpr int PageTop = 10;
constexpr int LeftLabel = 10;
constexpr int LeftField = 108;
constexpr int FieldWidth = 272;
constexpr int RightLabel = 400;
constexpr int RightField = 500;
constexpr int RightWidth = 318;
// An upper bound: a shorter source is sampled for its whole length.
constexpr int SampleSeconds = 10;

constexpr TColor ProblemRed = RGB(176, 32, 32);

// One entry of a choice box. Value becomes the item's data and is what the settings hold; 0 stands
// for leaving the profile or source as it is, so a box with fixed entries needs one with 0 for
// Choose to fall back on.
struct TChoice
{
    const char* Text;
    int Value;
};

// The label sits 3 pixels below its row's top and is 4 lower than the row, which centres it
// roughly on the field beside it.
TLabel* PageLabel(QWidget* Parent, const QString& Caption, int Left, int AtTop, int Width)
{
    auto* label = new TLabel(Parent);
    label->SetFont(TrebuchetFont(13, CaptionBlue));
    label->SetTransparent(true);
    label->SetCaption(Caption);
    label->SetBounds(Left, AtTop + 3, Width, RowHeight - 4);
    // The field beside it carries the same name.
    SetAccessibleHidden(label);
    return label;
}

// Stores each Value as item data, so settings are read and restored by value and entries can be
// reordered freely. An empty list of choices is allowed: the base profile box starts that way and
// ListProfiles fills it.
TMyFlatComboBox* ChoiceBox(QWidget* Parent, const QString& Name, std::initializer_list<TChoice> Choices, int Row)
{
    auto* box = new TMyFlatComboBox(Parent);
    box->SetStyle(csDropDownList);
    box->SetFont(TrebuchetFont(13, ListText));
    box->setGeometry(LeftField, PageTop + Row * RowPitch, FieldWidth, RowHeight);
    box->SetColor(clWindow);
    box->SetColorArrowBackground(clBtnFace);
    box->SetColorBorder(FrameBlue);
    box->SetItemHeight(20);
    for (const TChoice& choice : Choices)
        box->addItem(QLatin1String(choice.Text), choice.Value);
    box->setAccessibleName(Name);
    PageLabel(Parent, Name, LeftLabel, PageTop + Row * RowPitch, LeftField - LeftLabel - 4);
    return box;
}

TMyFlatEdit* PageEdit(QWidget* Parent, const QString& Name, int Left, int AtTop, int Width)
{
    auto* edit = new TMyFlatEdit(Parent);
    edit->SetFont(TrebuchetFont(13, ListText));
    edit->setGeometry(Left, AtTop, Width, RowHeight);
    edit->SetColorBorder(FrameBlue);
    edit->SetColorFlat(clWhite);
    edit->setAccessibleName(Name);
    return edit;
}

TMyButtonEx* PageButton(QWidget* Parent, const QString& Caption, int Left, int AtTop, int Width)
{
    auto* button = new TMyButtonEx(Parent);
    button->setGeometry(Left, AtTop, Width, 26);
    button->SetCaption(Caption);
    SetGradientButtonLook(button);
    button->SetFont(TrebuchetFont(12, CaptionBlue, true));
    button->setAccessibleName(Caption);
    return button;
}

// With nothing selected the data is an invalid QVariant and toInt gives 0, the neutral choice.
int ChosenValue(const TMyFlatComboBox* Box)
{
    return Box->currentData().toInt();
}

// A stored height of 900, for example, is not found by findData (-1), so the entry with value 0,
// "As the source", is selected.
void Choose(TMyFlatComboBox* Box, int Value)
{
    const int index = Box->findData(Value);
    // A value no entry has (a profile file edited by hand) shows the
    // profile's own.
    Box->setCurrentIndex(index >= 0 ? index : Box->findData(0));
}

} // namespace

// The order matters: all controls exist and the fixed choices are filled before signals are
// connected, because the handlers reach across the whole page. ListProfiles comes last, since it
// runs BaseChosen and Changed, which read and write nearly every control.
TOptionPage::TOptionPage(TLinePanel* Page, std::function<TItemNodeData*()> SelectedItem)
    : QObject(Page)
    , FSelectedItem(std::move(SelectedItem))
{
    // Left: what the profile is made of, top to bottom; right: its words,
    // its name and the sample.
    cbBase = ChoiceBox(Page, QStringLiteral("Base profile"), {}, 0);
    cbQuality = ChoiceBox(Page, QStringLiteral("Quality"),
        {{"Smallest file", -2}, {"Smaller file", -1}, {"As the profile", 0}, {"Better picture", 1}, {"Best picture", 2}}, 1);
    cbSize = ChoiceBox(Page, QStringLiteral("Picture size"),
        {{"As the source", 0}, {"2160 lines", 2160}, {"1440 lines", 1440}, {"1080 lines", 1080}, {"720 lines", 720}, {"480 lines", 480},
            {"360 lines", 360}},
        2);
    cbRate = ChoiceBox(
        Page, QStringLiteral("Frame rate"), {{"As the source", 0}, {"60", 60}, {"50", 50}, {"30", 30}, {"25", 25}, {"24", 24}}, 3);
    cbAudio = ChoiceBox(Page, QStringLiteral("Audio"),
        {{"As the profile", 0}, {"320 kb/s", 320}, {"192 kb/s", 192}, {"128 kb/s", 128}, {"96 kb/s", 96}, {"64 kb/s", 64},
            {"No audio", TProfileSettings::NoAudio}},
        4);
    cbSpeed = ChoiceBox(Page, QStringLiteral("Speed"), {{"Faster", -1}, {"As the profile", 0}, {"Smaller", 1}}, 5);

    // The seventh row, at 10 + 6 * 30 = 190, just under the six choice boxes in rows 0 to 5.
    const int jobsTop = PageTop + 6 * RowPitch;
    PageLabel(Page, QStringLiteral("Convert up to"), LeftLabel, jobsTop, LeftField - LeftLabel - 4);
    etJobs = PageEdit(Page, QStringLiteral("Files converted at once"), LeftField, jobsTop, 44);
    etJobs->SetValueType(evtInteger);
    etJobs->SetMinValue(1);
    etJobs->SetMaxValue(MostJobs());
    etJobs->setText(QString::number(ConvertJobs()));
    PageLabel(Page, QStringLiteral("files at once"), LeftField + 52, jobsTop, 120);

    PageLabel(Page, QStringLiteral("Extra options"), RightLabel, PageTop, RightField - RightLabel - 4);
    etExtra = PageEdit(Page, QStringLiteral("Extra options"), RightField, PageTop, RightWidth);
    PageLabel(Page, QStringLiteral("Command line"), RightLabel, PageTop + RowPitch, RightField - RightLabel - 4);
    mmCommand = new QPlainTextEdit(Page);
    // Starts at 10 + 30 + 24 = 64 and is 60 high, so it ends at 124, 6 pixels above the profile
    // name row at 130.
    mmCommand->setGeometry(RightLabel, PageTop + RowPitch + RowHeight, RightField + RightWidth - RightLabel, 2 * RowPitch);
    mmCommand->setReadOnly(true);
    mmCommand->setFrameShape(QFrame::Box);
    mmCommand->setFont(TrebuchetFont(12, ListText).ToQFont());
    mmCommand->setAccessibleName(QStringLiteral("Command line"));
    mmCommand->setTabChangesFocus(true);

    const int nameTop = PageTop + 4 * RowPitch;
    PageLabel(Page, QStringLiteral("Profile name"), RightLabel, nameTop, RightField - RightLabel - 4);
    etName = PageEdit(Page, QStringLiteral("Profile name"), RightField, nameTop, RightWidth);
    btnSave = PageButton(Page, QStringLiteral("Save as new profile"), RightField, nameTop + RowPitch, 156);
    // Save takes 156 pixels and a gap of 6, hence 162; what is left of the field width, 318 - 162,
    // gives Delete the same 156.
    btnDelete = PageButton(Page, QStringLiteral("Delete profile"), RightField + 162, nameTop + RowPitch, RightWidth - 162);
    btnTry = PageButton(Page, QStringLiteral("Try on selected file"), RightLabel, nameTop + 2 * RowPitch, 156);
    btnOpenSample = PageButton(Page, QStringLiteral("Open sample"), RightLabel + 162, nameTop + 2 * RowPitch, 110);
    lbSample = new TLabel(Page);
    lbSample->SetFont(TrebuchetFont(12, CaptionBlue));
    lbSample->SetTransparent(true);
    lbSample->SetBounds(RightLabel, nameTop + 3 * RowPitch + 2, RightField + RightWidth - RightLabel, 18);
    lbMessage = new TLabel(Page);
    lbMessage->SetFont(TrebuchetFont(12, ProblemRed));
    lbMessage->SetTransparent(true);
    lbMessage->SetBounds(LeftLabel, PageTop + 7 * RowPitch + 2, RightLabel - LeftLabel - 8, 18);

    QWidget* order[] = {
        cbBase, cbQuality, cbSize, cbRate, cbAudio, cbSpeed, etJobs, etExtra, mmCommand, etName, btnSave, btnDelete, btnTry, btnOpenSample};
    // Links neighbours in pairs; i + 1 is tested so that the last control is not paired with one
    // past the end.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // Connected only now because adding the first entry to an empty box already changes its index,
    // which would have called Changed before the other controls were created.
    for (TMyFlatComboBox* box : {cbQuality, cbSize, cbRate, cbAudio, cbSpeed})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    // The base has its own handler: FBase and the other controls must be updated before Changed
    // computes anything from them.
    connect(cbBase, &QComboBox::currentIndexChanged, this, [this] { BaseChosen(); });
    connect(etExtra, &QLineEdit::textChanged, this, [this] { Changed(); });
    // Taken when editing ends, not on each keystroke; otherwise typing 12 would first store 1.
    connect(etJobs, &QLineEdit::editingFinished, this, [this] { JobsEdited(); });
    btnSave->OnClick = [this](TObject*) { SaveClick(); };
    btnDelete->OnClick = [this](TObject*) { DeleteClick(); };
    btnTry->OnClick = [this](TObject*) { TryClick(); };
    btnOpenSample->OnClick = [this](TObject*) { OpenSampleClick(); };
    btnOpenSample->SetEnabled(false);

    ListProfiles(0);
}

// RemoveSample is not used here because it touches btnOpenSample. The folder still goes:
// destroying the QTemporaryDir member deletes it with its contents.
TOptionPage::~TOptionPage()
{
    // The page's controls may be gone already; the sample goes with the page.
    if (FSample)
        FSample->Abort();
}

// Refills the box with FFilling set, so the index changes from clear and addItem are ignored, then
// makes sure that BaseChosen runs for the final selection. An unknown Number falls back to the
// first entry.
void TOptionPage::ListProfiles(int Number)
{
    FFilling = true;
    cbBase->clear();
    if (GCommandManager)
        for (int position = 0; position < GCommandManager->Formats().size(); ++position)
            cbBase->addItem(GCommandManager->Formats()[position], GCommandManager->NumberAt(position));
    FFilling = false;
    // setCurrentIndex signals only a real change, and after the refill the first entry is already
    // current. For a Number at position 0 BaseChosen must therefore be called by hand; for one at
    // position 3 the signal does it. An unknown Number gives -1 and ends at position 0, so it
    // counts as unchanged too.
    const int index = cbBase->findData(Number);
    if (index == cbBase->currentIndex() || (index < 0 && cbBase->currentIndex() == 0))
        BaseChosen();
    cbBase->setCurrentIndex(std::max(index, 0));
}

// Without a selected row the current choice is kept, but its stored settings are loaded again, so
// unsaved edits are dropped. The final Changed also covers a missing command manager, where
// BaseChosen returns early.
void TOptionPage::Opened()
{
    const TItemNodeData* item = FSelectedItem ? FSelectedItem() : nullptr;
    ListProfiles(item ? item->Data.FormatIndex : BaseNumber());
    etJobs->setText(QString::number(ConvertJobs()));
    Changed();
}

// Leaving the page also aborts a sample that is still being converted.
void TOptionPage::Closed()
{
    RemoveSample();
}

// Changed must come after the loop: the loop enables every control alike, and Changed then
// switches off those the base profile has no use for.
void TOptionPage::SetRunning(bool Running)
{
    FRunning = Running;
    for (QWidget* control : std::initializer_list<QWidget*>{cbBase, cbQuality, cbSize, cbRate, cbAudio, cbSpeed, etJobs, etExtra, etName})
        control->setEnabled(!Running);
    Changed();
}

// The number of the selected entry, which for a user's profile is its own and not FBase. An empty
// box gives 0.
int TOptionPage::BaseNumber() const
{
    return cbBase->currentIndex() < 0 ? 0 : cbBase->currentData().toInt();
}

// Reads disabled boxes too, so a choice outside the base's scope is still passed on to
// ApplySettings.
TProfileSettings TOptionPage::Settings() const
{
    TProfileSettings settings;
    settings.Quality = ChosenValue(cbQuality);
    settings.Lines = ChosenValue(cbSize);
    settings.FrameRate = ChosenValue(cbRate);
    settings.AudioKbps = ChosenValue(cbAudio);
    settings.Speed = ChosenValue(cbSpeed);
    settings.Extra = etExtra->text().trimmed();
    return settings;
}

// Starts from FBase and not from the selected entry: a user's profile is stored with its settings
// already merged into its parameters, and they would be applied twice. Empty when the base is not
// known.
QString TOptionPage::Params() const
{
    if (!GCommandManager || !GCommandManager->Knows(FBase))
        return {};
    return ApplySettings(GCommandManager->GetParams(FBase), Settings());
}

// The cast relies on the constructor handing the page panel to QObject as parent; this object must
// not be given a parent that is not a widget.
QWidget* TOptionPage::Window() const
{
    return static_cast<QWidget*>(parent())->window();
}

// Stays empty while the sample is being converted or measured, although FSamplePath is already set
// then.
QString TOptionPage::SamplePath() const
{
    return FSampleReady ? FSamplePath : QString();
}

// FFilling keeps Changed from running on a half-filled page, so the caller has to call Changed
// afterwards. It is cleared at the end, so this must not be called from within another fill.
void TOptionPage::ShowSettings(const TProfileSettings& Settings)
{
    FFilling = true;
    Choose(cbQuality, Settings.Quality);
    Choose(cbSize, Settings.Lines);
    Choose(cbRate, Settings.FrameRate);
    Choose(cbAudio, Settings.AudioKbps);
    Choose(cbSpeed, Settings.Speed);
    etExtra->setText(Settings.Extra);
    FFilling = false;
}

void TOptionPage::BaseChosen()
{
    if (FFilling || !GCommandManager)
        return;
    const int number = BaseNumber();
    // One of the user's own opens with its settings over its base, so that
    // it can be changed and kept again under its name.
    if (const TUserProfile* own = GCommandManager->UserProfile(number)) {
        // The base must be known and be a shipped profile. With 40 shipped ones, a base of 12
        // gives FBase 12 with the user's settings on top. A base of 41 is not accepted: the
        // profile then serves as its own base with default settings, as its parameters already
        // contain them.
        FBase = GCommandManager->Knows(own->Base) && own->Base < GCommandManager->ShippedCount() ? own->Base : number;
        ShowSettings(FBase == number ? TProfileSettings{} : own->Settings);
        etName->setText(own->Format);
    } else {
        FBase = number;
        ShowSettings({});
        etName->clear();
    }
    Changed();
}

// Derives everything that depends on the choices: enabled states, FRefused, the message and the
// command. It can be called at any time, but it overwrites lbMessage, so a message set before it
// is lost.
void TOptionPage::Changed()
{
    if (FFilling)
        return;
    const QString base = GCommandManager && GCommandManager->Knows(FBase) ? GCommandManager->GetParams(FBase) : QString();
    // Judged from the base's parameters alone, so the user's own choices cannot switch a control
    // off.
    const TProfileScope scope = ScopeOf(base);
    const bool editable = !FRunning;
    cbQuality->setEnabled(editable && scope.Quality);
    cbSize->setEnabled(editable && scope.Size);
    // The frame rate has no scope of its own and follows that of the picture size.
    cbRate->setEnabled(editable && scope.Size);
    cbAudio->setEnabled(editable && (scope.AudioRate || scope.NoAudio));
    cbSpeed->setEnabled(editable && scope.Speed);

    // Kept in a member because SaveClick and TryClick refuse to work while it is not empty.
    FRefused = RefusedWord(SplitWords(etExtra->text()));
    lbMessage->SetCaption(FRefused.isEmpty() ? QString() : QStringLiteral("Extra options refused: %1.").arg(FRefused));

    // The command as the runner would start it for the selected row.
    const TItemNodeData* item = FSelectedItem ? FSelectedItem() : nullptr;
    const QString source = item ? AbsolutePath(item->Data.FileName) : QStringLiteral("source");
    const QString ext = GCommandManager && GCommandManager->Knows(FBase) ? GCommandManager->GetExt(FBase) : QString();
    const QString output = item ? OutputFolderOf(item->Data.SavePath) + OutputNameOf(source, ext) : QStringLiteral("output.") + ext;
    TProfileSettings settings = Settings();
    // The preview leaves out all extra options as long as one of them is refused.
    if (!FRefused.isEmpty())
        settings.Extra.clear();
    const QString command = EncoderCommandLine(EncoderPath(), source, ApplySettings(base, settings), output, true);
    // Setting the text again would reset the cursor, selection and scroll position, so an
    // unchanged command is left alone.
    if (mmCommand->toPlainText() != command)
        mmCommand->setPlainText(command);

    // Asks for the selected entry, not FBase, which for a user's profile is normally the shipped
    // one beneath it.
    const bool own = GCommandManager && GCommandManager->UserProfile(BaseNumber());
    btnSave->SetEnabled(editable && FRefused.isEmpty() && !base.isEmpty());
    btnDelete->SetEnabled(editable && own);
    // Does not depend on editable: a sample may be tried during a run, but only one at a time.
    btnTry->SetEnabled(FRefused.isEmpty() && !base.isEmpty() && !FSample);
}

// Stores the settings under the typed name: a new name adds a profile, a name of the user's own
// replaces that one after a question, and a shipped name is refused. The manager is changed first
// and the file written after, so a failed write has to be rolled back.
void TOptionPage::SaveClick()
{
    if (!GCommandManager || FRunning || !FRefused.isEmpty())
        return;
    // Inner runs of spaces shrink to one, so "My   profile" and "My profile" count as the same
    // name.
    const QString name = etName->text().simplified();
    if (name.isEmpty()) {
        lbMessage->SetCaption(QStringLiteral("Give the profile a name first."));
        etName->setFocus(Qt::OtherFocusReason);
        return;
    }
    TUserProfile profile;
    profile.Format = name;
    profile.Base = FBase;
    profile.Settings = Settings();
    // Both forms are kept: Settings with Base let the page reopen the choices, Params holds the
    // merged result.
    profile.Params = Params();
    profile.Ext = GCommandManager->GetExt(FBase);
    int replaced = -1;
    for (int position = 0; position < GCommandManager->Formats().size(); ++position) {
        // Case is ignored, so "web" would replace the user's "Web".
        if (GCommandManager->Formats()[position].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const int number = GCommandManager->NumberAt(position);
        if (!GCommandManager->UserProfile(number)) {
            lbMessage->SetCaption(QStringLiteral("\"%1\" is a shipped profile, which cannot be changed: choose another name.").arg(name));
            return;
        }
        replaced = number;
    }
    if (replaced >= 0) {
        const QString question = QStringLiteral("Replace your profile \"%1\" with these settings?").arg(name);
        if (MessageBox(Window(), question, ApplicationTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // Keeping the number means that rows whose FormatIndex holds it still refer to this
        // profile.
        profile.Number = replaced;
        GCommandManager->ReplaceUserProfile(profile);
    } else if (profile.Number = GCommandManager->AddUserProfile(profile); profile.Number < 0) {
        lbMessage->SetCaption(QStringLiteral("No number is left for a new profile in \"%1\".").arg(UserProfilesFile()));
        return;
    }
    if (const QString error = GCommandManager->SaveUserProfiles(UserProfilesFile()); !error.isEmpty()) {
        // What is on disk stays what the programs use.
        GCommandManager->LoadUserProfiles(UserProfilesFile());
        // A message box rather than lbMessage, which the ListProfiles call below would clear
        // through Changed.
        MessageBox(Window(), QStringLiteral("The profile cannot be kept: %1.").arg(error), ApplicationTitle(), MB_OK | MB_ICONERROR);
        ListProfiles(FBase);
        return;
    }
    lbMessage->SetCaption({});
    ListProfiles(profile.Number);
}

void TOptionPage::DeleteClick()
{
    if (!GCommandManager || FRunning)
        return;
    const int number = BaseNumber();
    const TUserProfile* own = GCommandManager->UserProfile(number);
    if (!own)
        return;
    const QString question
        = QStringLiteral("Delete your profile \"%1\"? Items and lists that use it can no longer be converted.").arg(own->Format);
    if (MessageBox(Window(), question, ApplicationTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Copied before the deletion, since own points to the record that is about to go.
    const int base = own->Base;
    GCommandManager->DeleteUserProfile(number);
    if (const QString error = GCommandManager->SaveUserProfiles(UserProfilesFile()); !error.isEmpty()) {
        GCommandManager->LoadUserProfiles(UserProfilesFile());
        MessageBox(Window(), QStringLiteral("The profile cannot be deleted: %1.").arg(error), ApplicationTitle(), MB_OK | MB_ICONERROR);
        ListProfiles(number);
        return;
    }
    // Moves on to the profile the deleted one was built on, or to number 0 if that is gone.
    ListProfiles(GCommandManager->Knows(base) ? base : 0);
}

// Empty text, a non-number or anything below 1 is replaced by the count in force; an unchanged
// count is not saved again.
void TOptionPage::JobsEdited()
{
    bool ok = false;
    const int jobs = etJobs->text().toInt(&ok);
    if (!ok || jobs < 1) {
        etJobs->setText(QString::number(ConvertJobs()));
        return;
    }
    if (jobs == ConvertJobs())
        return;
    if (!SaveConvertJobs(jobs))
        lbMessage->SetCaption(QStringLiteral("The setting cannot be kept in \"%1\"; it holds until the program ends.").arg(SettingsFile()));
    // Shows the count actually in force, which need not be the one typed.
    etJobs->setText(QString::number(ConvertJobs()));
}

// Checks the row, the options and the source, then converts up to SampleSeconds from the middle of
// the file into a temporary folder. It returns once the encoder is started; the result arrives
// through OnTerminated.
void TOptionPage::TryClick()
{
    TItemNodeData* item = FSelectedItem ? FSelectedItem() : nullptr;
    if (!item) {
        lbSample->SetCaption(QStringLiteral("Select a file in the list first."));
        return;
    }
    if (!FRefused.isEmpty() || FSample || !GCommandManager || !GCommandManager->Knows(FBase))
        return;
    // The length tells where the middle is: read it now if it was not yet.
    ProbeAndWait({item}, 1, GMediaProber);
    const TMediaFacts& facts = item->Data.Facts;
    // Prefers the judged length and falls back to the stated duration; with neither there is no
    // middle to find and no size to project.
    const double seconds = JudgedSeconds(facts) > 0 ? JudgedSeconds(facts) : facts.Duration;
    if (!facts.IsMedia() || seconds <= 0) {
        lbSample->SetCaption(
            facts.IsMedia() ? QStringLiteral("The file's length is not known: no sample can be measured.") : FactsLine(facts));
        return;
    }
    // What the check before a run would say, rather than the encoder's own words.
    if (const QString problem = SourceProblem(facts, Params(), AvailableEncoders()); !problem.isEmpty()) {
        lbSample->SetCaption(QStringLiteral("No sample: %1.").arg(problem));
        return;
    }
    // No encoder runs at this point, but an earlier sample's folder or its probe may still be
    // there.
    RemoveSample();
    FSampleDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/clipmill-sample-XXXXXX"));
    if (!FSampleDir->isValid()) {
        lbSample->SetCaption(QStringLiteral("No sample can be made: %1.").arg(FSampleDir->errorString()));
        FSampleDir.reset();
        return;
    }
    FSourceSeconds = seconds;
    FSampleAsked = std::min<double>(SampleSeconds, seconds);
    // A 25 second source gives 10 seconds from 12.5 - 5 = 7.5; a 6 second source is taken whole
    // from 0.
    const double start = std::max(0.0, seconds / 2 - FSampleAsked / 2);
    const QString source = AbsolutePath(item->Data.FileName);
    FSamplePath = FSampleDir->filePath(QStringLiteral("sample.") + GCommandManager->GetExt(FBase));
    const QString params = Params() + QStringLiteral(" -t %1").arg(FSampleAsked, 0, 'f', 3);
    QStringList arguments = EncoderArguments(EncoderPath(), source, params, FSamplePath, true);
    // Seeking before the input jumps there at once instead of decoding up to it.
    arguments.insert(1, QStringLiteral("-ss"));
    arguments.insert(2, QString::number(start, 'f', 3));

    FSample = std::make_unique<TDosCommand>();
    FSample->Arguments = arguments;
    FSample->CommandLine = EncoderCommandLine(EncoderPath(), source, params, FSamplePath, true);
    // Shared by both handlers, so the last output lines are still there when the encoder ends.
    auto tail = std::make_shared<TOutputTail>();
    FSample->OnNewLine = [tail](TObject*, const std::string& Line, TOutputType) { tail->Add(Line); };
    FSample->OnTerminated = [this, tail](TObject*, std::uint32_t ExitCode) {
        // Set before SampleEnded, which writes its general failure text only while the caption
        // still starts with "Converting".
        if (ExitCode != 0 && !tail->Lines().empty())
            lbSample->SetCaption(QStringLiteral("The sample failed: %1").arg(QString::fromStdString(tail->Lines().back())));
        SampleEnded(ExitCode);
    };
    FSampleClock = std::make_unique<QElapsedTimer>();
    FSampleClock->start();
    lbSample->SetCaption(QStringLiteral("Converting %1 seconds from the middle of the file…").arg(int(std::lround(FSampleAsked))));
    btnOpenSample->SetEnabled(false);
    FSample->Execute();
    // FSample is set now, so this disables the Try button until SampleEnded's queued call clears
    // it.
    Changed();
}

// Runs inside FSample's own OnTerminated, so the runner must not be destroyed here. A usable file
// goes on to the probe; a failed one stays in its folder until RemoveSample.
void TOptionPage::SampleEnded(std::uint32_t ExitCode)
{
    FSampleWall = FSampleClock ? FSampleClock->elapsed() / 1000.0 : 0;
    // The runner is freed from the event loop: this is its own event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FSample.reset();
            Changed();
        },
        Qt::QueuedConnection);
    if (ExitCode != 0 || !OutputUsable(FSamplePath)) {
        if (ExitCode == 0)
            lbSample->SetCaption(QStringLiteral("The sample came out empty."));
        else if (lbSample->Caption().startsWith(QStringLiteral("Converting")))
            lbSample->SetCaption(QStringLiteral("The sample failed (exit code %1).").arg(ExitCode));
        return;
    }
    // Its own length: a sample near the end or of a short file is shorter
    // than asked.
    FSampleProbe = std::make_unique<TMediaProbe>();
    FSampleProbe->OnDone = [this](TObject*, const TMediaFacts& Facts) {
        const double seconds = JudgedSeconds(Facts);
        // If the probe finds no length, the length asked for stands in; it is above 0, so
        // SampleMeasured can divide by it.
        SampleMeasured(seconds > 0 ? seconds : FSampleAsked);
    };
    FSampleProbe->Start(FSamplePath);
}

// Scales the sample's size by the ratio of the lengths: 2,500,000 bytes for 10 of 600 seconds give
// 150,000,000. If converting took 4 seconds, the speed is 10 / 4 = 2.5. Seconds must be above 0.
// Only from here on do SamplePath and the Open button offer the file.
void TOptionPage::SampleMeasured(double Seconds)
{
    const double bytes = double(QFileInfo(FSamplePath).size());
    const double whole = bytes * FSourceSeconds / Seconds;
    const double speed = FSampleWall > 0 ? Seconds / FSampleWall : 0;
    lbSample->SetCaption(QStringLiteral("About %1 for the whole file (%2), at %3× real time")
                             .arg(SizeText(std::int64_t(whole)), DurationText(FSourceSeconds), QString::number(speed, 'f', 1)));
    FSampleReady = true;
    btnOpenSample->SetEnabled(true);
}

void TOptionPage::OpenSampleClick()
{
    if (!FSampleReady)
        return;
    // fromLocalFile escapes characters such as # and %, which would otherwise be read as parts of
    // the URL.
    if (!OpenUrl(QUrl::fromLocalFile(FSamplePath).toString()))
        MessageBox(Window(), QStringLiteral("No player could be started for the sample \"%1\".").arg(FSamplePath), ApplicationTitle(),
            MB_OK | MB_ICONWARNING);
}

// The runner and the probe go before the folder, since both work on the file in it. Works at any
// stage, also with no sample at all; the text in lbSample is left as it was.
void TOptionPage::RemoveSample()
{
    if (FSample)
        FSample->Abort();
    FSample.reset();
    FSampleProbe.reset();
    FSampleDir.reset();
    FSampleReady = false;
    FSamplePath.clear();
    if (btnOpenSample)
        btnOpenSample->SetEnabled(false);
}
