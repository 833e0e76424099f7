/*
 * Tells the XML reader how the three header elements it knows reach the string members of an
 * ADX_Header, as a table of element name, setter name and assigning function.
 */
#include "log/exchange/ADX_Header.h"

const XMLModelClass &ADX_Header::modelClassDescription()
{
    // Built on the first call and shared by the later ones.
    static const XMLModelClass description =
        XMLModelClassBuilder<ADX_Header>(QStringLiteral("ADX_Header"))
            .field(QStringLiteral("ADIF_VER"), QStringLiteral("setAdifVersion"),
                   [](ADX_Header &header, const QString &text) { header.adifVersion = text; })
            .field(QStringLiteral("PROGRAMID"), QStringLiteral("setProgramId"),
                   [](ADX_Header &header, const QString &text) { header.programId = text; })
            .field(QStringLiteral("USERDEF"), QStringLiteral("setUserDef"),
                   [](ADX_Header &header, const QString &text) { header.userDef = text; })
            .build();
    return description;
}
