#pragma once

#include "records/QSOList.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class LogTableDisplayHost;

// The log table: one row per contact of the shown list, in its order, over a
// frozen snapshot the log store published, so the rows never change under
// the view between two reloads. Each column is a field identifier ("call",
// "qso_start", "distance" ...) that fixes its text, style, colour, tool tip
// or image. While the log is busy every cell is blank and nothing edits.
class LogTableModel : public QAbstractTableModel
{
public:
    using Snapshot = std::shared_ptr<const QSOList>;

    LogTableModel(const LogTableDisplayHost &host, QObject *parent = nullptr);

    // Every column the table knows, in their order, and their titles.
    static const QStringList &columnIdentifiers();
    // A date as the date columns show it, as wide as any of them.
    static QString sampleDateText();
    static QString columnTitle(const QString &identifier);

    void setSnapshot(Snapshot snapshot);
    const QSOList &records() const { return *m_snapshot; }
    const Snapshot &snapshot() const { return m_snapshot; }
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }
    bool dataBaseBusy() const { return m_busy && m_busy(); }
    void setLeadingZeros(bool on);
    void setLogFont(const QFont &font);
    const QFont &logFont() const { return m_logFont; }
    // A committed cell text: (row, identifier, text); answers whether it was taken.
    using EditHandler = std::function<bool(int row, const QString &identifier, const QString &text)>;
    void setEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }
    // The cells show the contacts' fields again (after an edit).
    void refreshRows();
    // Rows drawn as selected: their confirmation colours are brightened.
    void setSelectedRows(QSet<int> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The cell's text ("" for none) and its tool tip, by identifier.
    QString cellText(const QSOObject &qso, const QString &identifier) const;
    QString toolTip(const QSOObject &qso, const QString &identifier) const;

private:
    struct Style
    {
        bool styled = false;
        bool bold = false;
        bool italic = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    Style cellStyle(const QSOObject &qso, const QString &identifier) const;
    QVariant textColour(const QSOObject &qso, const QString &identifier, int row) const;
    const QSOObject *recordAt(const QModelIndex &index) const;

    const LogTableDisplayHost &m_host;
    Snapshot m_snapshot;
    std::function<bool()> m_busy;
    bool m_leadingZeros = false;
    QFont m_logFont;
    QSet<int> m_selectedRows;
    EditHandler m_editHandler;
};
