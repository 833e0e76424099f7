#pragma once

#include "reference/PackedCallText.h"

#include <QString>
#include <QStringView>

// The call cache's key for a prefix and an optional suffix: the prefix
// upper-cased, followed by "~" and the upper-cased suffix when there is one.
// Nearly every key packs (PackedCallText), so building, hashing and comparing
// it touches no heap; a key that does not pack keeps its text.
class DxccCallCacheKey
{
public:
    using Packed = PackedCallText::Packed;

    explicit DxccCallCacheKey(QStringView prefix, QStringView suffix = QStringView());

    bool isPacked() const { return !m_packed.isEmpty(); }
    const Packed &packed() const { return m_packed; }
    quint64 hash() const { return m_hash; }

    // The key as text (the form dxcc.plist keeps).
    QString text() const;

private:
    bool packText(QStringView prefix, QStringView suffix);

    Packed m_packed;
    quint64 m_hash = 0;
    QString m_text;
};
