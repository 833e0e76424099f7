/*
 * Turns queued rigctld reply blocks into values of the rig report and remembers what they reveal
 * about the daemon. One Pass takes the blocks in order: the result code first, then each reply
 * line, routed by the command text the block carries. VFO tokens, token sets and rejection flags
 * learned on the way go into RigctldState, where they steer the decoding of later blocks and the
 * next poll batch. Report fields that no line answers keep their value. Log lines and the sign
 * that a radio name arrived are returned in RigctldDecoded.
 */
#include "rig/hamlib/RigctldDecoder.h"

#include "rig/core/RigReport.h"
#include "rig/hamlib/RigctldModes.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Looks only at the characters, not at their order: "1-2" passes, and so does an empty text.
// Callers that treat an empty value differently have to test for it themselves.
bool isNumeric(const QString &value)
{
    static const QString allowed = QStringLiteral(".0123456789-+");
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) { return allowed.contains(c); });
}

// The leading integer of the text, as the daemon's values are read: "15000"
// and "15000.000" both give 15000; nothing readable gives 0.
qint64 leadingInteger(const QString &value)
{
    qsizetype end = 0;
    if (end < value.size() && (value[end] == QLatin1Char('-') || value[end] == QLatin1Char('+')))
        ++end;
    while (end < value.size() && value[end].isDigit())
        ++end;
    // A lone sign, or more digits than a qint64 holds, fails the conversion and also gives 0.
    return value.left(end).toLongLong();
}

// A frequency in hertz: only from a numeric, non-empty, non-negative value.
std::optional<std::uint64_t> hertzOf(const QString &value)
{
    // The empty test is needed because isNumeric accepts an empty text, and the minus test because
    // a negative number would turn into a huge one in the unsigned result.
    if (value.isEmpty() || !isNumeric(value) || value.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return std::uint64_t(leadingInteger(value));
}

std::optional<double> levelOf(const QString &value)
{
    if (!isNumeric(value))
        return std::nullopt;
    if (value.isEmpty())
        return 0.0;
    bool ok = false;
    const double level = value.toDouble(&ok);
    if (!ok || !std::isfinite(level))
        return std::nullopt;
    return level;
}

// Cuts at the first separator only, so later ones stay in the value. A line without a separator
// gives the same empty text as one with nothing after it.
QString afterSeparator(const QString &line, QChar separator)
{
    const qsizetype at = line.indexOf(separator);
    return at < 0 ? QString() : line.mid(at + 1).trimmed();
}

QString valueOf(const QString &line) { return afterSeparator(line, QLatin1Char(':')); }

// Reply labels are matched without regard to case; the values behind them are compared exactly.
bool begins(const QString &line, const char *prefix)
{
    return line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Everything but exactly "1" counts as split off, an empty value included.
char splitFrom(const QString &value) { return value == QLatin1String("1") ? '1' : '0'; }

// "VFO=VFOA Freq=14074000 Mode=USB" gives three pairs. Words without "=" or with nothing before it
// are skipped, and a repeated key keeps its last value. Values cannot hold spaces, because the
// line is split at them first.
QHash<QString, QString> pairsOf(const QString &line)
{
    QHash<QString, QString> pairs;
    for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals > 0)
            pairs.insert(word.left(equals), word.mid(equals + 1));
    }
    return pairs;
}

QSet<QString> tokensOf(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(words.cbegin(), words.cend());
}

// The report holds this frequency both as a number and as text; setting them together here keeps
// the two in step.
void setAlt(RigReport &report, std::uint64_t hertz)
{
    report.setAltCycles(hertz);
    const QByteArray digits = QByteArray::number(quint64(hertz));
    RigReport::setText(report.altCyclesStr, digits.constData(), std::size_t(digits.size()));
}

// Works on the caller's report, state and result by reference, so it must not outlive them.
// Because all blocks of a call share the state, a VFO token learned from one block is already used
// to recognise the next.
class Pass
{
public:
    Pass(RigReport &report, RigctldState &state, RigctldDecoded &out) : m_report(report), m_state(state), m_out(out) {}

