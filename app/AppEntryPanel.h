#pragma once

#include "log/entry/LookupControllerHost.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/exchange/AdifEntryPanelHost.h"
#include "lookup/NullLookupControl.h"

#include <memory>

class AppController;
class EntryPanelSettings;
class EntryPanelView;
class LookupController;

// The delegate's side of the entry panel: owns the panel's controller, its
// settings and its view (the main window's "Log" tab), and answers the
// panel's and its ADIF writer's questions from the delegate. Online logbooks,
// broadcasts and the band plan are not part of the program yet: no uploads
// start, no broadcast goes out. The radio is the delegate's.
class AppEntryPanel : public LookupControllerHost,
                      public AdifEntryPanelHost,
                      public NullEntryPanelControl,
                      public NullLookupControl
{
public:
    explicit AppEntryPanel(AppController &app);
    ~AppEntryPanel() override;

    LookupController *lookupController() const { return m_controller.get(); }
    EntryPanelView *view() const { return m_view; }
    void startLookupController() override;
    void shutDown() override;

    // EntryPanelControl: the panel's answers the delegate passes on.
    void logIt(const QString &caller) override;
    QString activeCallSign() const override;
    QDateTime lastQSO() const override;
    QString panelBand() const override;
    QString panelRadioMode() const override;
    void manualFrequencyChange(const QString &megahertz, const QString &mode) override;
    void modeHasChanged(const QString &mode) override;
    double latitude_to_log() const override;
    double longitude_to_log() const override;

    // LookupControllerHost
    bool fillInMyStationDetails(QSOObject *qso) override;
    void databaseChanged(const QString &caller) override;
    bool radioConnected() const override;
    double getRxFrequency() const override;
    double getTxFrequency() const override;
    double vfoLoggingOffset() const override;
    QString currentRadioMode() const override;
    void setModeMappingCommand(const QString &radioMode, const QString &loggedMode) override;
    void beep() override;
    void playLogSound() override;
    int systemSoundIndex(const QString &title) const override;
    void playSystemSound(int index) override;
    QString thumbnailImageForQSO(const QSOObject &qso) override;
    void showNotificationWithTitle(const QString &title, const QString &informativeText,
                                   const QString &imagePath) override;
    QString logPath() const override;
    AdifEntryPanelHost *adifHost() override { return this; }

    // AdifEntryPanelHost
    DxccPtr station_dxcc() const override;
    DxccPrefixTablesPtr publishedDxccTable() const override;
    QString frequencyToBand(double megahertz) const override;
    DxccPtr getDXCCFromCombinedCall(const QString &call) override;
    qsizetype getDXCCByName(const QString &name) override;
    QString getDXCCName(qint32 number) override;
    bool fillInQSOBandAndFrequency(QSOObject *qso) override;

private:
    AppController &m_app;
    std::unique_ptr<EntryPanelSettings> m_settings;
    std::unique_ptr<LookupController> m_controller;
    EntryPanelView *m_view = nullptr; // owned by the main window's tab view
};
