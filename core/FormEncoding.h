#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The body of a form post: "key=value" pairs joined by "&", each key and value
// percent-encoded, so a value holding "&" or "=" still splits right. The pairs
// keep the caller's order; the map form goes in key order.
QByteArray encodePostDictionary(const QList<QPair<QString, QString>> &pairs);
QByteArray encodePostDictionary(const QMap<QString, QString> &dictionary);
