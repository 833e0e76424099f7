#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <memory>

class QAction;
class QMenu;

// The radio-set menu item and its submenu of sets; app/ puts the item in the
// Window menu. Each item carries its set's position in the list.
class RadioSetMenu : public QObject
{
    Q_OBJECT

public:
    explicit RadioSetMenu(QObject *parent = nullptr);
    ~RadioSetMenu() override;

    QAction *topMenu() const { return m_top; }
    // (title, set index) for each set shown.
    void rebuild(const QList<QPair<QString, int>> &items);
    void setSelection(int index);
    void setTitle(int index, const QString &title);
    QStringList titles() const;
    bool isChecked(int position) const;

signals:
    void chosen(int index);

private:
    QAction *m_top = nullptr;
    std::unique_ptr<QMenu> m_menu;
};
