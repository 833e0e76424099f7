/*
 * Stands in for the application behind the globe, so that its view and panel run in tests without
 * the real main window. Overrides answer from plain fields a test can change at any time, or with
 * fixed values, and calls that ask for an effect leave a count or a record to check. The panel is
 * built on both hosts, so fixtures declare them before it and they are destroyed after it.
 */
#pragma once

#include "maps/MapViewHost.h"
#include "maps/globe/GlobeHost.h"

#include <QStringList>

// The delegate as the globe's tests see it: the 3D map is on screen, the
// shipped pictures are the textures, every call the globe makes is counted.
struct GlobeTestMapHost : MapViewHost
{
    struct StatusClick
    {
        int clicks;
        double latitude;
        double longitude;
    };
    // The place is recorded but does not affect the answer: a test sets spotUnderPointer first,
    // and true turns the hovering pointer into a hand. Hovering arrives here too, with 0 clicks.
    bool showMapStatusClicks(int clicks, double latitude, double longitude) override
    {
        statusClicks.append({clicks, latitude, longitude});
        return spotUnderPointer;
    }
    // Setting activeMap to 0 takes the globe off screen, and its keys and render tick then do
    // nothing.
    bool mapPanelActive(int map) const override { return map == activeMap; }
    bool mapsDetached() const override { return false; }
    double stationLongitude() const override { return 0.0; }
    bool shuttingDown() const override { return false; }
    void beep() override { ++beeps; }
    void fullScreenMenu(bool enterEnabled) override { fullScreenMenus.append(enterEnabled); }
    void enableAllDetachedMenus(bool) override {}
    int qualifiedSpotsCount() const override
    {
        // Counting reads shows that a burst of 100 spot changes asks only once; the counter is
        // mutable because this override is const.
        ++countReads;
        return qualified;
    }
    // Fixed, so the shown total changes only with qualified: 3 gives "(3/7)", 4 gives "(4/7)".
    int fullSpotsCount() const override { return 7; }
    QString snapShotPath() const override { return snapshots; }
    void playCameraShutterSound() override { ++shutters; }
    void showSnapshotStatus(const QString &text) override { statusTexts.append(text); }
    QString mapImagesFolder() const override { return pictures; }
    SpotsArray allMapSpots() const override { return spots; }
    std::shared_ptr<const QSOList> shownLog() const override { return nullptr; }
    bool dataBaseBusy() const override { return false; }
    std::shared_ptr<const DXSpotObject> lastSpot() const override { return nullptr; }
    double stationLatitude() const override { return 0.0; }
    QColor spotAge5Color() const override { return Qt::red; }
    QColor spotAge30Color() const override { return Qt::yellow; }
    QColor spotLogColor() const override { return Qt::cyan; }
    QString currentBand() const override { return {}; }
    double rotorReadbackAzimuth() const override { return rotor; }
    QString distanceString(double kilometres) const override { return QString::number(kilometres); }
    QString countryBoundaryFile() const override { return {}; }
    void setCountryBoundaries(QList<QPolygonF>) override {}
    std::shared_ptr<const QList<QPolygonF>> countryBoundaries() const override { return boundaries; }
    QList<CountryName> countryNames() const override { return {}; }
    std::optional<QList<VuccSquare>> vuccSquares() const override { return std::nullopt; }

    int activeMap = 1;
    int qualified = 3;
    mutable int countReads = 0;
    QList<StatusClick> statusClicks;
    bool spotUnderPointer = false;
    double rotor = 2147483647.0;
    std::shared_ptr<const QList<QPolygonF>> boundaries;
    SpotsArray spots;
    int beeps = 0;
    int shutters = 0;
    QList<bool> fullScreenMenus;
    QStringList statusTexts;
    QString snapshots;
    // The macro must be a string literal, as it is joined to the folder name at compile time.
    QString pictures = QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files");
};

struct GlobeTestGlobeHost : GlobeHost
{
    double map3DWindowBackingScaleFactor() const override { return screenFactor; }
    // The "Default" font scaling resolves to this factor; pointer tests set 1.0 before they build
    // the panel.
    double screenFactor = 2.0;
};
