#pragma once

#include "records/QSOList.h"

#include <QAbstractTableModel>
#include <functional>

class ReportHost;

// The report list as a table of the 58 report columns, one row per contact.
// Numeric columns give numbers; the text colour follows the contact's QSL
// state. Sorting by a column sorts the list itself, so the export writes
// what the table shows. Main thread.
class ReportTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A cell whose colour is brightened on the selected row (confirmed and
    // QSL-sent colours; never gray or the default colour).
    static constexpr int BrightenWhenSelectedRole = Qt::UserRole + 1;

    explicit ReportTableModel(ReportHost &host, QObject *parent = nullptr);

    void setQSOs(QSOList qsos);
    const QSOList &qsos() const { return m_qsos; }
    // The contact at the row, or nothing outside the list.
    QSORecord safeQSOForRow(qsizetype row) const;
    QString identifier(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QColor textColor(const QSOObject &qso) const;
    bool brightenWhenSelected(const QSOObject &qso) const;

    ReportHost &m_host;
    QSOList m_qsos;
};
