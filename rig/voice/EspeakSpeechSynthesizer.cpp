/*
 * Speaks a text into a sound file by running an external program and waiting for it. speakToFile
 * answers an empty string on success and a message for the user otherwise.
 */
#include "rig/voice/EspeakSpeechSynthesizer.h"

#include "core/ProcessRunner.h"
#include "platform/DebugLog.h"

#include <QFileInfo>

EspeakSpeechSynthesizer::EspeakSpeechSynthesizer(QString program, double timeLimitSeconds)
    : m_program(std::move(program)), m_timeLimit(timeLimitSeconds)
{
}

// "English Female" becomes "English_Female"; a blank voice gives an empty name, which leaves out
// the -v option.
QString EspeakSpeechSynthesizer::espeakVoiceName(const QString &voice)
{
    QString name = voice.trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString EspeakSpeechSynthesizer::speakToFile(const QString &text, const QString &voice, const QString &path)
{
    // The text travels through standard input, so text beginning with a dash is not taken for an
    // option.
    const QStringList common{QStringLiteral("-w"), path, QStringLiteral("--stdin")};
    auto runWith = [&](const QStringList &voiceArguments) {
        return ProcessRunner::run(m_program, voiceArguments + common, m_timeLimit, text.toUtf8());
    };
    const QString voiceName = espeakVoiceName(voice);
    ProcessResult result = voiceName.isEmpty() ? runWith({}) : runWith({QStringLiteral("-v"), voiceName});
    // A voice espeak-ng does not know: the default voice speaks instead.
    if (result.started && !result.timedOut && result.exitCode != 0 && !voiceName.isEmpty()) {
        debugLog(QStringLiteral("speachThread:voice [%1] refused, the default voice speaks").arg(voiceName));
        result = runWith({});
    }
    // Tested first, because a process that never started has no meaningful exit code or output.
    if (!result.started)
        return QStringLiteral("%1 could not be started (%2). Is espeak-ng installed?").arg(m_program, result.errorText);
    if (result.timedOut)
        return QStringLiteral("%1 took longer than %2 s and was stopped.").arg(m_program).arg(m_timeLimit);
    if (result.crashed || result.exitCode != 0)
        return QStringLiteral("%1 failed: %2").arg(m_program, ProcessRunner::decodeOutput(result.output).trimmed());
    // size() is 0 for a missing file too, so this covers both no file and an empty one.
    if (QFileInfo(path).size() <= 0)
        return QStringLiteral("%1 made no sound file.").arg(m_program);
    return {};
}
