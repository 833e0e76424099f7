/*
 * Converts between a contact's address fields and the multi-line ADDRESS text. Encoding writes a
 * fixed order of lines; decoding splits the text into pieces and goes by their number alone, five
 * with a state line and four without one. What the entry already holds for state and country from
 * other fields is mostly kept.
 */
#include "log/exchange/AdifAddress.h"

#include "core/StringToolkit.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <QStringList>

namespace {

QString trimmedOfLineBreaks(const QString &piece)
{
    // Strips line ends but not blanks. Splitting at LF leaves the CR of a CR LF at the end of the
    // piece, and this removes it.
    qsizetype start = 0;
    qsizetype end = piece.size();
    const auto isLineBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    while (start < end && isLineBreak(piece.at(start)))
        ++start;
    while (end > start && isLineBreak(piece.at(end - 1)))
        --end;
    return piece.sliced(start, end - start);
}

QStringList addressPieces(const QString &address)
{
    // A text without a line feed is taken as one comma-separated line, "Name,Street,City,Country"
    // giving four pieces.
    QStringList pieces = address.split(u'\n');
    if (pieces.size() == 1)
        pieces = address.split(u',');
    for (QString &piece : pieces)
        piece = trimmedOfLineBreaks(piece);
    return pieces;
}

// "STATE ZIP": the text before the first blank is the postal state, the rest
// the postal code; a piece without a blank is the state alone.
void storeStateAndZip(const QString &piece, QSOObject *qso)
{
    // An empty line means the writer knew no state: it must not erase one the
    // entry already holds (from a STATE field, say).
    if (piece.isEmpty())
        return;
    const qsizetype blank = piece.indexOf(u' ');
    if (blank < 0) {
        qso->setState(piece);
        qso->setExt_val_3(piece);
        return;
    }
    const QString postalState = piece.first(blank);
    // The postal state is recorded even when the entry keeps another state, and encodeAdifAddress
    // prefers it. "MA 02134" gives the postal state "MA" and the code "02134".
    qso->setExt_val_3(postalState);
    if (qso->state().isEmpty())
        qso->setState(postalState);
    qso->setZip(piece.sliced(blank + 1));
}

} // namespace

QString AdifAddress::encodeAdifAddress(const QSOObject *qso)
{
    if (!qso) {
        debugLog(QStringLiteral("encodeAdifAddress:qso is nil"));
        return QString();
    }
    const QString name = StringToolkit::addWithOptionalSpace(qso->first_name(), qso->last_name());
    const QString postalState = !qso->ext_val_3().isEmpty() ? qso->ext_val_3() : qso->state();
    const QStringList lines = {
        StringToolkit::addWithOptionalComma(name, qso->call()),
        qso->street(),
        qso->city(),
        StringToolkit::addWithOptionalSpace(postalState, qso->zip()),
        qso->postal_country(),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void AdifAddress::decodeAdifAddress(const QString &address, QSOObject *qso)
{
    if (address.isEmpty() || !qso)
        return;
    const QStringList pieces = addressPieces(address);
    // A line break at the end of the text leaves an empty last piece: four lines, each ended by CR
    // LF, split into five pieces and count as four.
    qsizetype count = pieces.size();
    if (pieces.last().isEmpty())
        --count;

    if (count == 4) {
        qso->setStreet(pieces.at(1));
        qso->setCity(pieces.at(2));
        if (qso->postal_country().isEmpty())
            qso->setPostal_country(pieces.at(3));
    } else if (count == 5) {
        // Piece 0, the name line, is passed over. City and country fill gaps here, while the
        // street replaces the held one.
        qso->setStreet(pieces.at(1));
        if (qso->city().isEmpty())
            qso->setCity(pieces.at(2));
        storeStateAndZip(pieces.at(3), qso);
        if (qso->postal_country().isEmpty())
            qso->setPostal_country(pieces.at(4));
    }
}
