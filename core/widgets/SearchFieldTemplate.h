#pragma once

class QLineEdit;
class QMenu;
class QString;

// The recent-searches menu template of a search field: "Clear", a separator,
// "Recent Searches" and the recents, tagged as the platform's search menus
// tag them.
class SearchFieldTemplate
{
public:
    static void add(QLineEdit *searchField, const QString &title);
    static QMenu *of(const QLineEdit *searchField);
};
