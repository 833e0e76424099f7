#pragma once

#include <QObject>
#include <QStringList>

class AppController;

// The scripting suite's side of the delegate on the session bus: the ten
// application properties the delegate serves (each read first refreshes the
// delegate's qso_array, as a key query does) and the commands that log the
// entry panel's contact and reload the log. Object scriptingPath on the
// program's own bus name; registered at start-up.
class ScriptingBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quenbrysoftware.Vellumar.Scripting")
    // The contacts the log table shows, one ADIF record each.
    Q_PROPERTY(QStringList qso_array READ qso_array)
    Q_PROPERTY(bool radioConnected READ radioConnected)
    Q_PROPERTY(QString currentRadioMode READ currentRadioMode)
    Q_PROPERTY(QString currentMappedMode READ currentMappedMode)
    Q_PROPERTY(QString currentFrequency READ currentFrequency)
    Q_PROPERTY(QString currentSplitKhz READ currentSplitKhz)
    Q_PROPERTY(QString currentDriverName READ currentDriverName)
    Q_PROPERTY(QString currentPower READ currentPower)
    Q_PROPERTY(double currentPowerMultiplier READ currentPowerMultiplier)
    Q_PROPERTY(QString activeCallSign READ activeCallSign)

public:
    static const QString scriptingPath;

    explicit ScriptingBus(AppController &app, QObject *parent = nullptr);
    ~ScriptingBus() override;

    // Puts the object on the session bus; false (and logged) without one.
    bool registerOnSessionBus();

    QStringList qso_array() const;
    bool radioConnected() const;
    QString currentRadioMode() const;
    QString currentMappedMode() const;
    QString currentFrequency() const;
    QString currentSplitKhz() const;
    QString currentDriverName() const;
    QString currentPower() const;
    double currentPowerMultiplier() const;
    QString activeCallSign() const;

public slots:
    // The scripting commands; each answers yes.
    Q_SCRIPTABLE bool logQSO();
    Q_SCRIPTABLE bool reloadLog();

private:
    // The delegate's answer to the key query, which refreshes qso_array.
    void queryKey(const char *key) const;

    AppController &m_app;
    bool m_registered = false;
};
