#pragma once

// The option page: the user shapes a profile, sees its command, tries it on
// ten seconds of a queued file and keeps it as a profile of their own.

#include "core/profileoptions.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QElapsedTimer;
class QPlainTextEdit;
class QTemporaryDir;
class QWidget;
class TDosCommand;
class TLabel;
class TLinePanel;
class TMediaProbe;
class TMyButtonEx;
class TMyFlatComboBox;
class TMyFlatEdit;
struct TItemNodeData;

class TOptionPage : public QObject
{
public:
    // Builds the page's controls inside Page. SelectedItem gives the record
    // of the list's selected row, or null.
    TOptionPage(TLinePanel* Page, std::function<TItemNodeData*()> SelectedItem);
    ~TOptionPage() override;

    // The page shows: it takes up the profile of the selected row.
    void Opened();
    // The page hides: a sample made for it goes.
    void Closed();
    // During a run nothing on the page can be changed.
    void SetRunning(bool Running);

    // The parameters these settings make of the chosen profile.
    QString Params() const;
    TProfileSettings Settings() const;
    // The number of the profile the settings start from.
    int BaseNumber() const;
    // The sample's file while it exists; empty otherwise.
    QString SamplePath() const;

    TLabel* lbBase;
    TMyFlatComboBox* cbBase;
    TMyFlatComboBox* cbQuality;
    TMyFlatComboBox* cbSize;
    TMyFlatComboBox* cbRate;
    TMyFlatComboBox* cbAudio;
    TMyFlatComboBox* cbSpeed;
    TMyFlatEdit* etJobs;
    TMyFlatEdit* etExtra;
    QPlainTextEdit* mmCommand;
    TMyFlatEdit* etName;
    TMyButtonEx* btnSave;
    TMyButtonEx* btnDelete;
    TMyButtonEx* btnTry;
    TMyButtonEx* btnOpenSample;
    TLabel* lbMessage;
    TLabel* lbSample;

    // Fills the profile choice anew (after a profile was saved or deleted)
    // and selects Number.
    void ListProfiles(int Number);
    void SaveClick();
    void DeleteClick();
    void TryClick();
    void OpenSampleClick();

private:
    QWidget* Window() const;
    void BaseChosen();
    void Changed();
    void ShowSettings(const TProfileSettings& Settings);
    void SampleEnded(std::uint32_t ExitCode);
    void SampleMeasured(double Seconds);
    void RemoveSample();
    void JobsEdited();

    std::function<TItemNodeData*()> FSelectedItem;
    bool FFilling = false;
    bool FRunning = false;
    // The base of the chosen profile: itself for a shipped one, its own base
    // for one of the user's.
    int FBase = 0;
    QString FRefused;
    std::unique_ptr<TDosCommand> FSample;
    std::unique_ptr<TMediaProbe> FSampleProbe;
    std::unique_ptr<QTemporaryDir> FSampleDir;
    std::unique_ptr<QElapsedTimer> FSampleClock;
    QString FSamplePath;
    double FSampleWall = 0;
    double FSampleAsked = 0;
    double FSourceSeconds = 0;
    bool FSampleReady = false;
};
