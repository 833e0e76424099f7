/*
 * Loads four membership lists from files and tells whether a call is a member, or gives its member
 * record or number. Each load call queues a job that reads the text, builds a new set or
 * dictionary aside and publishes it only when the file gave usable lines; otherwise the old one
 * stays. The LoTW and eQSL sets are stored and read with no named lock, while the SKCC and CWops
 * dictionaries are swapped under a lock of the service, and lookups copy the shared pointer under
 * that same lock.
 */
#include "reference/MembershipLists.h"

#include "core/CallSign.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "reference/DataFileText.h"
#include "reference/ShippedListFallback.h"
#include "reference/QBDXCCController.h"
#include "reference/SkippedLineCounter.h"
#include "reference/TextNumberValues.h"

namespace {

// Digits of a fixed-width number; -1 when any character is not a digit.
int fixedDigits(QStringView text, qsizetype from, qsizetype count)
{
    // The range must lie inside the text, as at() is called without a test. Only the ASCII digits
    // count, and the value grows digit by digit: 2024 goes through 2, 20 and 202.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString trimmedOfBlanksAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // For text made of blanks alone start reaches end, the second loop does not run, and the
    // result is empty.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

void logNoMembers(const char *method, qsizetype lineCount)
{
    debugLog(QStringLiteral("%1:no members in %2 lines, list unchanged").arg(QLatin1String(method)).arg(lineCount));
}

} // namespace

// Both dictionaries start empty rather than null, because lookups made before the first load has
// finished use them without a null test.
MembershipLists::MembershipLists(QBDXCCController &service)
    : m_service(service)
    , m_skcc(std::make_shared<const SkccDictionaries>())
    , m_cwops(std::make_shared<const CwopsDictionary>())
{
}

// The error pointer must not be null: the branch for an empty file writes through it without a
// test.
std::optional<QString> MembershipLists::readMemberText(const QString &path, bool asciiText, QString *error)
{
    const std::optional<QByteArray> bytes = DataFileText::readFile(path, error);
    if (!bytes)
        return std::nullopt;
    if (bytes->isEmpty()) {
        *error = QStringLiteral("%1 is empty").arg(path);
        return std::nullopt;
    }
    // Latin-1 turns each byte into one character, so unlike the UTF-8 branch this one cannot fail
    // on odd bytes.
    if (asciiText)
        return QString::fromLatin1(*bytes);
    return DataFileText::decodeUtf8(*bytes, error);
}

std::optional<QDateTime> MembershipLists::parseUploadTime(QStringView date, QStringView time)
{
    // The sizes are tested first, which keeps at() and the fixedDigits calls below inside the
    // text.
    if (date.size() != 10 || time.size() != 8 || date.at(4) != u'-' || date.at(7) != u'-' || time.at(2) != u':'
        || time.at(5) != u':')
        return std::nullopt;
    const int year = fixedDigits(date, 0, 4);
    const int month = fixedDigits(date, 5, 2);
    const int day = fixedDigits(date, 8, 2);
    const int hour = fixedDigits(time, 0, 2);
    const int minute = fixedDigits(time, 3, 2);
    const int second = fixedDigits(time, 6, 2);
    const QDate calendarDate(year, month, day);
    const QTime clockTime(hour, minute, second);
    // The tests for negative values are needed beside isValid: QDate accepts negative years, so a
    // year with a letter in it, read as -1, could pass as a date. In turn 30 February or 23:59:60
    // has good digits and is stopped by isValid.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !calendarDate.isValid()
        || !clockTime.isValid())
        return std::nullopt;
    return QDateTime(calendarDate, clockTime, Qt::UTC);
}

void MembershipLists::loadLotw()
{
    // Taken when the load is asked for, not when the job starts, so a wait in the queue does not
    // move the one-year limit.
    const QDateTime requested = Clock::nowUtc();
    m_service.queue(QBDXCCController::LoaderQueue::Lotw)->async([this, requested] { loadLotwJob(requested); });
}

