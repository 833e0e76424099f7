/*
 * Turns memories into lines of tab-separated text and back. Reading splits the file at line feeds
 * and hands each piece to parseLine, which yields a memory or drops that line alone. Writing joins
 * what formatLine gives and replaces the file in one step. The enabled switch has no field here,
 * so a memory read back has it off.
 */
#include "rig/extras/MemoryListFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Files written before absent fields were written empty carry this text.
const QString absentFieldText = QStringLiteral("(null)");

QString fieldAt(const QStringList &fields, int index)
{
    // A missing field reads as empty: a line with only a frequency and a mode has no index 2, so
    // its notes are blank.
    QString field = fields.value(index);
    // Leading white space before each field is not part of it.
    qsizetype start = 0;
    while (start < field.size() && field.at(start).isSpace())
        ++start;
    field = field.mid(start);
    return field == absentFieldText ? QString() : field;
}

QString withoutLineBreaks(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

std::optional<MemoryObject> MemoryListFile::parseLine(const QString &line)
{
    QString text = line;
    // A file edited elsewhere may end its lines with CR LF.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Empty pieces are kept, so notes stay at index 2 even when the mode before them is empty.
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const double megahertz = fields.first().trimmed().toDouble(&ok);
    // The negated test also refuses "nan", which converts but compares false with everything.
    if (!ok || !(megahertz > 0.0))
        return std::nullopt;
    MemoryObject memory;
    memory.megahertz = megahertz;
    memory.mode = fieldAt(fields, 1);
    memory.notes = fieldAt(fields, 2);
    return memory;
}

QString MemoryListFile::formatLine(const MemoryObject &memory)
{
    return QString::asprintf("%f", memory.megahertz) + QLatin1Char('\t') + withoutLineBreaks(memory.mode)
           + QLatin1Char('\t') + withoutLineBreaks(memory.notes) + QLatin1Char('\n');
}

std::optional<QList<MemoryObject>> MemoryListFile::read(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    QList<MemoryObject> memories;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (std::optional<MemoryObject> memory = parseLine(line))
            memories.append(*memory);
    }
    // An empty file gives an empty list, which differs from the nothing of a failed read.
    return memories;
}

bool MemoryListFile::write(const QList<MemoryObject> &memories, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const MemoryObject &memory : memories)
        bytes += formatLine(memory).toUtf8();
    // A short count, as from a full disk, stops here before commit can replace the earlier file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
