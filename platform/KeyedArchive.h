#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QSet>
#include <QString>

// The program's keyed-archive format: CBOR with a format name and version at
// the top, and a class tag ("$class") on each archived object. Reading takes
// the set of classes the caller expects and refuses anything else, and every
// size is bounded, so a damaged or foreign file cannot make us build anything
// we did not ask for.
//
// Plain values (text, numbers, booleans, dates, byte arrays, arrays and maps
// without a class tag) are always allowed; an object is a map with "$class".
// Dates go in as QCborValue(QDateTime), which CBOR carries as a tagged
// date-time text.
// Bounds on what decode accepts (declared outside the class so it can be a
// default argument of decode).
struct KeyedArchiveLimits
{
    qint64 maxBytes = 256 * 1024 * 1024;
    int maxDepth = 64;
    qint64 maxElements = 20 * 1000 * 1000;
};

class KeyedArchive
{
public:
    static constexpr int formatVersion = 1;

    using Limits = KeyedArchiveLimits;

    // An empty object of a class, ready for its fields.
    static QCborMap newObject(const QString &className);
    // The class tag of a value; empty for plain values.
    static QString className(const QCborValue &value);

    static QByteArray encode(const QCborValue &root);

    // The root value, or an undefined value with *error set when the bytes are
    // not an archive of ours, exceed the limits or hold a class not allowed.
    static QCborValue decode(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                             QString *error = nullptr, const Limits &limits = Limits());
};
