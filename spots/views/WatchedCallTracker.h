#pragma once

#include "spots/intake/SpotStoreControl.h"
#include "spots/intake/WatchedCall.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class SpotSettings;
class WatchedCallsHost;

// The watched calls (the DXpedition tracker's list): adding and removing
// calls, the list kept in the settings, the time span of the contacts
// counted, and the refresh that gathers each call's contacts and stored
// spots and marks which spots' band and mode class are already worked.
// Main thread. The window shows watchedCalls() and calls the actions; the
// list never reads a widget.
class WatchedCallTracker : public QObject
{
    Q_OBJECT

public:
    // The time-span pop-up's titles, in pop-up order ("1 day" ... "All").
    static const QStringList &timeIntervalTitles();
    // Seconds of a title (0 for "All": no limit); nothing for another title.
    static std::optional<double> secondsForTitle(const QString &title);
    static constexpr double defaultTimeIntervalSeconds = 2592000.0; // "1 month"
    // Longer texts, and texts with blanks or control characters, are no call.
    static constexpr qsizetype maxCallLength = 32;
    static bool isCallSign(const QString &call);

    WatchedCallTracker(SpotSettings &settings, WatchedCallsHost &host, QObject *parent = nullptr);

    const QList<WatchedCall> &watchedCalls() const { return m_watchedCalls; }
    // 0 means no limit.
    double timeIntervalSeconds() const { return m_timeIntervalSeconds; }

    // The window's actions.
    void addCallToWatch(const QString &text);
    // Beeps without a selected row.
    void removeSelectedCalls(const QList<int> &rows);
    void trackCallTimePopupChanged(const QString &title);
    void trackCallAlarmCheckBoxChanged(bool on);
    void trackFloatingButtonChanged(bool on);
    // Looks up the row's newest spot not yet worked on its band and mode and
    // answers it (WSJT-X) or tunes to it; -1 is no selected row.
    void trackTableDoubleClickAction(int row);

    // At start-up: the stored calls, each once.
    void loadTrackList();
    void saveTrackList();
    // A vlmr://dxpedition link: "clear" (any case) empties the list, any
    // other call is watched upper-cased.
    void addCallToDxpedions(const QString &call);
    // The span from the stored pop-up title; another title leaves it.
    void setDXpeditionTimeInterval();

    // The record whose call equals the text exactly; none for an empty text.
    const WatchedCall *callWatched(const QString &call) const;
    // The spot's call is watched and its band and mode are not yet worked.
    bool callAlarm(const DXSpotObject &spot) const;
    // The contacts with exactly this call, within the time span of now.
    QSOList qsosWithCall(const QString &call, const QSOList &qsos) const;
    // Gathers every watched call's contacts and spots again.
    void refreshWatchedCalls();
    // After the store has stored a spot: refresh, then the watched-call
    // alarm for a new spot of a watched call on a band and mode not worked.
    void spotStored(const DXSpotPtr &spot);

signals:
    // The list or its rows changed: the table reloads.
    void watchedCallsChanged();
    // The window floats above the others, or not.
    void floatingChanged(bool floating);

private:
    // Beeps and says so for a text that is no call sign; answers whether it refused.
    bool refuseNonCall(const QString &call);
    void refreshContacts();
    bool gatherContacts(const QStringList &calls, quint64 generation);
    void refreshSpots(const SpotsArray &snapshot);
    bool withinTimeSpan(std::optional<qint64> startMSecs, qint64 now) const;
    static bool isClusterSpot(const DXSpotObject &spot);

    SpotSettings &m_settings;
    WatchedCallsHost &m_host;
    QList<WatchedCall> m_watchedCalls;
    double m_timeIntervalSeconds = defaultTimeIntervalSeconds;
    // The contacts of each watched call in the log, whatever their age, as
    // the log of that generation held them.
    struct CachedContact
    {
        QSORecord qso;
        std::optional<qint64> startMSecs;
        QString bandAndModeClass; // empty without a band
    };
    QHash<QString, QList<CachedContact>> m_contactsOfCall;
    std::optional<quint64> m_contactsGeneration;
    // The band and mode classes each call's contacts within the span worked.
    QHash<QString, QSet<QString>> m_workedOfCall;
};
