#pragma once

#include "awards/DxccAward.h"

#include <QHash>
#include <QList>
#include <QString>

// One published state of the DXCC table: every entity of the list with the
// counts of one pass, the rows the table shows in their order, the look-up
// dictionaries and the totals. Built aside by a load or a pass and never
// changed once published, so readers on any thread need no lock.
struct DxccTable
{
    QList<dxcc_award> rows;       // every entity, in list-file order
    QList<int> shown;             // indices into rows, in the table's order
    QHash<qint32, int> byNumber;  // entity number to index
    QHash<QString, int> byName;   // upper-cased name to index
    int entitiesWorked = 0;
    int entitiesConfirmed = 0;
    int challengeWorked = 0;
    int challengeConfirmed = 0;

    const dxcc_award *forNumber(qint32 dxcc) const
    {
        const auto it = byNumber.constFind(dxcc);
        return it == byNumber.cend() ? nullptr : &rows.at(it.value());
    }
    const dxcc_award *forName(const QString &name) const
    {
        const auto it = byName.constFind(name.toUpper());
        return it == byName.cend() ? nullptr : &rows.at(it.value());
    }
    const dxcc_award &shownRow(int row) const { return rows.at(shown.at(row)); }
};
