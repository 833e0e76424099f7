/*
 * Loads a list of calls from a text file and narrows it, as the operator types, to those that
 * match the typed beginning. loadCallCompletions() parses the file and hands the result to
 * setContents(); callChanged() later fills m_findCallArray from m_callArray. The table's rows and
 * doubleClick() both go through listInUse(), so a row number means the same call in each. Both
 * lists change only inside a model reset, which makes the view drop its old rows.
 */
#include "log/entry/CallCompletionDataSource.h"

#include "core/TextWildcards.h"
#include "log/entry/CompletionSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Far above any real call list; a larger file is not a call list.
constexpr qint64 largestCallFile = 64 * 1024 * 1024;

// An empty file that opens counts as readable, so *readable, not the size of the answer, tells a
// failure. isFile() keeps folders out, and the size is tested before anything is read into memory.
QByteArray readCallFile(const QString &path, bool *readable)
{
    QFile file(path);
    *readable = QFileInfo(path).isFile() && file.size() <= largestCallFile && file.open(QIODevice::ReadOnly);
    return *readable ? file.readAll() : QByteArray();
}

} // namespace

CallCompletionDataSource::CallCompletionDataSource(CompletionSettings &settings,
                                                   std::function<void(const QString &)> lookupThisCall,
                                                   QObject *parent)
    : QAbstractTableModel(parent)
    , m_settings(settings)
    , m_lookupThisCall(std::move(lookupThisCall))
{
}

CallCompletionDataSource::FileContents CallCompletionDataSource::parse(const QByteArray &bytes)
{
    FileContents contents;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() answers a proxy that does its work on conversion; storing a QString forces that, so
    // the hasError() test below sees the outcome.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return contents;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            // "# RELEASE 7" with a carriage return at its end becomes "RELEASE 7"; of several such
            // lines the last one counts.
            if (line.contains(QLatin1String("RELEASE"), Qt::CaseInsensitive)) {
                QString release = line.toString();
                release.remove(QLatin1Char('#'));
                release.remove(QLatin1Char('\r'));
                contents.release = release.trimmed();
            }
            continue;
        }
        QString call = line.toString();
        call.remove(QLatin1Char('\r'));
        contents.calls.append(call);
    }
    return contents;
}

void CallCompletionDataSource::loadCallCompletions(const QString &dataFolder, const QString &shippedFolder)
{
    beginResetModel();
    m_callArray.clear();
    m_findCallArray.clear();
    endResetModel();
    bool readable = false;
    QByteArray bytes;
    if (!dataFolder.isEmpty())
        bytes = readCallFile(dataFolder + QStringLiteral("/MASTER.SCP"), &readable);
    // The shipped copy is tried only when the first file could not be read; an empty file in the
    // data folder still wins.
    if (!readable && !shippedFolder.isEmpty())
        bytes = readCallFile(shippedFolder + QStringLiteral("/MASTER.SCP"), &readable);
    if (!readable)
        return;
    setContents(parse(bytes));
}

void CallCompletionDataSource::setContents(const FileContents &contents)
{
    beginResetModel();
    m_callArray = contents.calls;
    m_findCallArray.clear();
    endResetModel();
    if (!contents.release.isEmpty()) {
        m_versionText = contents.release;
        emit versionTextChanged(m_versionText);
    }
}

void CallCompletionDataSource::callChanged(const QString &text)
{
    // A text cut back to one character leaves the last matches in the table.
    if (!m_windowVisible || text.size() < 2 || !lookupOn())
        return;
    // "k1a" is searched as "K1A"; the calls are passed on as the file has them.
    const QString pattern = text.toUpper();
    m_callText = pattern;
    emit callTextChanged(m_callText);
    beginResetModel();
    m_findCallArray.clear();
    for (const QString &call : std::as_const(m_callArray)) {
        if (TextWildcards::hasPrefixWildCard(call, pattern)) {
            m_findCallArray.append(call);
            // From the first match on, listInUse() answers the matches instead of the whole list.
            m_dataFromFindArray = true;
        }
    }
    endResetModel();
}

void CallCompletionDataSource::scpPrefsChanged(bool on)
{
    // Stored before the reload, because rowCount() reads the setting when the view asks again.
    m_settings.contestHelperLookup.set(on ? 1 : 0);
    reload();
}

bool CallCompletionDataSource::lookupOn() const { return m_settings.contestHelperLookup.value() != 0; }

void CallCompletionDataSource::floatingButtonPressed(bool on)
{
    m_settings.keepScpInFront.set(on);
    emit floatingChanged(on);
}

bool CallCompletionDataSource::floating() const { return m_settings.keepScpInFront.value(); }

void CallCompletionDataSource::doubleClick()
{
    const QStringList &list = listInUse();
    // The kept row can be -1 or lie past the end of a list that has since shrunk, and the lookup
    // function may be empty.
    if (m_selectedRow < 0 || m_selectedRow >= list.size() || !m_lookupThisCall)
        return;
    m_lookupThisCall(list.at(m_selectedRow));
}

void CallCompletionDataSource::reload()
{
    beginResetModel();
    endResetModel();
}

int CallCompletionDataSource::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !lookupOn())
        return 0;
    return int(listInUse().size());
}

int CallCompletionDataSource::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

QVariant CallCompletionDataSource::data(const QModelIndex &index, int role) const
{
    const QStringList &list = listInUse();
    if (!index.isValid() || index.column() != 0 || index.row() >= list.size() || role != Qt::DisplayRole)
        return {};
    return list.at(index.row());
}

QVariant CallCompletionDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return QStringLiteral("call");
    return QAbstractTableModel::headerData(section, orientation, role);
}
