/*
 * Encodes trees of CBOR values into archive bytes and decodes them against a set of allowed class
 * names. Most tests start from the same sample tree, and a helper builds archives whose format or
 * version encode would not write. A refused decode has to give an undefined value together with an
 * error text, and those texts are pinned here, so rewording one means changing these tests. The
 * last test reads lists through a callback, where an enum tells a complete read from a stopped
 * one, a root that is no list and a failure.
 */
#include "platform/KeyedArchive.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The sample tree needs both names, since its radio_set lies inside its user_location.
const QSet<QString> stationClasses{QStringLiteral("user_location"), QStringLiteral("radio_set")};

// Builds a new tree on each call, with an object inside an array next to a bare number and a text,
// so that tagged and untagged values are both covered.
QCborValue sampleRoot()
{
    QCborMap location = KeyedArchive::newObject(QStringLiteral("user_location"));
    location.insert(QStringLiteral("call"), QStringLiteral("N0CALL"));
    location.insert(QStringLiteral("latitude"), 51.5);
    // Stored as a CBOR date and not as text, so that toDateTime can give it back after decoding.
    location.insert(QStringLiteral("created"), QCborValue(QDateTime(QDate(2021, 3, 5), QTime(14, 32), Qt::UTC)));
    QCborMap radio = KeyedArchive::newObject(QStringLiteral("radio_set"));
    radio.insert(QStringLiteral("name"), QStringLiteral("Main"));
    location.insert(QStringLiteral("radios"), QCborArray{radio, 3, QStringLiteral("plain")});
    return location;
}

// A top-level map like encode's, with a chosen format and version.
QByteArray archiveBytes(const QString &format, const QCborValue &version, const QCborValue &root)
{
    QCborMap top;
    top.insert(QStringLiteral("format"), format);
    top.insert(QStringLiteral("version"), version);
    top.insert(QStringLiteral("root"), root);
    return top.toCborValue().toCbor();
}

} // namespace