    void decode(const HamlibReport &block)
    {
        // An error code does not stop the decoding: the lines of a failed block are still read.
        applyStatus(block);
        for (const QString &line : block.responses)
            decodeLine(block.command, line.trimmed());
    }

private:
    // An unknown tag is only logged; the mode that rigctlTagToMode gives for it is still returned
    // and stored by the caller.
    unsigned modeOf(const QString &token)
    {
        bool known = true;
        const unsigned mode = RigctldModes::rigctlTagToMode(token, &known);
        if (!known)
            m_out.debugLines.append(QStringLiteral("rigctlModeTagToMode:unrecognized mode:[%1]").arg(token));
        return mode;
    }

    // Logs a failed command and marks the query as rejected, so that pollBatch stops asking it.
    // The decoder only ever sets these flags, so a rejection lasts until the state is reset
    // elsewhere.
    void applyStatus(const HamlibReport &block)
    {
        const int status = block.resultCode();
        if (status == 0)
            return;
        const QString &command = block.command;
        m_out.debugLines.append(QStringLiteral("parseRigctlReports:command:[%1] a:[%2] b:[%3] hamLibError: %4 %5")
                                    .arg(command, m_state.rig_vfo_a_token, m_state.rig_vfo_b_token)
                                    .arg(status)
                                    .arg(hamlibErrorText(status)));
        // A time-out says nothing about whether the daemon can answer.
        if (status == -5)
            return;
        if (command.contains(QLatin1String("get_level: RFPOWER")))
            m_state.rig_power_rejected = true;
        if (command.contains(QLatin1String("get_level: STRENGTH")))
            m_state.rig_smeter_rejected = true;
        if (command.contains(QLatin1String("get_level: AF")))
            m_state.rig_af_rejected = true;
        if (command.contains(QLatin1String("get_level: SQL")))
            m_state.rig_sql_rejected = true;
        if (command.contains(QLatin1String("get_vfo_info"))) {
            // The fixed name is tested beside the learned token, so a refused "VFOA" counts
            // against A even when its token is "Main". A and B are checked independently.
            if (command.contains(m_state.rig_vfo_a_token) || command.contains(QLatin1String("VFOA")))
                m_state.rig_vfo_a_info_rejected = true;
            if (command.contains(m_state.rig_vfo_b_token) || command.contains(QLatin1String("VFOB")))
                m_state.rig_vfo_b_info_rejected = true;
        }
    }

    // Picks the handler by searching the command text, and the first match wins. "get_level: ?"
    // has to be tested before "get_level: ", which it contains; otherwise the token list would be
    // read as a level value.
    void decodeLine(const QString &command, const QString &line)
    {
        auto has = [&command](const char *text) { return command.contains(QLatin1String(text)); };
        if (command.contains(QStringLiteral("get_vfo_info: ") + m_state.rig_vfo_a_token))
            vfoInfoA(line);
        else if (command.contains(QStringLiteral("get_vfo_info: ") + m_state.rig_vfo_b_token))
            vfoInfoB(line);
        else if (has("get_rig_info"))
            rigInfo(line);
        else if (has("get_info"))
            info(line);
        else if (has("get_trn:"))
            transceive(line);
        else if (has("set_func: ?"))
            m_out.debugLines.append(QStringLiteral("rig:func tokens:%1").arg(line));
        else if (has("set_trn: ?"))
            m_out.debugLines.append(QStringLiteral("rig:transceive tokens:%1").arg(line));
        else if (has("vfo_op: ?"))
            m_out.debugLines.append(QStringLiteral("rig:vfo op tokens:%1").arg(line));
        else if (has("get_level: ?"))
            levelTokens(line);
        else if (has("set_mode: ?")) {
            m_out.debugLines.append(QStringLiteral("rig:mode tokens:%1").arg(line));
            // Each line replaces the whole set instead of adding to it. RigctldCommands::split
            // later uses the set to choose the mode tag.
            m_state.rig_mode_token_set = tokensOf(line);
        } else if (has("chk_vfo:"))
            m_out.debugLines.append(QStringLiteral("rig:chk:%1").arg(line));
        else if (has("get_level: "))
            level(command, line);
        else
            plainQuery(command, line);
    }

