#pragma once

#include <QString>

// What one kind of alarm says: its type text for the spot's alarms list, the
// speech, the subject and body shared by the e-mail and the text message,
// and the notification's title and body.
struct AlarmTexts
{
    QString typeText;
    QString speech;
    QString subject;
    QString body;
    QString notificationTitle;
    QString notificationBody;
};
