#pragma once

#include "log/window/DateRangeSettings.h"
#include "core/Setting.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

// The log window's own preferences: one switch per table column,
// "log_column_" + identifier + "_button" (on, except the six columns few
// operators need), and the table font by name and point size.
class LogWindowSettings : public SettingsGroup
{
    Q_OBJECT

public:
    explicit LogWindowSettings(QObject *parent = nullptr);
    ~LogWindowSettings() override;

    // The columns shown at a first start leave these out.
    static const QStringList &columnsOffByDefault();
    static QString columnKey(const QString &identifier);

    // The switch of a column; null for an identifier the table does not know.
    Setting<bool> *column(const QString &identifier) const;

    // Empty name: none stored, the table keeps the 14-point stand-in. The
    // start replaces a font that no longer exists in the store itself.
    Setting<QString> logFontName{*this, "log_font_name", QString(), SettingReads::fromStore};
    Setting<double> logFontSize{*this, "log_font_size", 14.0, SettingReads::fromStore};
    // The date range window's two days.
    DateRangeSettings dateRange;

private:
    std::vector<std::unique_ptr<Setting<bool>>> m_columns;
    QHash<QString, Setting<bool> *> m_byIdentifier;
};
