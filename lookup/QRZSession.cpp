/*
 * Describes the session record to the XML reader by pairing element names with text members, and
 * registers that description once, on first use.
 */
#include "lookup/QRZSession.h"

namespace {

XMLModelClass describeSession()
{
    using Field = QString QRZSession::*;
    XMLModelClassBuilder<QRZSession> builder(QStringLiteral("QRZSession"));
    // The root is listed without a setter: its "version" attribute reaches
    // the record as a raw attribute instead.
    builder.field(QStringLiteral("QRZDatabase"), QString(), nullptr);
    const std::pair<const char *, Field> fields[] = {
        {"version", &QRZSession::version}, {"Key", &QRZSession::key},       {"Count", &QRZSession::count},
        {"SubExp", &QRZSession::subexp},   {"GMTime", &QRZSession::gmtime}, {"Error", &QRZSession::error},
        {"Message", &QRZSession::message}};
    for (const auto &[element, member] : fields) {
        const QString name = QString::fromLatin1(element);
        // Everything after the first letter is lowered: "SubExp" gives "setSubexp" and "GMTime"
        // gives "setGmtime".
        const QString setter = QStringLiteral("set") + name.left(1).toUpper() + name.mid(1).toLower();
        // The member pointer is copied into the lambda, because the fields array ends with this
        // function while the description lives on.
        builder.field(name, setter, [member = member](QRZSession &session, const QString &text) {
            session.*member = text;
        });
    }
    return builder.build();
}

} // namespace

const XMLModelClass &QRZSession::modelClassDescription()
{
    static const XMLModelClass description = [] {
        XMLModelClass built = describeSession();
        XMLModelObject::registerClass(built);
        return built;
    }();
    return description;
}
