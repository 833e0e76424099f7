/*
 * Declares the host through which the band map reaches the program, together with what it owns:
 * the settings, the controller and the worked-map job. The controller calls the overridden
 * methods, so this object has to outlive it. The page can own the controller too, which is why it
 * is held by a pointer that notices its deletion.
 */
#pragma once

#include "spots/views/BandMapHost.h"
#include "spots/views/BandMapSettings.h"

#include <QPointer>
#include <memory>

class AppBandsWorkedMaps;
class AppController;
class BandsController;
class MainTabs;

// The delegate's side of the band map: the one BandsController, made at start
// on the Bands page (which the detached Bands window takes along), and the
// answers to its questions from the store, the band plan, the radio and the
// main window.
class AppBands : public BandMapHost
{
public:
    explicit AppBands(AppController &app);
    // Defined in the source file, because AppBandsWorkedMaps is incomplete here and unique_ptr
    // could not delete it.
    ~AppBands() override;

    // Dereferences without a test, so it may be called just while the controller exists, not after
    // its page has been destroyed.
    BandsController &controller() const { return *m_controller; }
    AppBandsWorkedMaps &workedMaps() const { return *m_workedMaps; }
    void addToMainTabs(MainTabs &tabs);

    SpotStoreControl &spotStore() override;
    QColor spotAgeColor(int which) const override;
    bool darkWindows() const override;
    double bandLowerLimit(const QString &band) const override;
    double bandUpperLimit(const QString &band) const override;
    SubBandEdges subBandEdges(const QString &band) const override;
    QString frequencyToBand(double megahertz) const override;
    int frequencyToBandNumeric(double megahertz) const override;
    bool radioConnected() const override;
    double getRxFrequency() const override;
    bool canTune(double megahertz) const override;
    void setPollingDisabled(bool disabled) override;
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    void queueTuneWithFrequency(double megahertz) override;
    VisualScanState visualScan() const override;
    void emptyVisualScanReadings() override;
    void requestLookup(const std::shared_ptr<DXSpotObject> &spot) override;
    void clusterSpot(const QString &call) override;
    void autoRotateToLatitude(double latitude, double longitude, const QString &band) override;
    void showMainStatus(const QString &text) override;
    void beep() override;
    bool bandMapShowing() const override;
    bool detachedBandsActive() const override;
    void calculateAllBandsWorkedMaps(const QString &caller) override;
    void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    // Returns the function that cancels the timer.
    std::function<void()> startRepeatingTimer(std::chrono::milliseconds interval,
                                              std::function<void()> tick) override;

private:
    AppController &m_app;
    // Declared before m_controller, since the constructor hands it to the controller and members
    // are built in declaration order.
    BandMapSettings m_settings;
    QPointer<BandsController> m_controller;
    std::unique_ptr<AppBandsWorkedMaps> m_workedMaps;
};