    // One line fills one field, so the order of lines is free and a missing line leaves its field
    // as it was. VFO A feeds the receive side of the report.
    void vfoInfoA(const QString &line)
    {
        const QString value = valueOf(line);
        if (begins(line, "Freq:")) {
            if (const auto hertz = hertzOf(value))
                m_report.setRxCycles(*hertz);
        } else if (begins(line, "Mode:")) {
            m_report.currentMode = modeOf(value);
        } else if (begins(line, "Width:")) {
            // A width of 0, or an empty one, which reads as 0, keeps the filter width known so
            // far.
            if (isNumeric(value) && leadingInteger(value) != 0)
                m_report.mFilterHz = std::int32_t(leadingInteger(value));
        } else if (begins(line, "Split:")) {
            m_report.splitStatus = splitFrom(value);
        }
    }

    // The counterpart of vfoInfoA for the transmit side. Both write splitStatus, so when A and B
    // are polled together the answer decoded last stands.
    void vfoInfoB(const QString &line)
    {
        const QString value = valueOf(line);
        if (begins(line, "Freq:")) {
            if (const auto hertz = hertzOf(value))
                setAlt(m_report, *hertz);
        } else if (begins(line, "Mode:")) {
            m_report.txMode = modeOf(value);
        } else if (begins(line, "Width:")) {
            if (isNumeric(value) && leadingInteger(value) != 0)
                m_report.txFilterHz = std::int32_t(leadingInteger(value));
        } else if (begins(line, "Split:")) {
            m_report.splitStatus = splitFrom(value);
        }
    }

    // The first word of the line selects its meaning, here with case respected. Lines that begin
    // with none of the four words are ignored.
    void rigInfo(const QString &line)
    {
        if (line.startsWith(QLatin1String("Split"))) {
            m_out.lines.append(QStringLiteral("rig:info:%1").arg(line));
            const QHash<QString, QString> pairs = pairsOf(line);
            if (pairs.contains(QStringLiteral("Split")))
                m_report.splitStatus = splitFrom(pairs.value(QStringLiteral("Split")));
        } else if (line.startsWith(QLatin1String("Rig="))) {
            // The name is everything after "=", since pairsOf would cut a name with spaces at the
            // first one.
            rigName(afterSeparator(line, QLatin1Char('=')), line);
        } else if (line.startsWith(QLatin1String("Version="))) {
            m_out.lines.append(QStringLiteral("rig:info:%1").arg(line));
        } else if (line.startsWith(QLatin1String("VFO="))) {
            m_out.lines.append(QStringLiteral("rig:info:%1").arg(line));
            vfoPairs(pairsOf(line));
        }
    }

    // An empty name keeps both the old name and the old flag. Any other name raises
    // rigNameChanged, even if it is the one already known.
    void rigName(const QString &name, const QString &line)
    {
        if (!name.isEmpty()) {
            m_state.rig_name = name;
            m_out.rigNameChanged = true;
            static const QStringList toggling{QStringLiteral("FT-817"), QStringLiteral("FT-818"),
                                              QStringLiteral("FT-857"), QStringLiteral("FT-897"),
                                              QStringLiteral("IC-746")};
            // Worked out afresh for each name, so a change to a radio outside the list clears the
            // flag. It makes pollBatch ask about the current VFO alone, and the match is exact.
            m_state.rig_toggle_flap = toggling.contains(name);
        }
        m_out.lines.append(QStringLiteral("rig:info:%1 rig_toggle_flap:%2")
                               .arg(line, m_state.rig_toggle_flap ? QStringLiteral("YES") : QStringLiteral("NO")));
    }

