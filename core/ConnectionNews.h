#pragma once

#include <QString>

// One line for the main window's status line each time a device (the radio,
// the rotor, the cluster) connects or disconnects. Its owner reports the
// state as often as it shows it; only a change makes a line, and the
// disconnected state a run starts in makes none.
class ConnectionNews
{
public:
    // device: how the line names it ("Radio", "Rotor", "DX cluster").
    explicit ConnectionNews(QString device);

    // The line when the state changed, empty otherwise. detail (the radio's
    // model, the node) is added in parentheses when not empty.
    QString report(bool connected, const QString &detail = QString());

    bool connected() const { return m_connected; }

private:
    QString m_device;
    bool m_connected = false;
};
