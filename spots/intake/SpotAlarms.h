#pragma once

#include "platform/DispatchQueue.h"
#include "spots/intake/AlarmTexts.h"
#include "spots/intake/SpotAlarmHost.h"

#include <QString>
#include <memory>

class DXSpotObject;

// Raising a spot alarm, the one way every alarm kind takes: the spot is
// flagged and its type text added, the alarm list says whether it repeats a
// recent alarm, a new one is acted on as the governing pop-up says (sound,
// speech, e-mail, text message or notification), and the alarms are
// recounted. Main thread.
//
// A stored spot's flag and alarms text change only under the store's spot
// lock. The GUI thread never waits for it: taken at once it is written now,
// else the write goes to a queue of its own that waits there, and the count
// follows the write.
class SpotAlarms
{
public:
    using ActionPopUp = SpotAlarmHost::ActionPopUp;
    // Action indexes of the two pop-ups; any other acts as none.
    enum Action { none = 0, sound = 1, speech = 2, email = 3, textMessage = 4, notification = 5 };
    // Which texts end in the status suffix: the spot alarms', or those
    // raised after a lookup.
    enum class SuffixForm { spotAlarm, afterLookup };

    static constexpr const char *flagQueueLabel = "com.quenbrysoftware.vlmr_alarm_flags_queue";

    explicit SpotAlarms(SpotAlarmHost &host);
    // Waits for flags still being written.
    ~SpotAlarms();

    void raiseAlarm(const std::shared_ptr<DXSpotObject> &spot, const AlarmTexts &texts, ActionPopUp popUp);
    // The watched-call ("DXpedition") alarm of a stored spot; the caller
    // has tested that the call is watched and its band and mode not worked.
    void dxpeditionAlarm(const std::shared_ptr<DXSpotObject> &spot);

    // "MM-dd HH:mm" in UTC; the messages say "UTC" after it.
    // The station display raises alarms on its own copy of a looked-up
    // spot; the stored record of that spot takes the copy's flag and type
    // texts on the flag queue, under the store's spot lock, then the alarms
    // are recounted. Nothing when the copy raised no alarm or the store
    // holds no such spot.
    void copyAlarmsToStoredSpot(const DXSpotObject &copy);

    static QString alarmTimeText(const DXSpotObject &spot);
    // The text that names the spot's mode and band as the band and mode
    // check boxes select.
    static QString statusSuffix(bool byBand, bool byMode, bool byBoth, const QString &mode, const QString &band,
                                SuffixForm form);
    static AlarmTexts dxpeditionTexts(const DXSpotObject &spot);

private:
    void flagSpot(const std::shared_ptr<DXSpotObject> &spot, const QString &typeText);
    void carryOutAction(const SpotAlarmHost::ActionSettings &settings, const AlarmTexts &texts,
                        const std::shared_ptr<DXSpotObject> &spot);

    SpotAlarmHost &m_host;
    DispatchQueuePtr m_flagQueue;
};