    // Learns which name the daemon uses for each VFO and takes over the values on the same line.
    // "VFO=Main Freq=7074000" stores "Main" as the A token; the next batch then asks "get_vfo_info
    // Main", and decodeLine recognises the answer by that token.
    void vfoPairs(const QHash<QString, QString> &pairs)
    {
        const QString vfo = pairs.value(QStringLiteral("VFO"));
        const QString freq = pairs.value(QStringLiteral("Freq"));
        const QString width = pairs.value(QStringLiteral("Width"));
        // An absent mode has to be told apart, or an empty tag would be decoded and stored. Absent
        // frequencies and widths need no such test, because hertzOf refuses an empty text and an
        // empty width reads as 0.
        const bool hasMode = pairs.contains(QStringLiteral("Mode"));
        const bool widthSet = isNumeric(width) && leadingInteger(width) != 0;
        if (vfo == QLatin1String("VFOA") || vfo == QLatin1String("Main") || vfo == QLatin1String("RX")) {
            m_state.rig_vfo_a_token = vfo;
            if (const auto hertz = hertzOf(freq))
                m_report.setRxCycles(*hertz);
            if (hasMode)
                m_report.currentMode = modeOf(pairs.value(QStringLiteral("Mode")));
            if (widthSet)
                m_report.mFilterHz = std::int32_t(leadingInteger(width));
        } else if (vfo == QLatin1String("VFOB") || vfo == QLatin1String("Sub") || vfo == QLatin1String("TX")) {
            m_state.rig_vfo_b_token = vfo;
            if (const auto hertz = hertzOf(freq))
                setAlt(m_report, *hertz);
            if (hasMode)
                m_report.txMode = modeOf(pairs.value(QStringLiteral("Mode")));
            if (widthSet)
                m_report.txFilterHz = std::int32_t(leadingInteger(width));
        }
    }

    void info(const QString &line)
    {
        if (!line.startsWith(QLatin1String("Info:")))
            return;
        m_out.lines.append(QStringLiteral("rig:info:%1").arg(line));
        const QString name = valueOf(line);
        // This name is only a fallback for when none is known yet, and it leaves rig_toggle_flap
        // unchanged.
        if (!name.isEmpty() && m_state.rig_name.isEmpty()) {
            m_state.rig_name = name;
            m_out.rigNameChanged = true;
        }
    }

    void transceive(const QString &line)
    {
        if (!begins(line, "Transceive:"))
            return;
        const QString value = valueOf(line);
        // Every value other than "OFF" is logged as 1.
        m_out.lines.append(
            QStringLiteral("rig:transceive:%1 %2").arg(value == QLatin1String("OFF") ? 0 : 1).arg(value));
    }

    void levelTokens(const QString &line)
    {
        // Without this test, a line that lists neither level would replace the token set, and
        // pollBatch would stop asking for the levels.
        if (!line.contains(QLatin1String("RFPOWER")) && !line.contains(QLatin1String("STRENGTH")))
            return;
        m_out.debugLines.append(QStringLiteral("rig:level tokens:%1").arg(line));
        m_state.rig_level_token_set = tokensOf(line);
    }

    // Accepts both "Level Value: 0.5" and a bare "0.5". The command, not the line, says which
    // level it is.
    void level(const QString &command, const QString &line)
    {
        const bool labelled = begins(line, "Level Value");
        const std::optional<double> value = levelOf(labelled ? valueOf(line) : line);
        if (command.contains(QLatin1String("RFPOWER"))) {
            // The fraction becomes a percentage: 0.5 is stored as 50.
            if ((labelled || isNumeric(line)) && value)
                m_report.power = *value * 100.0;
        } else if (command.contains(QLatin1String("STRENGTH"))) {
            // Maps -54 to 0, 0 to 85 (9720 / 114 is 85.26, cut off) and 60 to 180. The lower bound
            // keeps weaker readings from going negative before the unsigned cast.
            if (value)
                m_report.sMeter = std::uint32_t(std::max(0.0, std::trunc((*value + 54.0) * 180.0 / 114.0)));
        } else if (command.contains(QLatin1String("AF"))) {
            // Scales 0 to 1 onto 0 to 255 and cuts off the fraction: 0.5 gives 127.
            if (value)
                m_report.volume = std::int32_t(std::trunc(*value * 255.0));
        } else if (command.contains(QLatin1String("SQL"))) {
            if (value)
                m_report.squelch = std::int32_t(std::trunc(*value * 255.0));
        } else {
            m_out.debugLines.append(
                QStringLiteral("parseRigctlReports:unrecognized get_level response:%1 from command:%2").arg(line, command));
        }
    }

