#pragma once

#include "tools/packetwatch/PacketDisplay.h"

#include <QHash>
#include <QWidget>

class QLineEdit;

// packetwatch's one window: a labelled read-only field per part of the last
// report and the status line with the whole datagram.
class PacketWatchWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PacketWatchWindow(QWidget *parent = nullptr);

    // Shows the display's state.
    void showReport(const PacketDisplay &display);
    void setStatus(const QString &status);

private:
    QHash<PacketDisplay::Field, QLineEdit *> m_fields;
};
