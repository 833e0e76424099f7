/*
 * Turns a sort key's name into a step that says how to read and compare that field. A table shared
 * by all descriptors maps each name to an integer, real or text step. step() hands out a copy with
 * the descriptor's direction set, and lessThan() passes a whole list on to QSORecordOrder.
 */
#include "log/store/QSOSortDescriptor.h"

#include <QHash>

#include <limits>

namespace {

using Step = QSORecordOrder::Step;
using Kind = QSORecordOrder::Kind;

// Dates are read as milliseconds; an absent date is the earliest of all.
constexpr qint64 earliest = std::numeric_limits<qint64>::min();

// Takes a plain function pointer, so only lambdas that capture nothing can be passed. The
// direction is not set here; step() fills it in.
Step integerStep(qint64 (*read)(const QSOObject &))
{
    Step step;
    step.kind = Kind::Integer;
    step.integer = read;
    return step;
}

Step realStep(double (*read)(const QSOObject &))
{
    Step step;
    step.kind = Kind::Real;
    step.real = read;
    return step;
}

Step textStep(QSOObject::TextField field)
{
    Step step;
    step.kind = Kind::Text;
    step.field = field;
    return step;
}

// Built on the first call and constant from then on. C++ guarantees that the initialization of a
// local static runs once even when threads arrive together, so lookups need no lock.
const QHash<QString, Step> &keySteps()
{
    static const QHash<QString, Step> table = [] {
        QHash<QString, Step> map;
        map.insert(QStringLiteral("qso_start"),
                   integerStep([](const QSOObject &qso) { return qso.qso_startMSecs().value_or(earliest); }));
        map.insert(QStringLiteral("qso_done"),
                   integerStep([](const QSOObject &qso) { return qso.qso_doneMSecs().value_or(earliest); }));
        map.insert(QStringLiteral("pk"), integerStep([](const QSOObject &qso) { return qso.primaryKey(); }));
        map.insert(QStringLiteral("srx_numeric"),
                   integerStep([](const QSOObject &qso) { return qint64(qso.srx_numeric()); }));
        map.insert(QStringLiteral("stx_numeric"),
                   integerStep([](const QSOObject &qso) { return qint64(qso.stx_numeric()); }));
        map.insert(QStringLiteral("dxcc_id"), integerStep([](const QSOObject &qso) { return qint64(qso.dxcc_id()); }));
        map.insert(QStringLiteral("confirmed_by"),
                   integerStep([](const QSOObject &qso) { return qint64(qso.confirmed_by()); }));
        map.insert(QStringLiteral("power"), realStep([](const QSOObject &qso) { return qso.power(); }));
        map.insert(QStringLiteral("latitude"), realStep([](const QSOObject &qso) { return qso.latitude(); }));
        map.insert(QStringLiteral("longitude"), realStep([](const QSOObject &qso) { return qso.longitude(); }));
        map.insert(QStringLiteral("tx_frequency"), realStep([](const QSOObject &qso) { return qso.tx_frequency(); }));
        map.insert(QStringLiteral("rx_frequency"), realStep([](const QSOObject &qso) { return qso.rx_frequency(); }));
        map.insert(QStringLiteral("azimuth"), realStep([](const QSOObject &qso) { return qso.azimuth(); }));
        map.insert(QStringLiteral("elevation"), realStep([](const QSOObject &qso) { return qso.elevation(); }));
        map.insert(QStringLiteral("distance"), realStep([](const QSOObject &qso) { return qso.distance(); }));
        // The cast relies on the text fields being numbered from 0 to textFieldCount - 1 without
        // gaps. insert() replaces an existing entry, so a text field named like a key above would
        // take that key over.
        for (int index = 0; index < QSOObject::textFieldCount; ++index) {
            const auto field = QSOObject::TextField(index);
            map.insert(QSOObject::textFieldName(field), textStep(field));
        }
        return map;
    }();
    return table;
}

} // namespace

bool QSOSortDescriptor::isKnownKey() const
{
    return keySteps().contains(m_key);
}

std::optional<QSORecordOrder::Step> QSOSortDescriptor::step() const
{
    // Both calls return the same static table, which is what makes comparing the iterator with
    // cend() valid.
    const auto known = keySteps().constFind(m_key);
    if (known == keySteps().cend())
        return std::nullopt;
    // A copy, so setting the direction leaves the shared entry alone: "call" ascending and "call"
    // descending can be in use side by side.
    Step step = known.value();
    step.ascending = m_ascending;
    return step;
}

QSORecordOrder QSOSortDescriptor::lessThan(const QList<QSOSortDescriptor> &descriptors)
{
    return QSORecordOrder(descriptors);
}
