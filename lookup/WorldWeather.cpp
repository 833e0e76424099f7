/*
 * Describes how the text of four reply elements reaches the string members, through one model
 * class shared by all objects.
 */
#include "lookup/WorldWeather.h"

const XMLModelClass &WorldWeather::xmlClass()
{
    using Self = WorldWeather;
    // Built on the first call and kept for the run. C++ runs this initialisation once even when
    // threads meet here.
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<Self> builder(QStringLiteral("WorldWeather"));
        const auto field = [&builder](const char *element, const char *setter, QString Self::*member) {
            builder.field(QLatin1String(element), QLatin1String(setter),
                          [member](Self &o, const QString &text) { o.*member = text; });
        };
        field("observation_time", "setObservation_time", &Self::observation_time);
        field("weatherDesc", "setWeatherDesc", &Self::weatherDesc);
        field("temp_C", "setTemp_C", &Self::temp_C);
        field("temp_F", "setTemp_F", &Self::temp_F);
        return builder.build();
    }();
    return modelClass;
}
