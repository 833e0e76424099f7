/*
 * Maps the session part of a reply onto string members. The listed elements store their text,
 * while the root element is registered with a null setter and therefore stores none.
 */
#include "lookup/HamQTHSession.h"

const XMLModelClass &HamQTHSession::modelClassDescription()
{
    static const XMLModelClass description = [] {
        XMLModelClassBuilder<HamQTHSession> builder(QStringLiteral("HamQTHSession"));
        // An empty element leaves its field absent.
#define HAMQTHSESSION_FIELD(element, property)                                                              \
    builder.field(QStringLiteral(#element), QStringLiteral("set") + QString::fromLatin1(#property).left(1).toUpper() \
                                                + QString::fromLatin1(#property).mid(1),                              \
                  [](auto &record, const QString &text) {                                                      \
                      if (!text.isEmpty())                                                                        \
                          record.property = text;                                                                 \
                  });
        // Because empty text is skipped, an empty session_id or error member stands for a missing
        // element as well as for an empty one.
        HAMQTHSESSION_FIELDS(HAMQTHSESSION_FIELD)
#undef HAMQTHSESSION_FIELD
        // The root starts the session; it carries no text of its own.
        builder.field(QStringLiteral("HamQTH"), QStringLiteral("setHamQTH"), nullptr);
        // The root entry has to be added before this call, which turns the collected fields into
        // the finished description.
        return builder.build();
    }();
    return description;
}