void MembershipLists::loadLotwJob(const QDateTime &requested)
{
    const QString path = DataFileText::readableDataPath(*m_service.app_delegate(),
                                                        QStringLiteral("lotw-user-activity.csv"));
    if (path.isEmpty()) {
        debugLog(QStringLiteral("loadLotw:lotw-user-activity file not found"));
        return;
    }
    QString error;
    const std::optional<QString> text = readMemberText(path, false, &error);
    if (!text) {
        debugLog(QStringLiteral("loadLotw:Error:[%1] cachePath:[%2]").arg(error, path));
        return;
    }
    const QStringList lines = DataFileText::splitLines(*text);
    // A user stays one until the next load, however old the upload grows.
    const QDateTime cutoff = requested.toUTC().addYears(-1);

    SkippedLineCounter skipped("loadLotw");
    auto users = std::make_shared<CallSet>();
    users->reserve(lotwCapacity);
    // Counts the lines with a readable time, old uploads included. A file whose uploads are all
    // too old therefore publishes an empty set, while one without any readable time leaves the
    // earlier set in place.
    qsizetype wellFormed = 0;
    for (const QString &rawLine : lines) {
        if (DataFileText::isSkippedLine(rawLine) || skipped.isTooLong(rawLine))
            continue;
        // Files saved with CR LF ends would otherwise carry the CR in the time.
        const QStringList fields = DataFileText::withoutTrailingCarriageReturn(rawLine).split(u',');
        if (fields.size() < 3)
            continue;
        const std::optional<QDateTime> uploaded = parseUploadTime(fields.at(1), fields.at(2));
        if (!uploaded)
            continue;
        ++wellFormed;
        // The comparison is strict, so an upload exactly one year old is left out.
        if (*uploaded > cutoff)
            users->insert(fields.at(0));
    }
    skipped.log();
    if (wellFormed == 0) {
        logNoMembers("loadLotw", lines.size());
        return;
    }
    m_lotw.store(std::move(users));
}

void MembershipLists::loadeQSL_AG()
{
    m_service.queue(QBDXCCController::LoaderQueue::Eqsl)->async([this] { loadeQSL_AGJob(); });
}

void MembershipLists::loadeQSL_AGJob()
{
    const QString path = DataFileText::readableDataPath(*m_service.app_delegate(), QStringLiteral("AGMemberList.dat"));
    if (path.isEmpty()) {
        debugLog(QStringLiteral("loadeQSL_AG:AGMemberList.dat not on disk"));
        return;
    }
    QString error;
    const std::optional<QString> text = readMemberText(path, true, &error);
    if (!text) {
        debugLog(QStringLiteral("loadeQSL_AG:Error:[%1] cachePath:[%2]").arg(error, path));
        return;
    }
    // The published list has come with LF, CR LF and bare CR line ends.
    const QStringList lines = DataFileText::decodeLines(*text, 5);

    SkippedLineCounter skipped("loadeQSL_AG");
    auto members = std::make_shared<CallSet>();
    members->reserve(eqslCapacity);
    // The first line is a title, never a member.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (DataFileText::isSkippedLine(line) || skipped.isTooLong(line))
            continue;
        // setHoldsCall looks for upper-case text, so the calls are stored that way.
        const QString call = DataFileText::withoutLineBreaks(line).toUpper();
        if (!call.isEmpty())
            members->insert(call);
    }
    skipped.log();
    // A file with nothing but its title line ends here too, and the set from an earlier load
    // stays.
    if (members->isEmpty()) {
        logNoMembers("loadeQSL_AG", lines.size());
        return;
    }
    m_eqslAG.store(std::move(members));
}

void MembershipLists::loadSkccs()
{
    m_service.queue(QBDXCCController::LoaderQueue::Skcc)->async([this] { loadSkccsJob(); });
}

