/*
 * Builds the table through which the XML reader fills a station record, by expanding the header's
 * field list into one entry per element. The members come from the same list, so a new line there
 * adds both.
 */
#include "lookup/QRZCQRecord.h"

const XMLModelClass &QRZCQRecord::modelClassDescription()
{
    static const XMLModelClass description = [] {
        XMLModelClassBuilder<QRZCQRecord> builder(QStringLiteral("QRZCQRecord"));
        // An empty element leaves its field absent.
#define QRZCQRECORD_FIELD(element, property)                                                              \
    builder.field(QStringLiteral(#element), QStringLiteral("set") + QString::fromLatin1(#property).left(1).toUpper() \
                                                + QString::fromLatin1(#property).mid(1),                              \
                  [](auto &record, const QString &text) {                                                      \
                      if (!text.isEmpty())                                                                        \
                          record.property = text;                                                                 \
                  });
        // The line "class, license" yields element "class", setter name "setLicense" and a lambda
        // that writes license. If an element repeats, the last non-empty text wins.
        QRZCQRECORD_FIELDS(QRZCQRECORD_FIELD)
#undef QRZCQRECORD_FIELD
        return builder.build();
    }();
    return description;
}
