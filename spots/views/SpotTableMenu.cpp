/*
 * Builds one action per position when the menu is created and later adjusts those same actions.
 * The position ties the parts together: it picks the title, the object name, the slot in m_items,
 * the enabled flag in the MenuState and the number handed to SpotTableActions::trigger.
 */
#include "spots/views/SpotTableMenu.h"

#include <QAction>

SpotTableMenu::SpotTableMenu(SpotTableActions &actions, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("spotsContextMenu"));
    // Read by position, so the order must follow SpotTableActions::Item; the empty strings hold
    // the separators' places.
    const std::array<QString, SpotTableActions::ItemCount> titles{
        tr("Hide Alarm"),      tr("Show Alarm"),       QString(),           tr("Look Up Call"),
        tr("Look Up on Web"),  tr("Call History"),     tr("DXCC History"),  tr("Tune to Spot"),
        tr("Rotate to Spot"),  tr("Reply to WSJT-X"),  tr("Look Up Spotter"), tr("Delete Spot"),
        tr("Show Picture"),    tr("Open Note"),        QString(),           tr("Copy IOTA"),
        tr("Copy SOTA"),       tr("Copy POTA")};
    for (int position = 0; position < SpotTableActions::ItemCount; ++position) {
        const bool separator =
            position == SpotTableActions::FirstSeparator || position == SpotTableActions::SecondSeparator;
        QAction *action = separator ? addSeparator() : addAction(titles[size_t(position)]);
        action->setObjectName(QLatin1String(SpotTableActions::itemId(position)));
        // The lambda keeps a reference to actions, which must therefore outlive the menu; the
        // position is copied.
        if (!separator)
            connect(action, &QAction::triggered, this, [&actions, position] { actions.trigger(position); });
        m_items[size_t(position)] = action;
    }
}

void SpotTableMenu::apply(const SpotTableActions::MenuState &state)
{
    for (int position = 0; position < SpotTableActions::ItemCount; ++position) {
        if (position == SpotTableActions::FirstSeparator || position == SpotTableActions::SecondSeparator)
            continue;
        m_items[size_t(position)]->setEnabled(state.enabled[size_t(position)]);
    }
    m_items[SpotTableActions::LookUpSpot]->setText(state.lookUpTitle);
    // An empty web title leaves the last one in place, whereas the look-up title is replaced on
    // each call.
    if (!state.lookUpWebTitle.isEmpty())
        m_items[SpotTableActions::LookUpWeb]->setText(state.lookUpWebTitle);
}