std::optional<std::shared_ptr<MembershipLists::SkccDictionaries>> MembershipLists::readSkccs(const QString &path)
{
    QString error;
    const std::optional<QString> text = readMemberText(path, false, &error);
    if (!text) {
        debugLog(QStringLiteral("QBDXCCController:loadSkccs:Error:[%1]").arg(error));
        return std::nullopt;
    }
    const QStringList lines = DataFileText::splitLines(*text);

    SkippedLineCounter skipped("loadSkccs");
    auto dictionaries = std::make_shared<SkccDictionaries>();
    for (const QString &rawLine : lines) {
        if (DataFileText::isSkippedLine(rawLine) || rawLine.startsWith(QLatin1String("skccnr|"))
            || skipped.isTooLong(rawLine))
            continue;
        const QStringList fields = DataFileText::withoutLineBreaks(rawLine).split(u'|');
        // Four fields are required although just the first three are used below. The sixth and
        // seventh are optional and stay unset when the line is shorter.
        if (fields.size() < 4)
            continue;
        auto member = std::make_shared<skcc>();
        member->skccnr = fields.at(0);
        member->call = fields.at(1).toUpper();
        member->name = fields.at(2);
        if (fields.size() >= 6)
            member->ccnr = fields.at(5);
        if (fields.size() >= 7)
            member->mbrdate = fields.at(6);
        const SkccPtr record = member;
        dictionaries->byCall.insert(*record->call, record);
        if (record->ccnr && !record->ccnr->isEmpty()) {
            // One record becomes reachable under several keys. The text "AA, BB" splits into "AA"
            // and " BB", and without the trimming the second key would keep its blank and not be
            // found.
            for (const QString &otherCall : record->ccnr->split(u','))
                dictionaries->byOtherCall.insert(trimmedOfBlanksAndTabs(otherCall), record);
        }
    }
    skipped.log();
    if (dictionaries->byCall.isEmpty()) {
        logNoMembers("QBDXCCController:loadSkccs", lines.size());
        return std::nullopt;
    }
    return dictionaries;
}

void MembershipLists::loadSkccsJob()
{
    const QString fileName = QStringLiteral("skcc.dat");
    if (DataFileText::dataOrShippedPath(*m_service.app_delegate(), fileName).isEmpty()) {
        debugLog(QStringLiteral("QBDXCCController:loadSkccs:no skcc data"));
        return;
    }
    using Fallback = ShippedListFallback<std::shared_ptr<SkccDictionaries>>;
    std::optional<std::shared_ptr<SkccDictionaries>> read = Fallback::load(
        *m_service.app_delegate(), fileName, [](const QString &path) { return readSkccs(path); },
        [](const std::shared_ptr<SkccDictionaries> &list) { return qsizetype(list->byCall.size()); },
        [this](const QString &name, const QString &reason) {
            m_service.noteShippedListInUse(name, "QBDXCCController:loadSkccs", reason);
        });
    if (!read)
        return;
    std::shared_ptr<SkccDictionaries> dictionaries = std::move(*read);

    // Declared before the guard and so destroyed after it: if this was the last owner, the old
    // dictionaries are freed once the lock is released, and lookups do not wait for that.
    std::shared_ptr<const SkccDictionaries> previous;
    NamedLockGuard guard(m_service.skcc_lock(), "loadSkccs");
    // Without the lock the new dictionaries are dropped, and the old ones stay in use until a
    // later load succeeds.
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:loadSkccs:_skcc_lock timed out"));
        return;
    }
    previous = std::exchange(m_skcc, std::move(dictionaries));
}

void MembershipLists::loadCWops()
{
    m_service.queue(QBDXCCController::LoaderQueue::CWops)->async([this] { loadCWopsJob(); });
}

void MembershipLists::loadCWopsJob()
{
    const QString path = DataFileText::readableDataPath(*m_service.app_delegate(), QStringLiteral("CWops.dat"));
    if (path.isEmpty()) {
        debugLog(QStringLiteral("QBDXCCController:loadCWops:CWops.dat:not on disk"));
        return;
    }
    QString error;
    const std::optional<QString> text = readMemberText(path, false, &error);
    if (!text) {
        debugLog(QStringLiteral("loadCWops:file error:[%1]").arg(error));
        return;
    }
    const QStringList lines = DataFileText::splitLines(*text);

    SkippedLineCounter skipped("loadCWops");
    auto members = std::make_shared<CwopsDictionary>();
    // The first line is the column header.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &rawLine = lines.at(i);
        if (DataFileText::isSkippedLine(rawLine) || skipped.isTooLong(rawLine))
            continue;
        const QStringList fields = DataFileText::withoutLineBreaks(rawLine).split(u',');
        // The call and the number must both be filled; further columns are ignored.
        if (fields.size() < 2 || fields.at(0).isEmpty() || fields.at(1).isEmpty())
            continue;
        const qint32 number = TextNumberValues::intValue(fields.at(1));
        // A negative number is raised to 0 before the conversion; -5 would otherwise become
        // 18446744073709551611 as an unsigned value.
        members->insert(fields.at(0).toUpper(), quint64(std::max(number, 0)));
    }
    skipped.log();
    if (members->isEmpty()) {
        logNoMembers("QBDXCCController:loadCWops", lines.size());
        return;
    }

    // Stands before the guard for the same reason as in loadSkccsJob: the old dictionary is let go
    // after the lock.
    std::shared_ptr<const CwopsDictionary> previous;
    NamedLockGuard guard(m_service.cwops_lock(), "loadCWops");
    if (!guard) {
        debugLog(QStringLiteral("QBDXCCController:loadCWops:_cwops_lock timed out"));
        return;
    }
    previous = std::exchange(m_cwops, std::move(members));
}

