#include "tests/integration/wsjtx/fuzz/WsjtReaderFuzzInput.h"
#include "platform/DebugLog.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The fuzz target's input function over its seed corpus and over every cut
// of each seed: no input may crash the reader or stop the listener.
TEST(WsjtReaderCorpusTest, EverySeedAndEveryCutOfItIsReadWithoutHarm)
{
    // Thousands of refusals with their dumps: kept from the test's output.
    LogCapture quiet;
    const bool echo = DebugLog::echoesToStandardError();
    DebugLog::setEchoToStandardError(false);
    WsjtReaderFuzzInput::QuietHost host;
    WsjtDecoder decoder(host);
    const QDir corpus(QStringLiteral(VELLUMAR_WSJTX_CORPUS_DIR));
    const QStringList seeds = corpus.entryList(QDir::Files);
    ASSERT_GE(seeds.size(), 5);
    for (const QString &name : seeds) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray seed = file.readAll();
        for (qsizetype length = 0; length <= seed.size(); ++length)
            WsjtReaderFuzzInput::run(decoder, seed.left(length));
        QByteArray flipped = seed;
        for (qsizetype i = 0; i < flipped.size(); ++i) {
            flipped[i] = char(~flipped.at(i));
            WsjtReaderFuzzInput::run(decoder, flipped);
            flipped[i] = seed.at(i);
        }
    }
    DebugLog::setEchoToStandardError(echo);
}
