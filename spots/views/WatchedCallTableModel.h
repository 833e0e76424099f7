#pragma once

#include "records/QSOList.h"
#include "spots/intake/WatchedCall.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

// The watched-call table: one row per watched call, in the delegate's order,
// with the columns callSign, qsos, spots, country, worked and spotted. The
// spotted cell marks the band-and-mode texts of spots not yet worked in red
// (RedRangesRole gives those ranges; SpottedHtmlRole the text so coloured).
class WatchedCallTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CallSign, Qsos, Spots, Country, Worked, Spotted, ColumnCount };
    enum Role { RedRangesRole = Qt::UserRole + 1, SpottedHtmlRole };
    struct Range
    {
        qsizetype start = 0;
        qsizetype length = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    explicit WatchedCallTableModel(std::function<QColor()> defaultTableTextColor, QObject *parent = nullptr);

    void setWatchedCalls(QList<WatchedCall> calls);
    const QList<WatchedCall> &watchedCalls() const { return m_calls; }

    static QString columnIdentifier(int column);
    // "20M CW, 40M Phone": each entry's band and mode type once.
    static QString workedText(const QSOList &qsos);
    static QString spottedText(const QList<DXSpotPtr> &spots);
    // The ranges of the spotted text that name an unworked spot's band and mode.
    static QList<Range> unworkedRanges(const QString &text, const QList<DXSpotPtr> &spots);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString spottedHtml(const WatchedCall &call) const;

    std::function<QColor()> m_defaultTableTextColor;
    QList<WatchedCall> m_calls;
};

Q_DECLARE_METATYPE(WatchedCallTableModel::Range)