    // Reads the answers to queries that name no VFO, among them those pollBatch falls back on once
    // get_vfo_info is rejected for both. The colon after each name belongs to the match, and the
    // line's label is checked before its value is used.
    void plainQuery(const QString &command, const QString &line)
    {
        auto has = [&command](const char *text) { return command.contains(QLatin1String(text)); };
        const QString value = valueOf(line);
        if (has("get_freq:")) {
            if (begins(line, "Frequency:"))
                if (const auto hertz = hertzOf(value))
                    m_report.setRxCycles(*hertz);
        } else if (has("get_split_freq:")) {
            if (begins(line, "TX Frequency:"))
                if (const auto hertz = hertzOf(value))
                    setAlt(m_report, *hertz);
        } else if (has("get_mode:")) {
            // Unlike the width in the VFO answers, a passband of 0 is stored here as it comes.
            if (begins(line, "Mode:"))
                m_report.currentMode = modeOf(value);
            else if (begins(line, "Passband:"))
                m_report.mFilterHz = std::int32_t(leadingInteger(value));
        } else if (has("get_split_mode:")) {
            if (begins(line, "TX Mode:"))
                m_report.txMode = modeOf(value);
            else if (begins(line, "TX Passband:"))
                m_report.txFilterHz = std::int32_t(leadingInteger(value));
        } else if (has("get_ptt:")) {
            // An empty value says nothing about transmitting.
            if (begins(line, "PTT:") && !value.isEmpty())
                m_report.RXTX = value.at(0).toLatin1();
        } else if (has("get_vfo:")) {
            // Compared with the learned tokens, not with fixed names. A value that is neither
            // leaves VFONumber unchanged.
            if (begins(line, "VFO:")) {
                if (value == m_state.rig_vfo_a_token)
                    m_report.VFONumber = '0';
                else if (value == m_state.rig_vfo_b_token)
                    m_report.VFONumber = '1';
            }
        } else if (has("get_split_vfo:")) {
            if (begins(line, "Split:"))
                m_report.splitStatus = splitFrom(value);
        } else if (has("get_rit:")) {
            // A negative offset wraps in the unsigned field: -100 is stored as 4294967196 and
            // reads as -100 again once cast to std::int32_t.
            if (begins(line, "RIT:"))
                m_report.RITCycles = std::uint32_t(leadingInteger(value));
        } else if (has("get_xit:")) {
            if (begins(line, "XIT:"))
                m_report.XITCycles = std::uint32_t(leadingInteger(value));
        } else {
            m_out.debugLines.append(
                QStringLiteral("parseRigctlReports:unrecognized response:%1 from command:%2").arg(line, command));
        }
    }

    RigReport &m_report;
    RigctldState &m_state;
    RigctldDecoded &m_out;
};

} // namespace

// Blocks are decoded in list order, so a later answer overwrites an earlier one. An empty list
// leaves report and state untouched. Nothing is locked here: state is changed in place, so the
// caller must hold whatever guards it.
RigctldDecoded RigctldDecoder::parseRigctlReports(const QList<HamlibReport> &reports, RigReport &report,
                                                  RigctldState &state)
{
    RigctldDecoded out;
    Pass pass(report, state, out);
    for (const HamlibReport &block : reports)
        pass.decode(block);
    return out;
}
