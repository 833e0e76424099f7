#pragma once

#include "sdr/radio/RadioInstance.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

// Reads one discovery datagram into a discovered-radio record. Two forms
// exist: the legacy fixed layout, marked by the tag 0x8013 (little-endian) at
// byte 4, and a VITA-49 packet with packet class code 0xFFFF whose payload is
// one line of key=value pieces.
//
// Every read stays inside the datagram: radios, or anything else on the
// network, may send fewer bytes than a layout promises.
class DiscoveryDatagram
{
public:
    // Anything shorter cannot even hold the legacy tag and is ignored.
    static constexpr qsizetype minimumBytes = 6;
    static constexpr int legacyPort = 4992;

    // The record the datagram announces, or nullptr when it is no
    // announcement. A record may still lack its serial number: merging drops it.
    static std::shared_ptr<RadioInstance> parse(const QByteArray &datagram, const QString &senderAddress);

    static bool isLegacy(const QByteArray &datagram);
    static std::shared_ptr<RadioInstance> parseLegacy(const QByteArray &datagram, const QString &senderAddress);
    // Nullptr unless the datagram is a VITA packet with a class id and class code 0xFFFF.
    static std::shared_ptr<RadioInstance> parseVita(const QByteArray &datagram);
    // Applies the key=value pieces of an announcement's payload to the record.
    static void applyPayload(const QByteArray &payload, RadioInstance &record);

    // The text split at every ","; an empty text gives an empty list.
    static QStringList arrayFromCommaString(const QString &text);
    // Discovery keys and their token numbers 1 to 32.
    static const QHash<QString, int> &parserTokens();

private:
    static void applyKey(int token, const QString &value, RadioInstance &record);
};