TEST(KeyedArchiveTest, RoundTripKeepsObjectsValuesAndDates)
{
    const QByteArray bytes = KeyedArchive::encode(sampleRoot());
    // Starts with text in it, so the check below also shows that a successful decode clears an old
    // error.
    QString error = QStringLiteral("stale");
    const QCborValue root = KeyedArchive::decode(bytes, stationClasses, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(root.isMap());
    EXPECT_EQ(root, sampleRoot());
    EXPECT_EQ(KeyedArchive::className(root), QStringLiteral("user_location"));
    EXPECT_EQ(root[QStringLiteral("created")].toDateTime(), QDateTime(QDate(2021, 3, 5), QTime(14, 32), Qt::UTC));
    EXPECT_EQ(KeyedArchive::className(root[QStringLiteral("radios")][0]), QStringLiteral("radio_set"));
    // Element 1 is the bare number 3, which has no class, and className answers with an empty
    // string.
    EXPECT_TRUE(KeyedArchive::className(root[QStringLiteral("radios")][1]).isEmpty());

    // Reads the bytes with Qt's parser and not with decode, so a change that encode and decode
    // made alike would still be noticed in the header.
    const QCborMap top = QCborValue::fromCbor(bytes).toMap();
    EXPECT_EQ(top.value(QStringLiteral("format")).toString(), QStringLiteral("vellumar-archive"));
    EXPECT_EQ(top.value(QStringLiteral("version")).toInteger(), 1);
}

TEST(KeyedArchiveTest, ClassOutsideTheAllowedSetIsRefusedAtAnyDepth)
{
    QCborMap foreign = KeyedArchive::newObject(QStringLiteral("NSTask"));
    QCborMap root = sampleRoot().toMap();
    QCborMap nested;
    // The foreign object sits in an array in an array in a map, so a check of the root or its
    // direct members alone would miss it.
    nested.insert(QStringLiteral("inner"), QCborArray{QCborArray{foreign}});
    root.insert(QStringLiteral("extra"), nested);

    QString error;
    // encode takes no set of classes and writes the foreign object as it is; the refusal comes
    // from decode.
    const QCborValue decoded = KeyedArchive::decode(KeyedArchive::encode(root), stationClasses, &error);
    EXPECT_TRUE(decoded.isUndefined());
    EXPECT_EQ(error, QStringLiteral("KeyedArchive:class not allowed [NSTask]"));

    // Allowed at the top is not enough: the nested radio_set needs its own permission.
    EXPECT_TRUE(KeyedArchive::decode(KeyedArchive::encode(sampleRoot()), {QStringLiteral("user_location")}, &error)
                    .isUndefined());
    EXPECT_EQ(error, QStringLiteral("KeyedArchive:class not allowed [radio_set]"));

    // The class name is kept under the key "$class". A number there is refused and not treated as
    // an object without a class.
    QCborMap badTag;
    badTag.insert(QStringLiteral("$class"), 12);
    EXPECT_TRUE(KeyedArchive::decode(KeyedArchive::encode(badTag), stationClasses, &error).isUndefined());
    EXPECT_EQ(error, QStringLiteral("KeyedArchive:class tag is not text"));
}

TEST(KeyedArchiveTest, ForeignOrDamagedBytesAreRefusedWithAReason)
{
    const QByteArray good = KeyedArchive::encode(sampleRoot());
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString errorStart;
    };
    // Errors are compared by their beginning. The version given as the text "1" is not converted
    // to a number but reported as [none], and the lying length row leaves open which check stops
    // it.
    const Case cases[] = {
        {"empty", QByteArray(), QStringLiteral("KeyedArchive:no data")},
        {"truncated", good.left(good.size() - 5), QStringLiteral("KeyedArchive:damaged data")},
        {"cut after header", good.left(3), QStringLiteral("KeyedArchive:damaged data")},
        {"trailing bytes", good + QByteArray("\x01", 1), QStringLiteral("KeyedArchive:extra bytes")},
        {"not cbor", QByteArray("\xff\xff\xff\xff", 4), QStringLiteral("KeyedArchive:damaged data")},
        {"other format", archiveBytes(QStringLiteral("bplist"), 1, sampleRoot()), QStringLiteral("KeyedArchive:not a Vellumar archive")},
        {"bare value", QCborValue(QStringLiteral("x")).toCbor(), QStringLiteral("KeyedArchive:not a Vellumar archive")},
        {"newer version", archiveBytes(QStringLiteral("vellumar-archive"), 2, sampleRoot()), QStringLiteral("KeyedArchive:unsupported archive version [2]")},
        {"version as text", archiveBytes(QStringLiteral("vellumar-archive"), QStringLiteral("1"), sampleRoot()), QStringLiteral("KeyedArchive:unsupported archive version [none]")},
        // An array header claiming four billion elements in a few bytes.
        {"lying length", QByteArray("\x9a\xff\xff\xff\xff\x01", 6), QStringLiteral("KeyedArchive:")},
    };
    for (const Case &c : cases) {
        QString error;
        // The row's name goes into the failure message, as the loop runs all rows within one test.
        EXPECT_TRUE(KeyedArchive::decode(c.bytes, stationClasses, &error).isUndefined()) << c.name;
        EXPECT_TRUE(error.startsWith(c.errorStart)) << c.name << ": " << error.toStdString();
    }
}

TEST(KeyedArchiveTest, LimitsBoundSizeDepthAndElementCount)
{
    const QByteArray good = KeyedArchive::encode(sampleRoot());
    QString error;

    KeyedArchive::Limits small;
    // One byte less than the archive has, so the size check must refuse data that is otherwise
    // good.
    small.maxBytes = good.size() - 1;
    EXPECT_TRUE(KeyedArchive::decode(good, stationClasses, &error, small).isUndefined());
    EXPECT_TRUE(error.startsWith(QStringLiteral("KeyedArchive:archive too large"))) << error.toStdString();

    // Wraps the text in 100 arrays, well past the 64 levels the error below names.
    QCborValue deep = QStringLiteral("bottom");
    for (int i = 0; i < 100; ++i)
        deep = QCborArray{deep};
    EXPECT_TRUE(KeyedArchive::decode(KeyedArchive::encode(deep), stationClasses, &error).isUndefined());
    EXPECT_EQ(error, QStringLiteral("KeyedArchive:nested deeper than 64"));

    KeyedArchive::Limits few;
    // Twenty numbers against a limit of ten. The other limits keep their defaults, so the element
    // count is what refuses the archive.
    few.maxElements = 10;
    QCborArray many;
    for (int i = 0; i < 20; ++i)
        many.append(i);
    EXPECT_TRUE(KeyedArchive::decode(KeyedArchive::encode(many), stationClasses, &error, few).isUndefined());
    EXPECT_EQ(error, QStringLiteral("KeyedArchive:too many elements (more than 10)"));

    // Tag chains nest inside Qt's parser just like containers.
    const QByteArray tags = QByteArray(200, '\xc6') + QByteArray("\x01", 1);
    // The bytes go to decode directly, without the archive's top-level map. They hold no container
    // at all, so counting arrays and maps would not stop them.
    EXPECT_TRUE(KeyedArchive::decode(tags, stationClasses, &error).isUndefined());
    EXPECT_EQ(error, QStringLiteral("KeyedArchive:too many nested tags"));
}

