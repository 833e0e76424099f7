/*
 * Builds the table that ties each element of a DXCC entity record to the string member it fills,
 * and hands that one shared table to every caller.
 */
#include "lookup/HamQTHDXCC.h"

const XMLModelClass &HamQTHDXCC::modelClassDescription()
{
    // Built on the first call; C++ lets a function-local static be initialised by one thread while
    // others arriving at the same time wait for it.
    static const XMLModelClass description = [] {
        XMLModelClassBuilder<HamQTHDXCC> builder(QStringLiteral("HamQTHDXCC"));
        // An empty element leaves its field absent.
#define HAMQTHDXCC_FIELD(element, property)                                                              \
    builder.field(QStringLiteral(#element), QStringLiteral("set") + QString::fromLatin1(#property).left(1).toUpper() \
                                                + QString::fromLatin1(#property).mid(1),                              \
                  [](auto &record, const QString &text) {                                                      \
                      if (!text.isEmpty())                                                                        \
                          record.property = text;                                                                 \
                  });
        HAMQTHDXCC_FIELDS(HAMQTHDXCC_FIELD)
#undef HAMQTHDXCC_FIELD
        return builder.build();
    }();
    return description;
}
