#pragma once

#include "rig/core/StackObject.h"

#include <QList>
#include <QString>

// The maps as the preferences see them: which one to wake, which to quiet.
enum class PreferencesMapView { TwoD, ThreeD, Web };

// What loading and saving the delegate's preferences needs of the rest of the
// program. The application delegate implements it; tests hand over a fake.
class PreferencesServices
{
public:
    virtual ~PreferencesServices() = default;

    // The own station's spot follows the stored position.
    virtual void stationPositionChanged(double latitude, double longitude) = 0;
    // The watched-calls list recomputes its time window from its pop-up.
    virtual void setDXpeditionTimeInterval() = 0;
    virtual void setWatchedCallsWindowFloating(bool floating) = 0;
    // The spot age changed: the stored spots age at once.
    virtual void ageSpotsPopupChanged() = 0;
    // Plays the alarm sound at the pop-up's index (a beep outside the list).
    virtual void playSystemSound(int index) = 0;
    // Rebuilds the frequency-stack pop-up; null when no list is stored.
    virtual void loadPopupFromStackObjectArray(const QList<StackObject> *entries) = 0;
    virtual void readLocationPrefs() = 0;

    virtual void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) = 0;
    virtual void makeMapActive(PreferencesMapView map) = 0;
    virtual void makeMapQuiet(PreferencesMapView map) = 0;

    // Tells the operator something went wrong with stored settings or secrets.
    virtual void tellUser(const QString &message) = 0;
};
