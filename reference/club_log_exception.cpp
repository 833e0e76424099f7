/*
 * Describes the exception record by declaring the shared call fields on a builder, once, on first
 * use.
 */
#include "reference/club_log_exception.h"

const XMLModelClass &club_log_exception::xmlClass()
{
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<club_log_exception> builder(QStringLiteral("club_log_exception"));
        return ClubLogCallFields::declareFields(builder).build();
    }();
    return modelClass;
}
