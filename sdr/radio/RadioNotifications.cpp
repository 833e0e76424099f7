/*
 * Turns a notification value into a post to the default notification centre. The value indexes a
 * constant table whose row supplies the name, an optional sender and the delay; the sender goes
 * into the user info only when the row has one. The object travels as std::any, so a receiver must
 * cast it to the exact type that was posted. Nothing here changes after start-up.
 */
#include "sdr/radio/RadioNotifications.h"

#include "sdr/link/SdrNotificationCenter.h"

#include <array>

using namespace std::chrono_literals;

namespace {

// A new slice is announced once its first status has settled in.
constexpr std::chrono::milliseconds sliceCreatedDelay = 100ms;

// Rows must stand in the order of the enum, because the lookup uses the value as an index and
// doesn't compare the row's own notification field. A new value needs its row at the same position
// and the array size raised; with a row too few, the last one would be blank.
constexpr std::array<RadioNotificationRow, 12> rows{{
    {RadioNotification::SliceCreated, QLatin1StringView("SliceCreated"), {}, sliceCreatedDelay},
    {RadioNotification::SliceDeleted, QLatin1StringView("SliceDeleted"), {}, 0ms},
    {RadioNotification::PanafallCreated, QLatin1StringView("PanafallCreated"), {}, 0ms},
    {RadioNotification::PanafallDeleted, QLatin1StringView("PanafallDeleted"), {}, 0ms},
    {RadioNotification::AudioStreamCreated, QLatin1StringView("AudioStreamCreated"), {}, 0ms},
    {RadioNotification::AudioStreamDeleted, QLatin1StringView("AudioStreamDeleted"), {}, 0ms},
    {RadioNotification::OpusStreamCreated, QLatin1StringView("com.quenbrysoftware.flex.opus_stream_created"),
     QLatin1StringView("Radio:parseOpusStreamToken"), 0ms},
    {RadioNotification::RemoteAudioStreamCreated,
     QLatin1StringView("com.quenbrysoftware.flex.remote_audio_stream_created"),
     QLatin1StringView("Radio:parseStreamToken"), 0ms},
    {RadioNotification::TnfCreated, QLatin1StringView("com.quenbrysoftware.flex.tnf_created"), {}, 0ms},
    {RadioNotification::XvtrAdded, QLatin1StringView("xvtrAdded"), {}, 0ms},
    {RadioNotification::SomeoneKilledUs, QLatin1StringView("com.quenbrysoftware.flex.someone_killed_us"), {}, 0ms},
    {RadioNotification::ConnectedRadioMessage, QLatin1StringView("com.quenbrysoftware.flex.connected_radio_message"),
     {}, 0ms},
}};

} // namespace

const RadioNotificationRow &radioNotificationRow(RadioNotification notification)
{
    return rows[size_t(notification)];
}

void postRadioNotification(RadioNotification notification, std::any object)
{
    const RadioNotificationRow &row = radioNotificationRow(notification);
    QVariantMap userInfo;
    if (!row.sender.isEmpty())
        userInfo.insert(QStringLiteral("sender"), QString(row.sender));
    SdrNotificationCenter::defaultCenter().post({QString(row.name), std::move(object), userInfo}, row.delay);
}
