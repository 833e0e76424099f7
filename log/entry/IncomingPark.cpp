/*
 * Fills in a contact's park details from the reference in its comments, asking the caller's lookup
 * function for the park.
 */
#include "log/entry/IncomingPark.h"

#include "core/StringToolkit.h"
#include "core/TextLines.h"
#include "records/QSOObject.h"

bool IncomingPark::complete(QSOObject &qso, const ParkLookup &getPark)
{
    const QString comments = qso.comments();
    // The second test is needed because "MY_POTA_REF:" contains "POTA_REF:" and so passes the
    // first.
    if (!StringToolkit::containsString(comments, QStringLiteral("POTA_REF:"), true)
        || StringToolkit::containsString(comments, QStringLiteral("MY_POTA_REF:"), true)) {
        return false;
    }
    const QString reference = TextLines::extractTag(comments, QStringLiteral("POTA_REF:")).trimmed().toUpper();
    qso.setPota(reference);
    const ParkPtr park = getPark ? getPark(reference) : ParkPtr();
    // The reference is already stored, so an unknown park still counts as a change.
    if (!park || !park->validGeo())
        return true;
    qso.setGrid(park->grid);
    const std::optional<QString> state = park->state();
    if (state && !state->isEmpty())
        qso.setState(*state);
    qso.setComments(StringToolkit::addWithOptionalCommaIfNotRedundant(comments, park->name));
    return true;
}
