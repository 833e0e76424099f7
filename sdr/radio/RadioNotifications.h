#pragma once

#include <QLatin1StringView>
#include <any>
#include <chrono>

// The notifications that announce the radio's created and deleted
// sub-objects, in one table: every parser and reply handler posts through
// postRadioNotification, so a name, its extra values and its delay are
// written once. All are delivered on the main queue.
enum class RadioNotification {
    SliceCreated,             // the Slice; 100 ms after its first status was applied
    SliceDeleted,             // the Slice
    PanafallCreated,          // the panadapter
    PanafallDeleted,          // the panadapter
    AudioStreamCreated,       // the DAX stream
    AudioStreamDeleted,       // the DAX stream
    OpusStreamCreated,        // the Opus stream; "sender" = "Radio:parseOpusStreamToken"
    RemoteAudioStreamCreated, // the remote audio stream; "sender" = "Radio:parseStreamToken"
    TnfCreated,               // the TNF record
    XvtrAdded,                // the Xvtr record, also when it left the list
    SomeoneKilledUs,          // the Radio
    ConnectedRadioMessage,    // the message text
};

struct RadioNotificationRow
{
    RadioNotification notification;
    QLatin1StringView name;
    // The "sender" extra value; empty for none.
    QLatin1StringView sender;
    std::chrono::milliseconds delay;
};

const RadioNotificationRow &radioNotificationRow(RadioNotification notification);

// Posts through the SDR notification centre with the table's name, extra
// values and delay; object is what the notification is about (a shared
// pointer to the object, or the message text).
void postRadioNotification(RadioNotification notification, std::any object);
