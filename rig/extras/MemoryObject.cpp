/*
 * Converts a memory to and from its archived map, and gives the tables access to its fields by
 * name. The same four strings serve as archive keys and as column identifiers, so changing one
 * affects stored archives as well as the columns that name it.
 */
#include "rig/extras/MemoryObject.h"

#include "platform/KeyedArchive.h"

namespace {

const QString megahertzKey = QStringLiteral("megahertz");
const QString modeKey = QStringLiteral("mode");
const QString notesKey = QStringLiteral("notes");
const QString enabledKey = QStringLiteral("enabled");

} // namespace

QCborMap MemoryObject::toArchive() const
{
    QCborMap object = KeyedArchive::newObject(className());
    object.insert(modeKey, mode);
    object.insert(notesKey, notes);
    object.insert(enabledKey, enabled);
    object.insert(megahertzKey, megahertz);
    return object;
}

std::optional<MemoryObject> MemoryObject::fromArchive(const QCborValue &value)
{
    if (!value.isMap() || KeyedArchive::className(value) != className())
        return std::nullopt;
    const QCborMap object = value.toMap();
    MemoryObject memory;
    // A missing key or a value of the wrong type falls back to the default of a new memory instead
    // of failing the whole object.
    memory.megahertz = object.value(megahertzKey).toDouble(0.0);
    memory.mode = object.value(modeKey).toString();
    memory.notes = object.value(notesKey).toString();
    memory.enabled = object.value(enabledKey).toBool(false);
    return memory;
}

QString MemoryObject::fieldText(const QString &identifier) const
{
    if (identifier == megahertzKey)
        return QString::asprintf("%f", megahertz);
    if (identifier == modeKey)
        return mode;
    if (identifier == notesKey)
        return notes;
    if (identifier == enabledKey)
        return QString::number(enabled ? 1 : 0);
    return {};
}

bool MemoryObject::setFieldText(const QString &identifier, const QString &text)
{
    // Surrounding spaces are ignored: " 14.2 " gives 14.2, while "14,2" gives 0.
    if (identifier == megahertzKey)
        megahertz = text.trimmed().toDouble();
    else if (identifier == modeKey)
        mode = text;
    else if (identifier == notesKey)
        notes = text;
    else if (identifier == enabledKey)
        enabled = text.trimmed().toDouble() != 0.0;
    else
        return false;
    return true;
}

int MemoryObject::compareField(const QString &identifier, const MemoryObject &a, const MemoryObject &b)
{
    // Compared as numbers, since as text "10.100000" would come before "7.100000".
    if (identifier == megahertzKey)
        return a.megahertz < b.megahertz ? -1 : (b.megahertz < a.megahertz ? 1 : 0);
    // False minus true is -1, so entries switched off come first in ascending order.
    if (identifier == enabledKey)
        return int(a.enabled) - int(b.enabled);
    // An unknown column compares two empty texts and gives 0, which leaves a stable sort's order
    // unchanged.
    return QString::compare(a.fieldText(identifier), b.fieldText(identifier), Qt::CaseInsensitive);
}
