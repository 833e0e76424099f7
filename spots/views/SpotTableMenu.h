#pragma once

#include "spots/views/SpotTableActions.h"

#include <QMenu>
#include <array>

class QAction;

// The spot table's context menu, built in code with its items at fixed
// positions (SpotTableActions::Item), each named by SpotTableActions::itemId.
class SpotTableMenu : public QMenu
{
    Q_OBJECT

public:
    SpotTableMenu(SpotTableActions &actions, QWidget *parent = nullptr);

    QAction *item(int position) const { return m_items[size_t(position)]; }
    // Titles and enables the items; items 2 and 14 are never touched.
    void apply(const SpotTableActions::MenuState &state);

private:
    std::array<QAction *, SpotTableActions::ItemCount> m_items{};
};
