#pragma once

#include "spotrelay/SpotRelaySettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// spotrelay's one window: the node and call fields, the service boxes, the
// `connected` toggle, the light that shows whether the main program runs,
// and the log view every echo goes to. Closing it asks before the program
// ends.
class SpotRelayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SpotRelayWindow(QWidget *parent = nullptr);

    void showSettings(const SpotRelaySettings &settings);
    // The controls' values, over the settings they do not show.
    SpotRelaySettings settings(SpotRelaySettings base) const;

    void appendText(const QString &text);
    void setConnected(bool on);
    void setVellumarRunning(bool running);
    void darkWindows(bool dark);
    void setDebugLogFilePath(const QString &path) { m_debugLogFilePath = path; }

    QString logText() const;

signals:
    // save: a box changed, which saves at once.
    void settingsEdited(bool save);
    void connectedPressed(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showDebugLogFolder();
    void enableDependentBoxes();

    QLineEdit *m_dxcluster;
    QLineEdit *m_port;
    QLineEdit *m_callsign;
    QLineEdit *m_password;
    QCheckBox *m_reconnectCheckBox;
    QCheckBox *m_wsprnetCheckBox;
    QCheckBox *m_dxsummitCheckBox;
    QCheckBox *m_potaCheckBox;
    QCheckBox *m_skimmersCheckBox;
    QCheckBox *m_dxsExclusiveCheckBox;
    QCheckBox *m_darkCheckBox;
    QPushButton *m_connected;
    QLabel *m_vlmrRunningButton;
    QPlainTextEdit *m_statusLine;
    QString m_debugLogFilePath;
};
