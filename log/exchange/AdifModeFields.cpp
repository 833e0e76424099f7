#include "log/exchange/AdifModeFields.h"

#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifFieldWriter.h"
#include "platform/DebugLog.h"

#include <QIODevice>

#include <optional>

namespace {

struct ModeAndSubMode
{
    QString mode;
    QString subMode;
};

// An upper-case name that is an ADIF mode or sub-mode in its own right.
std::optional<ModeAndSubMode> adifModeOf(const QString &upper)
{
    if (const QString common = commonADIFMode(upper); !common.isEmpty()) {
        if (common != upper)
            return ModeAndSubMode{common, upper};
        return ModeAndSubMode{upper, QString()};
    }
    if (majorADIFMode(upper))
        return ModeAndSubMode{upper, QString()};
    if (const QString major = subADIFMode(upper); !major.isEmpty())
        return ModeAndSubMode{major, upper};
    return std::nullopt;
}

// Radio and tracker names arrive in any case (DATA-U, Beacon, cw wide), so
// they are matched without regard to case.
QString radioOrTrackerMode(const QString &upper)
{
    const ModeAndBandTables *tables = ModeAndBandTables::current();
    if (!tables)
        return QString();
    if (const QString mode = tables->satModesByUpperName.value(upper); !mode.isEmpty())
        return mode;
    return tables->nativeModesByUpperName.value(upper);
}

// The tables map some names to modes that ADIF does not know (the tracker's DV
// and DATA, the radios' FREEDV); these are carried on to the ADIF mode they
// stand for so that no reader meets a MODE it must reject.
ModeAndSubMode adifModeOfMapped(const QString &mapped)
{
    QString name = mapped;
    for (int hop = 0; hop < 2; ++hop) {
        if (std::optional<ModeAndSubMode> fields = adifModeOf(name.toUpper()))
            return *fields;
        const QString further = radioOrTrackerMode(name.toUpper());
        if (further.isEmpty() || further == name)
            break;
        name = further;
    }
    return {mapped, QString()};
}

std::optional<ModeAndSubMode> recognisedMode(const QString &upper)
{
    if (std::optional<ModeAndSubMode> fields = adifModeOf(upper))
        return fields;
    if (const QString mapped = radioOrTrackerMode(upper); !mapped.isEmpty())
        return adifModeOfMapped(mapped);
    return std::nullopt;
}

void appendModeFields(QByteArray *out, const ModeAndSubMode &fields)
{
    if (!out)
        return;
    AdifFieldWriter::appendField(*out, "MODE", fields.mode);
    if (!fields.subMode.isEmpty())
        AdifFieldWriter::appendField(*out, "SUBMODE", fields.subMode);
}

} // namespace

bool AdifModeFields::emitADIFModeCheck(const QString &call, const QString &mode, QByteArray *out)
{
    if (mode.isEmpty())
        return false;
    const QString upper = mode.toUpper();
    if (std::optional<ModeAndSubMode> fields = recognisedMode(upper)) {
        appendModeFields(out, *fields);
        return true;
    }
    debugLog(QStringLiteral("emitADIFModeCheck:unrecognized mode:[%1] for %2").arg(upper, call));
    appendModeFields(out, {upper, QString()});
    return false;
}

bool AdifModeFields::emitADIFModeCheck(const QString &call, const QString &mode, QIODevice *stream)
{
    if (!stream)
        return emitADIFModeCheck(call, mode, static_cast<QByteArray *>(nullptr));
    QByteArray fields;
    const bool recognised = emitADIFModeCheck(call, mode, &fields);
    if (!fields.isEmpty())
        stream->write(fields);
    return recognised;
}

QString AdifModeFields::modeTypeString(const QString &mode)
{
    switch (mappedModeType(mode)) {
    case 1:
        return QStringLiteral("CW");
    case 2:
        return QStringLiteral("Phone");
    case 3:
        return QStringLiteral("Digital");
    default:
        return QStringLiteral("???");
    }
}
