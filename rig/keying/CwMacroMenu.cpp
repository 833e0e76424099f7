/*
 * Keeps a pop-up and a submenu in step, both filled from the same list of lines. Choosing a
 * submenu item emits its line number; the owner then calls selectLine to move the pop-up and
 * setCWMacroSubmenuSelection to move the check mark. Submenu index i always pairs with pop-up
 * index i + 1.
 */
#include "rig/keying/CwMacroMenu.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

CwMacroMenu::CwMacroMenu(QComboBox *popup, QObject *parent) : QObject(parent), m_popup(popup)
{
    m_submenu = new QMenu(tr("SubMenus"));
    m_submenu->setObjectName(QStringLiteral("cwMacroSubMenu"));
    m_topItem = new QAction(tr("CW Macros"), this);
    m_topItem->setObjectName(QStringLiteral("cwMacroTopMenu"));
    m_topItem->setMenu(m_submenu);
    m_popup->addItem(tr("Macros"));
}

// The submenu has no parent to delete it; if it is already gone, the QPointer is null and the
// delete does nothing.
CwMacroMenu::~CwMacroMenu() { delete m_submenu.data(); }

QAction *CwMacroMenu::topMenuItem() const { return m_topItem; }

QMenu *CwMacroMenu::submenu() const { return m_submenu; }

void CwMacroMenu::load(const QStringList &lines, const QString &lastUsed)
{
    m_submenu->clear();
    m_popup->clear();
    m_popup->addItem(tr("Macros"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty()) {
            m_submenu->addSeparator();
            m_popup->insertSeparator(m_popup->count());
            continue;
        }
        QAction *item = m_submenu->addAction(line);
        item->setData(i);
        item->setCheckable(true);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [this, i] { emit lineChosen(i); });
        m_popup->addItem(line);
    }
    const int last = lastUsed.isEmpty() ? -1 : m_popup->findText(lastUsed, Qt::MatchExactly);
    // Not found (-1) falls back to item 0, the "Macros" title.
    m_popup->setCurrentIndex(last > 0 ? last : 0);
    setCWMacroSubmenuSelection();
}

void CwMacroMenu::setCWMacroSubmenuSelection()
{
    const int selected = m_popup->currentIndex() - 1;
    const QList<QAction *> items = m_submenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isCheckable())
            items.at(i)->setChecked(i == selected);
    }
}

bool CwMacroMenu::selectLine(int tag)
{
    if (tag < 0 || tag + 1 >= m_popup->count())
        return false;
    m_popup->setCurrentIndex(tag + 1);
    return true;
}
