#pragma once

#include "core/QBMegahertzFormatter.h"
#include "records/ColouredText.h"
#include "spots/views/SpotTableCellHost.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QTimeZone>
#include <optional>

class DXSpotObject;

// What a cell of the spot table holds: a text with its own colour runs, an
// alignment and font traits, or an image.
struct SpotTableCell
{
    ColouredText text;
    bool bold = false;
    bool italic = false;
    std::optional<Qt::Alignment> alignment;
    QImage image;
};

// What the table keeps of a row beside the stored spot: the zone a
// suggestion gave and the state's worked status. Cells are drawn on the GUI
// thread, and the stored spots belong to the spot store, so they stay as
// the store left them.
struct SpotTableRowData
{
    std::optional<QString> suggestedCqZone;
    std::optional<quint32> stateStatus;
    // The state a stored place mark of the position gives a spot without
    // one, asked once per row ("" for none); the stored spot is not written.
    std::optional<QString> geolocatedState;

    // Nothing worked out yet.
    bool isEmpty() const { return !suggestedCqZone && !stateStatus && !geolocatedState; }
};

// The spot table's cell rules, one column identifier at a time: the value,
// the text colour and the tool tip. No widget; the model asks it.
class SpotTableCells
{
public:
    explicit SpotTableCells(SpotTableCellHost &host);

    SpotTableCell value(const DXSpotObject &spot, const QString &column, bool selected, SpotTableRowData &row) const;
    // Nothing leaves the cell's own colour.
    std::optional<QColor> textColour(const DXSpotObject &spot, const QString &column, bool selected,
                                     double localDistanceKm, SpotTableRowData &row) const;
    QString toolTip(const DXSpotObject &spot, const QString &column) const;

    // The bands of a worked map (bits 0 to 13) in the worked or confirmed
    // colour, joined by a grey ", ".
    static ColouredText bandMapToColouredText(quint32 workedMap, quint32 confirmedMap, QRgb workedColour,
                                              QRgb confirmedColour);
    static QString positionSourceName(int locator);
    QString timestampText(const QDateTime &timestamp) const;
    // Tests set the local time zone of the time tool tip.
    void setLocalTimeZone(const QTimeZone &zone) { m_localZone = zone; }

private:
    ColouredText callText(const DXSpotObject &spot) const;
    SpotTableCell modeCell(const DXSpotObject &spot) const;
    SpotTableCell frequencyCell(const DXSpotObject &spot) const;
    QString cqZone(const DXSpotObject &spot, SpotTableRowData &row) const;
    QString state(const DXSpotObject &spot, SpotTableRowData &row) const;
    QColor statusColour(quint32 status, bool selected) const;
    QColor noEntityColour(bool selected) const;
    QColor spotterColour(const DXSpotObject &spot, const QString &column, bool selected, double localDistanceKm) const;
    QColor zoneColour(const DXSpotObject &spot, bool selected, SpotTableRowData &row) const;
    QColor stateColour(const DXSpotObject &spot, bool selected, SpotTableRowData &row) const;
    QString gridToolTip(const DXSpotObject &spot) const;
    QString timeToolTip(const DXSpotObject &spot) const;

    SpotTableCellHost &m_host;
    QBMegahertzFormatter m_megahertz;
    QTimeZone m_localZone = QTimeZone::systemTimeZone();
};
