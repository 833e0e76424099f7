/*
 * Builds the table that fills a session from its child elements, one entry for each line of the
 * header's field list.
 */
#include "lookup/QRZCQSession.h"

const XMLModelClass &QRZCQSession::modelClassDescription()
{
    static const XMLModelClass description = [] {
        XMLModelClassBuilder<QRZCQSession> builder(QStringLiteral("QRZCQSession"));
        // An empty element leaves its field absent.
#define QRZCQSESSION_FIELD(element, property)                                                              \
    builder.field(QStringLiteral(#element), QStringLiteral("set") + QString::fromLatin1(#property).left(1).toUpper() \
                                                + QString::fromLatin1(#property).mid(1),                              \
                  [](auto &record, const QString &text) {                                                      \
                      if (!text.isEmpty())                                                                        \
                          record.property = text;                                                                 \
                  });
        // Element names are matched as spelled in the list, so "SubExp" fills subexp through the
        // setter name "setSubexp". After a login, version is overwritten with the root element's
        // attribute by QRZCQClient::qrzCQSentKey.
        QRZCQSESSION_FIELDS(QRZCQSESSION_FIELD)
#undef QRZCQSESSION_FIELD
        return builder.build();
    }();
    return description;
}
