#include "rig/core/RadioSetMenu.h"

#include <QAction>
#include <QMenu>

RadioSetMenu::RadioSetMenu(QObject *parent) : QObject(parent), m_top(new QAction(tr("Radio Sets"), this))
{
    m_top->setObjectName(QStringLiteral("radioSetTopMenu"));
}

RadioSetMenu::~RadioSetMenu() = default;

void RadioSetMenu::rebuild(const QList<QPair<QString, int>> &items)
{
    auto menu = std::make_unique<QMenu>(tr("SubMenus"));
    menu->setObjectName(QStringLiteral("radioSetSubMenu"));
    for (const auto &[title, index] : items) {
        QAction *item = menu->addAction(title);
        item->setCheckable(true);
        item->setData(index);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [this, index = index] { emit chosen(index); });
    }
    m_top->setMenu(menu.get());
    m_menu = std::move(menu);
}

void RadioSetMenu::setSelection(int index)
{
    if (!m_top->menu())
        return;
    for (QAction *item : m_top->menu()->actions())
        item->setChecked(item->data().toInt() == index);
}

void RadioSetMenu::setTitle(int index, const QString &title)
{
    if (!m_menu)
        return;
    for (QAction *item : m_menu->actions()) {
        if (item->data().toInt() == index)
            item->setText(title);
    }
}

QStringList RadioSetMenu::titles() const
{
    QStringList list;
    if (m_menu) {
        for (QAction *item : m_menu->actions())
            list << item->text();
    }
    return list;
}

bool RadioSetMenu::isChecked(int position) const
{
    return m_menu && position >= 0 && position < m_menu->actions().size() && m_menu->actions().at(position)->isChecked();
}
