/*
 * Builds one on/off setting per table column from the identifiers LogTableModel lists, so a column
 * added there gets its switch here without further code. The constructor fills an owning vector
 * and a hash keyed by identifier; column() reads only the hash.
 */
#include "log/window/LogWindowSettings.h"

#include "log/window/LogTableModel.h"

LogWindowSettings::LogWindowSettings(QObject *parent)
    : SettingsGroup(parent)
{
    const QStringList &identifiers = LogTableModel::columnIdentifiers();
    m_columns.reserve(size_t(identifiers.size()));
    for (const QString &identifier : identifiers) {
        const QByteArray key = columnKey(identifier).toLatin1();
        m_columns.push_back(
            std::make_unique<Setting<bool>>(*this, key.constData(), !columnsOffByDefault().contains(identifier)));
        // The hash only borrows the pointer. The vector owns the heap object, whose address stays
        // the same when the vector moves its unique_ptrs.
        m_byIdentifier.insert(identifier, m_columns.back().get());
    }
}

LogWindowSettings::~LogWindowSettings() = default;

const QStringList &LogWindowSettings::columnsOffByDefault()
{
    static const QStringList off = {QStringLiteral("sig"),      QStringLiteral("my_sig"),
                                    QStringLiteral("my_county"), QStringLiteral("my_state"),
                                    QStringLiteral("postal_state"), QStringLiteral("qsl_image")};
    return off;
}

QString LogWindowSettings::columnKey(const QString &identifier)
{
    return QStringLiteral("log_column_") + identifier + QStringLiteral("_button");
}

Setting<bool> *LogWindowSettings::column(const QString &identifier) const
{
    return m_byIdentifier.value(identifier, nullptr);
}
