#pragma once

#include <QObject>
#include <QString>

// The owner of a group of typed settings (one area: station, views, spots ...).
// Every value of the group announces its change through changed(key), on the
// thread that made it (the main thread: settings are written where the
// operator or a controller changes them, and read from any queue).
class SettingsGroup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed(const QString &key);
};
