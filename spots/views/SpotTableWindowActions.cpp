// The spot table window's double click and context menu.

#include "spots/views/SpotTableWindow.h"

#include "records/DXSpotObject.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotTableActions.h"
#include "spots/views/SpotTableMenu.h"
#include "spots/views/SpotTableModel.h"

#include <QHeaderView>
#include <QTableView>

// Defaulted here rather than in the header: destroying the unique_ptr m_actions needs the full
// SpotTableActions type, which the header only forward-declares.
SpotTableWindow::~SpotTableWindow() = default;

void SpotTableWindow::enableActions(SpotTableActionHost &actionHost)
{
    // A second call keeps the first host and adds no second set of connections, which would open
    // the menu twice per click.
    if (m_actions)
        return;
    m_actions = std::make_unique<SpotTableActions>(m_source, m_tableHost, m_cellHost, actionHost);
    m_menu = new SpotTableMenu(*m_actions, this);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in viewport coordinates, as indexAt and the viewport's mapToGlobal expect.
    // menuWillOpen comes first so that the items are set before they show.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        menuWillOpen(position);
        m_menu->popup(m_table->viewport()->mapToGlobal(position));
    });
    connect(m_menu, &QMenu::aboutToHide, this, &SpotTableWindow::menuDidClose);
    connect(m_table, &QTableView::doubleClicked, this, &SpotTableWindow::doubleClicked);
}

void SpotTableWindow::menuWillOpen(const QPoint &position)
{
    setScrollingPause(true);
    const QModelIndex clicked = m_table->indexAt(position);
    if (clicked.isValid()) {
        const std::shared_ptr<DXSpotObject> spot = m_model->spotForRow(clicked.row());
        if (spot && spot != m_source.selectedSpot()) {
            m_source.setSelectedSpot(spot);
            selectRow(clicked.row(), false);
        }
    }
    // Without enableActions there is no menu. m_actions is made before m_menu, so this one test
    // covers both.
    if (m_menu)
        m_menu->apply(m_actions->menuState(m_source.selectedSpot().get()));
}

void SpotTableWindow::menuDidClose() { setScrollingPause(false); }

// The click has selected the row already.
void SpotTableWindow::doubleClicked(const QModelIndex &index)
{
    if (!m_actions || !index.isValid())
        return;
    const QHeaderView *header = m_table->horizontalHeader();
    // Sought in visual order, as sections may be moved or hidden, but kept as a logical index to
    // match index.column(). With the logical order 3, 0, 1 and 3 hidden it is 0; with all hidden,
    // -1 matches no column.
    int firstShown = -1;
    for (int visual = 0; visual < header->count() && firstShown < 0; ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            firstShown = header->logicalIndex(visual);
    }
    const bool firstColumn = index.column() == firstShown;
    m_actions->myDoubleClickAction(m_source.selectedSpot(), firstColumn, index.row(), index.column());
}
