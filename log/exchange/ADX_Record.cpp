/*
 * Builds the XML reader's description of a record by expanding the header's field list into one
 * builder call per element.
 */
#include "log/exchange/ADX_Record.h"

const XMLModelClass &ADX_Record::modelClassDescription()
{
    // The lambda gives the expanded statements a body to run in, once.
    static const XMLModelClass description = [] {
        XMLModelClassBuilder<ADX_Record> builder(QStringLiteral("ADX_Record"));
#define ADX_RECORD_FIELD(element, property, setter)                                                              \
    builder.field(QStringLiteral(#element), QStringLiteral(setter),                                              \
                  [](ADX_Record &record, const QString &text) { record.property = text; });
        ADX_RECORD_FIELDS(ADX_RECORD_FIELD)
#undef ADX_RECORD_FIELD
        return builder.build();
    }();
    return description;
}
