#include "log/store/QSOSortDescriptor.h"

#include <QHash>

namespace {

template <typename T>
int threeWay(const T &first, const T &second)
{
    return first < second ? -1 : (second < first ? 1 : 0);
}

using Comparison = std::function<int(const QSOObject &, const QSOObject &)>;

// Dates compare as instants; an absent date is the earliest of all. Read as
// milliseconds: building two dates per comparison was most of a sort.
int compareDates(std::optional<qint64> first, std::optional<qint64> second)
{
    constexpr qint64 earliest = std::numeric_limits<qint64>::min();
    return threeWay(first.value_or(earliest), second.value_or(earliest));
}

template <typename Getter>
Comparison numberComparison(Getter getter)
{
    return [getter](const QSOObject &a, const QSOObject &b) { return threeWay((a.*getter)(), (b.*getter)()); };
}

const QHash<QString, Comparison> &valueComparisons()
{
    static const QHash<QString, Comparison> table = [] {
        QHash<QString, Comparison> map;
        map.insert(QStringLiteral("qso_start"),
                   [](const QSOObject &a, const QSOObject &b) { return compareDates(a.qso_startMSecs(), b.qso_startMSecs()); });
        map.insert(QStringLiteral("qso_done"),
                   [](const QSOObject &a, const QSOObject &b) { return compareDates(a.qso_doneMSecs(), b.qso_doneMSecs()); });
        map.insert(QStringLiteral("power"), numberComparison(&QSOObject::power));
        map.insert(QStringLiteral("latitude"), numberComparison(&QSOObject::latitude));
        map.insert(QStringLiteral("longitude"), numberComparison(&QSOObject::longitude));
        map.insert(QStringLiteral("tx_frequency"), numberComparison(&QSOObject::tx_frequency));
        map.insert(QStringLiteral("rx_frequency"), numberComparison(&QSOObject::rx_frequency));
        map.insert(QStringLiteral("azimuth"), numberComparison(&QSOObject::azimuth));
        map.insert(QStringLiteral("elevation"), numberComparison(&QSOObject::elevation));
        map.insert(QStringLiteral("distance"), numberComparison(&QSOObject::distance));
        map.insert(QStringLiteral("srx_numeric"), numberComparison(&QSOObject::srx_numeric));
        map.insert(QStringLiteral("stx_numeric"), numberComparison(&QSOObject::stx_numeric));
        map.insert(QStringLiteral("dxcc_id"), numberComparison(&QSOObject::dxcc_id));
        map.insert(QStringLiteral("confirmed_by"), numberComparison(&QSOObject::confirmed_by));
        map.insert(QStringLiteral("pk"), numberComparison(&QSOObject::primaryKey));
        for (int index = 0; index < QSOObject::textFieldCount; ++index) {
            const auto field = QSOObject::TextField(index);
            map.insert(QSOObject::textFieldName(field), [field](const QSOObject &a, const QSOObject &b) {
                return threeWay(QString::compare(a.textView(field), b.textView(field), Qt::CaseSensitive), 0);
            });
        }
        return map;
    }();
    return table;
}

} // namespace

bool QSOSortDescriptor::isKnownKey() const
{
    return valueComparisons().contains(m_key);
}

QSOSortDescriptor::Comparison QSOSortDescriptor::comparisonForKey(const QString &key)
{
    return valueComparisons().value(key);
}

int QSOSortDescriptor::compare(const QSOObject &first, const QSOObject &second) const
{
    const Comparison comparison = comparisonForKey(m_key);
    if (!comparison)
        return 0;
    const int order = comparison(first, second);
    return m_ascending ? order : -order;
}

QSOSortDescriptor::LessThan QSOSortDescriptor::lessThan(const QList<QSOSortDescriptor> &descriptors)
{
    struct Step
    {
        Comparison comparison;
        bool ascending;
    };
    QList<Step> steps;
    for (const QSOSortDescriptor &descriptor : descriptors) {
        if (Comparison comparison = comparisonForKey(descriptor.key()))
            steps.append({std::move(comparison), descriptor.ascending()});
    }
    return [steps](const QSOObject &first, const QSOObject &second) {
        for (const Step &step : steps) {
            const int order = step.comparison(first, second);
            if (order != 0)
                return step.ascending ? order < 0 : order > 0;
        }
        return false;
    };
}
