#pragma once

#include "rig/core/StackObject.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class CallStackHost;
class StackSortControl;
template <typename T>
class Setting;

// The call stack pop-up (stackListPopup): "Stacking", the stacked entries of
// call, frequency and split (newest first), and "Edit", which opens the stack
// editor. Pushing takes the station of the entry panel; choosing an entry
// tunes the radio back to it and looks the call up again. The entries are
// kept in "stacking_popup_list" after every push. The pop-up on screen
// (CallStackControls) shows items() and hands the chosen item back. Main
// thread.
class CallStack : public QObject
{
    Q_OBJECT

public:
    // One item of the pop-up: its title and the part of it shown in bold
    // (the frequency of an entry; length 0 for the fixed titles).
    struct Item
    {
        QString title;
        qsizetype boldStart = 0;
        qsizetype boldLength = 0;
        bool operator==(const Item &) const = default;
    };

    CallStack(CallStackHost &host, Setting<QStringList> &storedEntries, QObject *parent = nullptr);
    ~CallStack() override;

    static QString stackingTitle() { return QStringLiteral("Stacking"); }
    static QString editTitle() { return QStringLiteral("Edit"); }
    // Titles that are never entries.
    static bool isReservedTitle(const QString &title);

    const QList<Item> &items() const { return m_items; }
    // The titles of the items, without "Stacking", "Edit" and "Clear".
    QStringList getStringsFromStackPopup() const;
    // The entries of those titles; a title of other than three parts is skipped.
    QList<StackObject> loadStackObjectArrayFromPopup() const;
    // Rebuilds the pop-up: "Stacking", one item per entry whose text is
    // neither empty nor a reserved title, then "Edit". Null: no entries.
    void loadPopupFromStackObjectArray(const QList<StackObject> *entries);

    // Pushes the entry panel's station (see the source for the steps); a
    // frequency field of 0 or empty pushes nothing.
    void addToStack();
    // The operator chose the item at this index of the pop-up.
    void stackItemSelected(int index);
    // The editor once the first "Edit" made it; null before.
    StackSortControl *stackEditor() const { return m_editor.get(); }

signals:
    // The items changed; the pop-up on screen shows them again.
    void itemsChanged();

private:
    static Item entryItem(const QString &text, const QString &megahertz);
    void openStackEditor();
    void tuneToEntry(const StackObject &entry);
    static double splitKilohertz(const QString &text);

    CallStackHost &m_host;
    Setting<QStringList> &m_storedEntries;
    QList<Item> m_items;
    std::unique_ptr<StackSortControl> m_editor;
};
