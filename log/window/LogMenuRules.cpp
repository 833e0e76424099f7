/*
 * Decides from plain values which menu items are enabled, without touching a menu or the log. The
 * log menu is looked up by item name and gives a yes or no; the context menu is looked up by
 * position and gives a ContextItem that may also carry a title or a hide mark. The caller passes
 * in the selection size and the logbooks in use on each call, as nothing is remembered between
 * calls.
 */
#include "log/window/LogMenuRules.h"

#include <array>

// The names are also the keys logMenuItemEnabled compares with, so a name added or changed here
// needs the same change there; otherwise its item falls through to disabled.
const QStringList &LogMenuRules::logMenuItemNames()
{
    static const QStringList names = {
        QStringLiteral("deleteClubLogMenuItem"),   QStringLiteral("updateClubLogMenuItem"),
        QStringLiteral("uploadClubLogMenuItem"),   QStringLiteral("uploadeQSLMenuItem"),
        QStringLiteral("confirmeQSLMenuItem"),     QStringLiteral("uploadeQRZMenuItem"),
        QStringLiteral("updateQRZMenuItem"),       QStringLiteral("QRZConfirmationsMenuItem"),
        QStringLiteral("uploadeLoTWMenuItem"),     QStringLiteral("confirmLoTWMenuItem"),
        QStringLiteral("deleteHRDLOGMenuItem"),    QStringLiteral("updateHRDLOGMenuItem"),
        QStringLiteral("uploadeHRDLOGMenuItem"),   QStringLiteral("updateSelectedLOGMenuItem"),
        QStringLiteral("changeSelectedLOGMenuItem"), QStringLiteral("exportSelectedAddressLOGMenuItem"),
    };
    return names;
}

bool LogMenuRules::logMenuItemEnabled(const QString &name, quint64 selected, const LogServicesInUse &services)
{
    const bool selection = selected != 0;
    if (name == QLatin1String("deleteClubLogMenuItem") || name == QLatin1String("updateClubLogMenuItem")
        || name == QLatin1String("uploadClubLogMenuItem"))
        return services.clubLog && selection;
    if (name == QLatin1String("uploadeQSLMenuItem"))
        return services.eqsl && selection;
    // Fetching confirmations works on the account and not on chosen contacts, so this item and its
    // QRZ and LoTW counterparts ignore the selection.
    if (name == QLatin1String("confirmeQSLMenuItem"))
        return services.eqsl;
    if (name == QLatin1String("uploadeQRZMenuItem") || name == QLatin1String("updateQRZMenuItem"))
        return services.qrz && selection;
    if (name == QLatin1String("QRZConfirmationsMenuItem"))
        return services.qrz;
    if (name == QLatin1String("uploadeLoTWMenuItem"))
        return services.lotw && selection;
    if (name == QLatin1String("confirmLoTWMenuItem"))
        return services.lotw;
    if (name == QLatin1String("deleteHRDLOGMenuItem") || name == QLatin1String("updateHRDLOGMenuItem")
        || name == QLatin1String("uploadeHRDLOGMenuItem"))
        return services.hrdLog && selection;
    if (name == QLatin1String("updateSelectedLOGMenuItem") || name == QLatin1String("changeSelectedLOGMenuItem")
        || name == QLatin1String("exportSelectedAddressLOGMenuItem"))
        return selection;
    return false;
}

bool LogMenuRules::isContextMenuSeparator(int position)
{
    // These positions are the gaps in the switch of contextMenuItem. Inserting an item shifts
    // every later number, so this list, the case labels and contextMenuSize have to change
    // together.
    static constexpr std::array separators = {3, 8, 12, 15, 19, 22, 26};
    for (const int separator : separators)
        if (separator == position)
            return true;
    return false;
}

// Positions without a case, the separators among them, return an item with touched false, which
// tells the caller to leave the menu item alone.
LogMenuRules::ContextItem LogMenuRules::contextMenuItem(int position, quint64 selected, bool clickedRowSelected,
                                                        const LogServicesInUse &services, int callHistoryCount)
{
    // The three columns of the rules: nothing, one row, several rows.
    const auto by = [selected](bool none, bool one, bool many) {
        ContextItem item;
        item.touched = true;
        // Exactly one of the three answers is taken: with 0 rows the first, with 1 the second,
        // with 2 or more the third.
        item.enabled = selected == 0 ? none : (selected == 1 ? one : many);
        return item;
    };
    // One logbook that can confirm contacts is enough for position 28; Club Log and HRDLOG do not
    // count here.
    const bool confirmations = services.eqsl || services.lotw || services.qrz;
    switch (position) {
    case 0:
        return by(false, true, false);
    case 1: {
        ContextItem item = by(false, true, false);
        // With one row selected and a count of 12 the title reads "Call History (12)". With one
        // row and a count of -1 no title is set, so the item keeps the one it had.
        if (selected != 1)
            item.title = QStringLiteral("Call History");
        else if (callHistoryCount >= 0)
            item.title = QStringLiteral("Call History (%1)").arg(callHistoryCount);
        return item;
    }
    // Enabled even with nothing selected, because it acts on the clicked row; the title names what
    // the click would do to that row.
    case 2: {
        ContextItem item = by(true, true, true);
        item.title = clickedRowSelected ? QStringLiteral("Remove QSO from Selection")
                                        : QStringLiteral("Add QSO to Selection");
        return item;
    }
    case 4: case 5: case 6: case 7:
        return by(false, true, true);
    case 9: case 10:
        return by(false, services.clubLog, true);
    case 11:
        return by(false, services.clubLog, services.clubLog);
    case 13:
        return by(false, services.eqsl, services.eqsl);
    // The same answer in all three columns makes the item depend on the logbook alone, as for
    // positions 18, 21 and 28.
    case 14:
        return by(services.eqsl, services.eqsl, services.eqsl);
    case 16: case 17:
        return by(false, services.qrz, services.qrz);
    case 18:
        return by(services.qrz, services.qrz, services.qrz);
    case 20:
        return by(false, services.lotw, services.lotw);
    case 21:
        return by(services.lotw, services.lotw, services.lotw);
    case 23: case 24: case 25:
        return by(false, services.hrdLog, services.hrdLog);
    // Never enabled, and marked hidden as soon as the menu is asked for with exactly one row
    // selected.
    case 27: {
        ContextItem item = by(false, false, false);
        item.hide = selected == 1;
        return item;
    }
    case 28:
        return by(confirmations, confirmations, confirmations);
    case 29:
        return by(false, true, false);
    case 30: case 31:
        return by(false, true, true);
    case 32: case 33:
        return by(false, true, false);
    default:
        return {};
    }
}
