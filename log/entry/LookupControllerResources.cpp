/*
 * Builds the entry panel's serial queues and network sessions in one constructor, with queueLabel
 * and makeSession turning short names into labels. SharedTextSet locks its mutex per call, so
 * contains followed by insert takes the lock twice and another queue may change the set in
 * between. The date and time formatters are static and depend only on their arguments and, for
 * round-trip times, the system locale.
 */
#include "log/entry/LookupControllerResources.h"

#include "platform/URLSession.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

// Indexed by the LookupQueue value, so the order must match the enum exactly. The enum also sets
// the size: a value added there without a name here leaves a null entry.
constexpr const char *queueNames[lookupQueueCount] = {
    "lookup_update_internet_files", "lookup_mark_selected", "lookup_select_duplicates", "lookup_upload_to_clublog",
    "lookup_upload_to_eqsl",        "lookup_download_from_eqsl", "lookup_lookup",     "lookup_qsl_image_download",
    "lookup_screen",                "lookup_update",        "cache",                    "upload_to_qrz",
    "download_from_qrz",            "upload_to_lotw",       "download_from_lotw",       "upload_to_hrdlog",
    "lookup_dup",
};

std::unique_ptr<URLSession> makeSession(const char *name, LookupControllerResources::SessionTimeouts timeouts)
{
    URLSession::Configuration configuration;
    configuration.requestTimeout = std::chrono::seconds(timeouts.request);
    configuration.resourceTimeout = std::chrono::seconds(timeouts.resource);
    return std::make_unique<URLSession>(
        QStringLiteral("com.quenbrysoftware.vlmr_%1_session_queue").arg(QLatin1String(name)), configuration);
}

QString formatInUTC(const QDateTime &moment, const QString &format)
{
    if (!moment.isValid())
        return QString();
    // Converts before formatting, so the date can change too: 00:30 on 2024-03-01 at UTC+2 gives
    // "2024-02-29 22:30".
    return QLocale::c().toString(moment.toTimeZone(QTimeZone::utc()), format);
}

} // namespace

void SharedTextSet::insert(const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_texts.insert(text);
}

void SharedTextSet::remove(const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_texts.remove(text);
}

bool SharedTextSet::contains(const QString &text) const
{
    std::lock_guard lock(m_mutex);
    return m_texts.contains(text);
}

void SharedTextSet::clear()
{
    std::lock_guard lock(m_mutex);
    m_texts.clear();
}

QSet<QString> SharedTextSet::snapshot() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can walk it while other queues go on changing
    // the set.
    return m_texts;
}

LookupControllerResources::LookupControllerResources(const QString &version)
    : m_qbSession(makeSession("qb", shortTimeouts))
    , m_qbMediumTimeoutSession(makeSession("qb_medium_timeout", mediumTimeouts))
    , m_qbLongTimeoutSession(makeSession("qb_long_timeout", longTimeouts))
    , m_agentString(QStringLiteral("Vellumar_V%1").arg(version))
{
    for (int index = 0; index < lookupQueueCount; ++index)
        m_queues[size_t(index)] = DispatchQueue::createSerial(queueLabel(LookupQueue(index)));
}

LookupControllerResources::~LookupControllerResources() = default;

QString LookupControllerResources::queueLabel(LookupQueue which)
{
    return QStringLiteral("com.quenbrysoftware.vlmr_%1_queue").arg(QLatin1String(queueNames[int(which)]));
}

QString LookupControllerResources::utcYMD(const QDateTime &moment)
{
    return formatInUTC(moment, QStringLiteral("yyyy-MM-dd"));
}

QString LookupControllerResources::utcYMDHM(const QDateTime &moment)
{
    return formatInUTC(moment, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString LookupControllerResources::formatRoundTripTime(double seconds)
{
    if (!std::isfinite(seconds))
        return QString();
    // 2.3 is 22.999... tenths in binary: snap to the decimal it was before cutting.
    double tenths = seconds * 10.0;
    const double nearest = std::round(tenths);
    // The tolerance is 1e-9 up to one tenth-unit and grows with larger values, since rounding
    // errors grow with them.
    if (std::abs(tenths - nearest) < 1e-9 * std::max(1.0, std::abs(tenths)))
        tenths = nearest;
    // 2.37 becomes 23.7 tenths, is cut to 23 and shows as 2.3; 4.04 is cut to 40 tenths, a whole
    // 4, and shows without a decimal.
    const double cut = std::trunc(tenths) / 10.0;
    const QLocale locale = QLocale::system();
    const bool whole = cut == std::trunc(cut);
    return locale.toString(cut, 'f', whole ? 0 : 1);
}
