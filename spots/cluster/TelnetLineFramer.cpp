#include "spots/cluster/TelnetLineFramer.h"

#include "core/TextEncodings.h"
#include "platform/DebugLog.h"

namespace {

constexpr char lineFeed = '\n';

QString withoutCarriageReturnAndBell(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QChar(7));
    return text;
}

} // namespace

QString TelnetLineFramer::decodeLine(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const QString text = decodeStringData(bytes);
    if (text.isEmpty())
        debugLog(QStringLiteral("decodeClusterLine:unable to decode c string:[%1]").arg(QString::fromLatin1(bytes.toHex())));
    return withoutCarriageReturnAndBell(text);
}

TelnetLineFramer::Frame TelnetLineFramer::frame(const QByteArray &read)
{
    QByteArray cleaned = read;
    cleaned.replace('\0', QByteArray());
    Frame frame;
    // No line has "DX de " inside it: a tail before one is a prompt the node
    // left without a line end, and stays a line of its own.
    if (!m_tail.isEmpty() && cleaned.left(6).compare("DX de ", Qt::CaseInsensitive) == 0)
        frame.lines.append(flush());
    m_tail.append(cleaned);

    qsizetype start = 0;
    for (qsizetype end = m_tail.indexOf(lineFeed); end >= 0; end = m_tail.indexOf(lineFeed, start)) {
        frame.lines.append(decodeLine(m_tail.mid(start, end - start)));
        start = end + 1;
    }
    m_tail.remove(0, start);
    if (m_tail.size() > maximumTail) {
        frame.lines.append(decodeLine(m_tail));
        m_tail.clear();
    }
    // Lenient decoding: a character still cut in two only spoils the test,
    // never the line, which is decoded whole once complete.
    frame.partial = withoutCarriageReturnAndBell(QString::fromUtf8(m_tail));
    return frame;
}

QString TelnetLineFramer::flush()
{
    const QString last = decodeLine(m_tail);
    m_tail.clear();
    return last;
}