// A long list is written as a stream and read element by element; either
// form of the archive reads back the same, and a fault anywhere refuses the
// whole file with a reason.
TEST(KeyedArchiveTest, ListIsStreamedOutAndReadElementByElement)
{
    const QCborArray list{sampleRoot(), sampleRoot(), QStringLiteral("plain")};
    // This form of encode hands its writer to the callback, which has to write exactly one value,
    // here the array that becomes the root.
    const QByteArray streamed = KeyedArchive::encode([&](QCborStreamWriter &writer) {
        writer.startArray(); // of unknown length, as a streamed list may be
        for (const QCborValue &element : list)
            element.toCbor(writer);
        writer.endArray();
    });
    // decode without an error pointer reads the streamed form too, and the result equals the list
    // built in memory.
    EXPECT_EQ(KeyedArchive::decode(streamed, stationClasses), QCborValue(list));

    using ListRead = KeyedArchive::ListRead;
    // Collects the elements given to the callback. With stopAfter left at -1 the size never
    // matches and the list is read to its end; with 1 the callback returns false after the first
    // element.
    const auto readAll = [](const QByteArray &bytes, QString *error, int stopAfter = -1) {
        QCborArray taken;
        const ListRead read = KeyedArchive::decodeList(
            bytes, stationClasses,
            [&](const QCborValue &element) {
                taken.append(element);
                return taken.size() != stopAfter;
            },
            error);
        return std::pair{read, taken};
    };
    QString error;
    // The streamed bytes hold an array of unknown length and the others one written from a
    // finished QCborArray; both must give the same elements.
    for (const QByteArray &bytes : {streamed, KeyedArchive::encode(list)}) {
        const auto [read, taken] = readAll(bytes, &error);
        EXPECT_EQ(read, ListRead::Read) << error.toStdString();
        EXPECT_EQ(taken, list);
    }
    EXPECT_EQ(readAll(streamed, &error, 1).first, ListRead::Stopped);
    // A good archive whose root is a map is not a failure, so it has a result of its own.
    EXPECT_EQ(readAll(KeyedArchive::encode(sampleRoot()), &error).first, ListRead::NotAList);

    QCborMap foreign = KeyedArchive::newObject(QStringLiteral("NSTask"));
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString reason;
    } refused[] = {
        {"truncated", streamed.left(streamed.size() - 5), QStringLiteral("KeyedArchive:damaged data")},
        {"extra bytes", streamed + QByteArray(1, '\0'), QStringLiteral("KeyedArchive:extra bytes")},
        {"other format", archiveBytes(QStringLiteral("NSKeyedArchiver"), 1, list), QStringLiteral("KeyedArchive:not a")},
        {"other version", archiveBytes(QStringLiteral("vellumar-archive"), 2, list),
         QStringLiteral("KeyedArchive:unsupported archive version [2]")},
        {"class not allowed", KeyedArchive::encode(QCborArray{sampleRoot(), foreign}),
         QStringLiteral("KeyedArchive:class not allowed [NSTask]")},
        {"not an archive", QByteArray("bplist00\x01\x02", 10), QStringLiteral("KeyedArchive:")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // Without this, the reason from the row before could satisfy the check.
        error.clear();
        // The elements taken before the failure are not checked. In the class row an allowed
        // element comes before the foreign one, so do not read this as a promise that a failed
        // read has handed over nothing.
        EXPECT_EQ(readAll(c.bytes, &error).first, ListRead::Failed);
        EXPECT_TRUE(error.startsWith(c.reason)) << error.toStdString();
    }
}
