#include "awards/AwardCounting.h"

#include "core/StringToolkit.h"

#include <QTimeZone>

void AwardCounting::addConfirmationWords(QString &text, qint32 bits)
{
    if (bits & QSOObject::ConfirmedByLotw)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("LoTW"));
    if (bits & QSOObject::ConfirmedByEqsl)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("eQSL"));
    if (bits & QSOObject::ConfirmedByCard)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("CardC"));
}

bool AwardCounting::legalBandForAward(const QString &band)
{
    return !StringToolkit::hasPrefixCaseInsensitive(band, QStringLiteral("60M"));
}

bool AwardCounting::visit(const QSOList *snapshot, const std::function<bool()> &cutShort,
                          const std::function<void(const QSOObject &)> &visitor)
{
    if (!snapshot)
        return false;
    for (const QSORecord &record : *snapshot) {
        // The contact in hand still counts when the log turns busy.
        const bool stop = cutShort && cutShort();
        visitor(*record);
        if (stop)
            return true;
    }
    return false;
}

AwardCounting::CalendarYear::CalendarYear(int year)
    : m_from(QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch())
    , m_to(QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch())
{
}

bool AwardCounting::CalendarYear::contains(const QDateTime &start) const
{
    if (!start.isValid())
        return false;
    const qint64 at = start.toMSecsSinceEpoch();
    return at >= m_from && at < m_to;
}
