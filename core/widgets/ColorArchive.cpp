/*
 * Turns a colour into a keyed-archive map of four numbers and back. Both directions walk the same
 * table of names, so a component is read under the key it was written with. Decoding stops at the
 * first thing that does not fit and never returns a partly filled colour.
 */
#include "core/widgets/ColorArchive.h"

#include "platform/KeyedArchive.h"

#include <QCborMap>

namespace {

// The order must match components[] in encode and the argument order of fromRgbF in decode.
const char *const componentNames[] = {"red", "green", "blue", "alpha"};

} // namespace

QByteArray ColorArchive::encode(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const float components[] = {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    QCborMap object = KeyedArchive::newObject(QString::fromLatin1(className));
    for (int index = 0; index < 4; ++index)
        object.insert(QString::fromLatin1(componentNames[index]), static_cast<double>(components[index]));
    return KeyedArchive::encode(object);
}

std::optional<QColor> ColorArchive::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const QCborValue root = KeyedArchive::decode(bytes, {QString::fromLatin1(className)});
    if (!root.isMap() || KeyedArchive::className(root) != QLatin1String(className))
        return std::nullopt;
    const QCborMap object = root.toMap();
    double components[4];
    for (int index = 0; index < 4; ++index) {
        const QCborValue component = object.value(QString::fromLatin1(componentNames[index]));
        // A component stored as a whole number, such as 0 or 1, is accepted as well as a
        // floating-point one.
        if (!component.isDouble() && !component.isInteger())
            return std::nullopt;
        components[index] = component.toDouble();
        // Negating the range test also refuses NaN, which fails both comparisons.
        if (!(components[index] >= 0.0 && components[index] <= 1.0))
            return std::nullopt;
    }
    return QColor::fromRgbF(static_cast<float>(components[0]), static_cast<float>(components[1]),
                            static_cast<float>(components[2]), static_cast<float>(components[3]));
}
