#include "integration/listeners/DXLabCommandReader.h"

#include <QStringDecoder>

namespace {

const QString commandTag = QStringLiteral("<command:");
const QString parametersTag = QStringLiteral("<parameters:");

// The length a "N>" at from gives, and where the text after ">" begins;
// nothing when the ">" has not arrived.
struct Length
{
    bool arrived = false;
    bool valid = false;
    qsizetype value = 0;
    qsizetype textStart = 0;
};

Length lengthAt(const QString &text, qsizetype from)
{
    Length length;
    const qsizetype close = text.indexOf(QLatin1Char('>'), from);
    if (close < 0)
        return length;
    length.arrived = true;
    length.value = text.mid(from, close - from).toLongLong(&length.valid);
    length.valid = length.valid && length.value >= 0;
    length.textStart = close + 1;
    return length;
}

// The part of "<command:" the text ends with, so that a tag cut by the read
// is finished by the next one.
qsizetype cutTagLength(const QString &text)
{
    for (qsizetype n = commandTag.size() - 1; n > 0; --n) {
        if (text.endsWith(QStringView(commandTag).left(n)))
            return n;
    }
    return 0;
}

} // namespace

bool DXLabCommandReader::isWholeCommand(const QString &command)
{
    const Length name = lengthAt(command, 0);
    if (!name.arrived)
        return false;
    if (!name.valid)
        return true; // Not a length: the command is read as it is and not recognised.
    const qsizetype nameEnd = name.textStart + name.value;
    if (command.size() < nameEnd)
        return false;
    const QString rest = command.mid(nameEnd);
    if (rest.isEmpty())
        return true;
    if (rest.size() < parametersTag.size())
        return !parametersTag.startsWith(rest);
    if (!rest.startsWith(parametersTag))
        return true;
    const Length parameters = lengthAt(rest, parametersTag.size());
    if (!parameters.arrived)
        return false;
    return !parameters.valid || rest.size() >= parameters.textStart + parameters.value;
}

DXLabCommandReader::Result DXLabCommandReader::read(const QByteArray &bytes)
{
    Result result;
    const QByteArray buffer = m_pending + bytes;
    m_pending.clear();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(buffer);
    if (decoder.hasError()) {
        result.notUtf8 = true;
        return result;
    }
    QStringList pieces = text.split(commandTag);
    // The text before the first tag is the end of a command already carried
    // out (its parameters arrived late) or noise; it is no command.
    QString leading = pieces.takeFirst();
    QString kept;
    if (!pieces.isEmpty() && !isWholeCommand(pieces.last())) {
        kept = commandTag + pieces.takeLast();
    } else {
        QString &last = pieces.isEmpty() ? leading : pieces.last();
        const qsizetype cut = cutTagLength(last);
        kept = last.right(cut);
        last.chop(cut);
    }
    for (const QString &piece : std::as_const(pieces)) {
        if (!piece.isEmpty())
            result.commands.append(piece);
    }
    m_pending = kept.toUtf8();
    if (m_pending.size() > maxPendingBytes) {
        m_pending.clear();
        result.pendingDropped = true;
    }
    return result;
}
