/*
 * Describes the prefix record with the same shared field declarations as club_log_exception, built
 * on first use.
 */
#include "reference/club_log_prefix.h"

const XMLModelClass &club_log_prefix::xmlClass()
{
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<club_log_prefix> builder(QStringLiteral("club_log_prefix"));
        return ClubLogCallFields::declareFields(builder).build();
    }();
    return modelClass;
}
