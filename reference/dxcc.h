#pragma once

#include <QString>

#include <memory>

// One line of the prefix list: a prefix, or for an exception a full call, and
// the entity, continent and zones it stands for. Records are shared read-only
// between the lists and every caller that got one from a resolution.
class dxcc
{
public:
    QString prefix;
    // The longest "/"-separated part of the prefix: SV for SV/A.
    QString basePrefix;
    QString dxccEntity;
    QString continent;
    QString ituZone;
    QString cqZone;
    QString dxccCode = QStringLiteral("0");
    qint32 dxcc_numeric = 0;
    bool exception = false;
};

using DxccPtr = std::shared_ptr<const dxcc>;
