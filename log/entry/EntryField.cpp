/*
 * Finds a field's name in a table built from the same macro list as the enum, so that names and
 * values cannot drift apart.
 */
#include "log/entry/EntryField.h"

QString entryFieldName(EntryField field)
{
    static const char *const names[] = {
#define VELLUMAR_ENTRY_FIELD_NAME(name) #name,
        VELLUMAR_ENTRY_FIELDS(VELLUMAR_ENTRY_FIELD_NAME)
#undef VELLUMAR_ENTRY_FIELD_NAME
    };
    const int index = int(field);
    if (index < 0 || index >= entryFieldCount)
        return QString();
    return QString::fromLatin1(names[index]);
}

bool isContestField(EntryField field)
{
    return int(field) >= int(EntryField::contestIDTextField);
}
