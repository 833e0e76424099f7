#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QSet>
#include <QString>

#include <functional>

class QCborStreamReader;
class QCborStreamWriter;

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
    // The key of an object's class tag ("$class"), its first key.
    static QString classKeyName();
    // The class tag of a value; empty for plain values.
    static QString className(const QCborValue &value);

    static QByteArray encode(const QCborValue &root);
    // The same archive written as a stream: the caller writes the root. A
    // long list is then never built in memory as a whole before it is written.
    // expectedBytes, when known, saves growing the bytes step by step.
    static QByteArray encode(const std::function<void(QCborStreamWriter &)> &writeRoot, qsizetype expectedBytes = 0);

    // The root value, or an undefined value with *error set when the bytes are
    // not an archive of ours, exceed the limits or hold a class not allowed.
    static QCborValue decode(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                             QString *error = nullptr, const Limits &limits = Limits());

    // An archive whose root is a list, read one element at a time: each
    // element, its classes checked, goes to takeElement, which answers false
    // to stop. Only one element is held decoded at a time, so a long list is
    // read in one pass; each element is bounded by the limits, the whole by
    // maxBytes.
    enum class ListRead { Read, NotAList, Failed, Stopped };
    static ListRead decodeList(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                               const std::function<bool(const QCborValue &)> &takeElement,
                               QString *error = nullptr, const Limits &limits = Limits());

    // The same, each element first offered to readElement, standing on it in
    // the stream: a long list of one kind of object is then read without
    // building a value of each. readElement reads the element whole and
    // answers Taken or Stopped, or NotRead when the element holds anything it
    // does not read itself (the reader past the element, or in error when the
    // bytes are damaged); that element is then read as above and handed to
    // takeElement, so the file reads as it would without readElement.
    // readElement must take only objects of allowed classes.
    enum class ElementRead { Taken, Stopped, NotRead };
    static ListRead decodeList(const QByteArray &bytes, const QSet<QString> &allowedClasses,
                               const std::function<ElementRead(QCborStreamReader &)> &readElement,
                               const std::function<bool(const QCborValue &)> &takeElement,
                               QString *error = nullptr, const Limits &limits = Limits());
};
