/*
 * Builds the table that tells the XML reader which string member takes the text of which child
 * element. It is made on the first call, once even when threads race for it, and later calls
 * return the same object.
 */
#include "lookup/TarnlicDatabase.h"

const XMLModelClass &TarnlicDatabase::xmlClass()
{
    using Self = TarnlicDatabase;
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<Self> builder(QStringLiteral("TarnlicDatabase"));
        const auto field = [&builder](const char *element, const char *setter, QString Self::*member) {
            // The member pointer is captured by value because the stored setter outlives this
            // call.
            builder.field(QLatin1String(element), QLatin1String(setter),
                          [member](Self &o, const QString &text) { o.*member = text; });
        };
        field("call", "setCall", &Self::call);
        field("first_name", "setFirst_name", &Self::first_name);
        field("last_name", "setLast_name", &Self::last_name);
        field("name", "setName", &Self::name);
        field("street1", "setStreet1", &Self::street1);
        field("street2", "setStreet2", &Self::street2);
        field("city", "setCity", &Self::city);
        field("state", "setState", &Self::state);
        field("country", "setCountry", &Self::country);
        field("zip", "setZip", &Self::zip);
        field("grid", "setGrid", &Self::grid);
        field("lat", "setLat", &Self::lat);
        // The member cannot share the element's name, since "long" is a C++ keyword.
        field("long", "setLon", &Self::lon);
        return builder.build();
    }();
    return modelClass;
}