bool MembershipLists::setHoldsCall(const CallSet &set, const QString &call)
{
    if (call.isEmpty() || set.isEmpty())
        return false;
    // The whole call goes first, so an entry listed with its slash matches as it stands. For
    // AA1A/P the set is asked for AA1A/P and, if that fails, for whatever getBaseCall returns.
    if (set.contains(call.toUpper()))
        return true;
    if (!call.contains(u'/'))
        return false;
    // The base call of the call as given: getBaseCall needs no upper case.
    const QString base = CallSign::getBaseCall(call);
    return !base.isEmpty() && set.contains(base.toUpper());
}

bool MembershipLists::doesLotw(const QString &call) const
{
    // The loaded set stays alive until setHoldsCall returns, even if a load stores a new one
    // meanwhile.
    return setHoldsCall(*m_lotw.load(), call);
}

bool MembershipLists::isEqslAg(const QString &call) const
{
    return setHoldsCall(*m_eqslAG.load(), call);
}

std::shared_ptr<const MembershipLists::SkccDictionaries> MembershipLists::skccDictionaries()
{
    NamedLockGuard guard(m_service.skcc_lock(), "skccDictionaries");
    // Null means that the lock was not obtained, which is different from an empty dictionary, so
    // the caller has to test for it. A returned dictionary stays usable after later loads, as they
    // swap the pointer and leave the old contents alone.
    return guard ? m_skcc : nullptr;
}

std::shared_ptr<const MembershipLists::CwopsDictionary> MembershipLists::cwopsDictionary()
{
    NamedLockGuard guard(m_service.cwops_lock(), "cwopsDictionary");
    return guard ? m_cwops : nullptr;
}

SkccPtr MembershipLists::getSkcc(const QString &call)
{
    if (call.isEmpty())
        return nullptr;
    const QString upperCall = call.toUpper();
    // Just the pointer is copied under the lock; the search then runs without it, on dictionaries
    // that do not change once published.
    std::shared_ptr<const SkccDictionaries> dictionaries;
    {
        NamedLockGuard guard(m_service.skcc_lock(), "getSkcc");
        if (!guard) {
            debugLog(QStringLiteral("QBDXCCController:getSkcc:_skcc_lock timed out"));
            return nullptr;
        }
        dictionaries = m_skcc;
    }
    if (dictionaries->byCall.isEmpty())
        return nullptr;
    // For one key, a member's main call wins over an entry among the other calls. Both tables are
    // asked for the whole call before either is asked for the base call.
    const auto lookUp = [&](const QString &key) {
        SkccPtr member = dictionaries->byCall.value(key);
        return member ? member : dictionaries->byOtherCall.value(key);
    };
    if (SkccPtr member = lookUp(upperCall))
        return member;
    if (!upperCall.contains(u'/'))
        return nullptr;
    const QString base = CallSign::getBaseCall(upperCall);
    return base.isEmpty() ? nullptr : lookUp(base);
}

quint64 MembershipLists::getCWop(const QString &call)
{
    std::shared_ptr<const CwopsDictionary> members;
    {
        NamedLockGuard guard(m_service.cwops_lock(), "getCWop");
        if (!guard) {
            debugLog(QStringLiteral("QBDXCCController:getCWop:_cwops_lock timed out"));
            // A timeout gives the same answer as a call that is not listed, so the caller cannot
            // tell the two apart except by the log.
            return notFound;
        }
        members = m_cwops;
    }
    // Only the whole call is looked up. Unlike getSkcc there is no second try with the base call,
    // so a call with a slash is found just when the list holds it in that form.
    const auto found = members->constFind(call.toUpper());
    return found == members->constEnd() ? notFound : found.value();
}
