/*
 * Assembles the subject and plain-text body of a card's e-mail from the values passed in, without
 * keeping any state.
 */
#include "awards/qsl/QSLEmailText.h"

#include "records/QSOObject.h"



QString QSLEmailText::subject(const QString &stationCall, const QString &call, const QString &remarks)
{
    QString text = QStringLiteral("QSL from %1 to %2").arg(stationCall, call);
    if (!remarks.isEmpty())
        text += QStringLiteral(", ") + remarks;
    return text;
}

QString QSLEmailText::body(const QSORecord &qso, const QString &stationCall, const QString &note,
                           const QString &preamble)
{
    if (!qso)
        return QStringLiteral("QSL from %1\n\n").arg(stationCall);
    const QString start = qso->qso_start().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // One arg() call fills all nine places together, so a "%1" typed into the note is not taken
    // for a placeholder.
    return QStringLiteral("Dear %1,\n\n%2\n\nConfirming QSO with %3\nUTC %4\nBand %5\tMode %6\nRSTS %7 \tRSTR %8%9")
        .arg(qso->first_name(), note, qso->call(), start, qso->band_rx(), qso->mode(), qso->rst_sent(),
             qso->rst_received(), preamble);
}
