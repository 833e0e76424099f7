/*
 * Hangs a menu template on a search field as a named direct child, so no separate record is
 * needed: add puts it there and of finds it again by that name.
 */
#include "core/widgets/SearchFieldTemplate.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace {
const char kSearchTemplateName[] = "search_menu_template";
}

void SearchFieldTemplate::add(QLineEdit *searchField, const QString &title)
{
    if (!searchField)
        return;
    // A field keeps one template, so the earlier one goes before its successor takes the same
    // name. Deleting null does nothing.
    delete of(searchField);
    auto *menu = new QMenu(title, searchField);
    menu->setObjectName(QLatin1String(kSearchTemplateName));
    // The tags of the recents title, the recent items and the clear item.
    constexpr int recentsTitleTag = 1000;
    constexpr int recentItemsTag = 1001;
    constexpr int clearRecentsTag = 1002;
    menu->addAction(QStringLiteral("Clear"))->setData(clearRecentsTag);
    // The separator shares tag 1000 with the heading below it, so a search by tag meets both.
    menu->addSeparator()->setData(recentsTitleTag);
    menu->addAction(QStringLiteral("Recent Searches"))->setData(recentsTitleTag);
    menu->addAction(QStringLiteral("Recents"))->setData(recentItemsTag);
}

QMenu *SearchFieldTemplate::of(const QLineEdit *searchField)
{
    return searchField ? searchField->findChild<QMenu *>(QLatin1String(kSearchTemplateName), Qt::FindDirectChildrenOnly)
                       : nullptr;
}
