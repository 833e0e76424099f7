/*
 * Builds the table that ties the child elements of a weather reply to the fields of the model
 * object, on first use and then shared by all instances.
 */
#include "lookup/OpenWeather.h"

const XMLModelClass &OpenWeather::xmlClass()
{
    using Self = OpenWeather;
    // A function-local static is initialised once even when several threads arrive together, so no
    // lock is needed here.
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<Self> builder(QStringLiteral("OpenWeather"));
        builder.field(QStringLiteral("country"), QStringLiteral("setCountry"),
                      [](Self &o, const QString &text) { o.country = text; });
        builder.field(QStringLiteral("city"), QStringLiteral("setCity"),
                      [](Self &o, const QString &text) { o.city = text; });
        builder.field(QStringLiteral("temperature"), QStringLiteral("setTemperature"),
                      [](Self &o, const QString &text) { o.temperature = text; });
        // Filled from the element's attribute by the parse, never by the reader.
        builder.field(QStringLiteral("weather"), QStringLiteral("setWeather"), nullptr);
        return builder.build();
    }();
    return modelClass;
}
