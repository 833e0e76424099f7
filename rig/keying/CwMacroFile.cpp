/*
 * Finds the macro file and turns it into lines. The load tries the folders in order and stops at
 * the first file that read accepts; each refused file adds its problem text, and a missing one is
 * skipped silently. With no usable file, path and lines stay empty.
 */
#include "rig/keying/CwMacroFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

CwMacroFile CwMacroFile::load(const QString &logFolder, const QString &dataFolder, const QString &shippedFolder)
{
    CwMacroFile file;
    for (const QString &folder : {logFolder, dataFolder, shippedFolder}) {
        if (folder.isEmpty())
            continue;
        const QString path = folder + QLatin1Char('/') + QLatin1String(fileName);
        if (!QFileInfo::exists(path))
            continue;
        QString problem;
        // On failure read leaves lines untouched, so a refused file adds nothing to the result.
        if (read(path, file.lines, problem)) {
            file.path = path;
            return file;
        }
        file.problems.append(problem);
    }
    return file;
}

bool CwMacroFile::read(const QString &path, QStringList &lines, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("The CW macro file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > largestFile) {
        problem = QStringLiteral("The CW macro file %1 is too large (%2 bytes; at most %3) and was not loaded.")
                      .arg(path)
                      .arg(file.size())
                      .arg(largestFile);
        return false;
    }
    const QByteArray bytes = file.read(largestFile + 1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // A zero byte is valid UTF-8, so the decoder would let it pass; it needs its own test.
    if (decoder.hasError() || bytes.contains('\0')) {
        problem = QStringLiteral("The CW macro file %1 is not UTF-8 text and was not loaded.").arg(path);
        return false;
    }
    lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last macro; it adds no separator.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return true;
}
