#include "rig/flex/FlexCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/flex/FlexRadioBinding.h"
#include "rig/flex/FlexRadioPort.h"

// The SDR radio's CWX keyer takes the text as one command line: a line
// break inside it would end the command and start another.

QByteArray FlexCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    if (!port().isOpen()) {
        debugLog(QStringLiteral("sendRadioCW:no SDR radio is open, nothing sent"));
        return {};
    }
    QByteArray line = text;
    line.removeIf([](char c) { return c == '\n' || c == '\r'; });
    if (line.isEmpty() || (job.stop && job.stop()))
        return {};
    port().cmdSendCwx(QString::fromLatin1(line));
    return line;
}

void FlexCommandSet::stopRadioCW()
{
    if (port().isOpen())
        port().cmdSendCWXClear();
}

void FlexCommandSet::setRadioCWSpeed(int wordsPerMinute)
{
    if (port().isOpen())
        port().cmdSendWPM(wordsPerMinute);
}

std::optional<RadioCommandSet::CWSpeedRange> FlexCommandSet::radioCWSpeedRange() const
{
    return CWSpeedRange{5, 100};
}
