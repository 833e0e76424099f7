/*
 * Describes a station record to the XML model: one table entry for each element the header lists,
 * each storing its text in the paired member.
 */
#include "lookup/HamQTHRecord.h"

const XMLModelClass &HamQTHRecord::modelClassDescription()
{
    static const XMLModelClass description = [] {
        XMLModelClassBuilder<HamQTHRecord> builder(QStringLiteral("HamQTHRecord"));
        // An empty element leaves its field absent.
#define HAMQTHRECORD_FIELD(element, property)                                                              \
    builder.field(QStringLiteral(#element), QStringLiteral("set") + QString::fromLatin1(#property).left(1).toUpper() \
                                                + QString::fromLatin1(#property).mid(1),                              \
                  [](auto &record, const QString &text) {                                                      \
                      if (!text.isEmpty())                                                                        \
                          record.property = text;                                                                 \
                  });
        // The header's list drives this: X(adr_name, adr_name) registers element "adr_name" under
        // "setAdr_name", only the first letter being raised.
        HAMQTHRECORD_FIELDS(HAMQTHRECORD_FIELD)
#undef HAMQTHRECORD_FIELD
        return builder.build();
    }();
    return description;
}
