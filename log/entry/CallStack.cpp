/*
 * Turns the entry panel's station into a line of text, keeps such lines in a pop-up list and tunes
 * back to a chosen one. m_items holds a fixed first title, the entries and a fixed last title, in
 * that order. An entry is kept only as its title, which StackObject::fromText() takes apart again
 * when it is chosen. The stored setting is written after a push but not read here; saved entries
 * come in through loadPopupFromStackObjectArray().
 */
#include "log/entry/CallStack.h"

#include "log/entry/CallStackHost.h"
#include "core/Setting.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/StackSortControl.h"

#include <QLocale>
#include <QPointer>
#include <cmath>

CallStack::CallStack(CallStackHost &host, Setting<QStringList> &storedEntries, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_storedEntries(storedEntries)
{
    loadPopupFromStackObjectArray(nullptr);
}

// Defined here because the header only declares StackSortControl, and m_editor needs the full type
// to delete it.
CallStack::~CallStack() = default;

bool CallStack::isReservedTitle(const QString &title)
{
    return title == stackingTitle() || title == editTitle() || title == QLatin1String("Clear");
}

CallStack::Item CallStack::entryItem(const QString &text, const QString &megahertz)
{
    Item item{text};
    // "K1ABC 14.025 0.0" with "14.025" gives start 6 and length 6. An empty text would be found at
    // 0, so it is ruled out first.
    const qsizetype at = megahertz.isEmpty() ? -1 : text.indexOf(megahertz);
    if (at >= 0) {
        item.boldStart = at;
        item.boldLength = megahertz.size();
    }
    return item;
}

QStringList CallStack::getStringsFromStackPopup() const
{
    QStringList titles;
    for (const Item &item : m_items)
        if (!isReservedTitle(item.title))
            titles.append(item.title);
    return titles;
}

QList<StackObject> CallStack::loadStackObjectArrayFromPopup() const
{
    QList<StackObject> entries;
    for (const QString &title : getStringsFromStackPopup())
        if (const std::optional<StackObject> entry = StackObject::fromText(title))
            entries.append(*entry);
    return entries;
}

void CallStack::loadPopupFromStackObjectArray(const QList<StackObject> *entries)
{
    m_items = {Item{stackingTitle()}};
    if (entries) {
        for (const StackObject &entry : *entries) {
            const QString text = entry.text();
            // An entry titled like a fixed item would act as that item when chosen.
            if (!text.isEmpty() && !isReservedTitle(text))
                m_items.append(entryItem(text, entry.mhz));
        }
    }
    m_items.append(Item{editTitle()});
    emit itemsChanged();
}

void CallStack::addToStack()
{
    // The call field's blanks at its ends would make an entry of more than
    // three parts, which could never be chosen again.
    const QString call = m_host.callFieldText().trimmed();
    const QString callPart = call.isEmpty() ? QStringLiteral("N0CALL ") : call + QLatin1Char(' ');
    const QString megahertz = m_host.megahertzFieldText();
    if (megahertz.isEmpty() || m_host.megahertzValue(megahertz) == 0.0)
        return;
    const QString entry = callPart + megahertz + QLatin1Char(' ') + m_host.currentSplitKhz();
    m_items.insert(1, entryItem(entry, megahertz));
    emit itemsChanged();
    if (m_host.soundsOn())
        m_host.playStackSound();
    if (m_editor && m_editor->windowVisible())
        m_editor->addStringToObjectStack(entry);
    m_storedEntries.set(getStringsFromStackPopup());
}

void CallStack::stackItemSelected(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const QString title = m_items.at(index).title;
    // Tested before isReservedTitle(), which is also true for this title and would end the method.
    if (title == editTitle()) {
        openStackEditor();
        return;
    }
    if (isReservedTitle(title))
        return;
    if (const std::optional<StackObject> entry = StackObject::fromText(title))
        tuneToEntry(*entry);
}

void CallStack::openStackEditor()
{
    // The editor is kept for later choices; a null answer is not, so the next choice asks the host
    // again.
    if (!m_editor)
        m_editor = m_host.makeStackEditor();
    if (!m_editor) {
        debugLog(QStringLiteral("stackItemSelected: no stack editor"));
        return;
    }
    const bool dark = m_host.darkWindows();
    m_editor->setWindowAppearance(dark);
    m_editor->setDeleteButtonImage(deleteButtonImageNameForAppearance(dark));
    m_editor->startEditing();
}

double CallStack::splitKilohertz(const QString &text)
{
    bool ok = false;
    // The C locale reads "1.5" alike whatever the system's language; unreadable or infinite values
    // count as 0.
    const double kilohertz = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(kilohertz) ? kilohertz : 0.0;
}

void CallStack::tuneToEntry(const StackObject &entry)
{
    const double megahertz = m_host.megahertzValue(entry.mhz);
    if (m_host.portIsOpen()) {
        m_host.queueTuneWithFrequency(megahertz);
        const double split = splitKilohertz(entry.split);
        // An entry with "0.0", chosen while the radio's split is 2, queues 0; an equal split
        // queues nothing.
        if (split != m_host.getSplitKhz())
            m_host.queueSplitkHz(split);
        // The block runs later, when the stack may be gone; the QPointer is then null.
        DispatchQueue::main()->async([stack = QPointer<CallStack>(this), megahertz] {
            if (stack)
                stack->m_host.showStatus(QString::asprintf("Stack tuned to %g MHz", megahertz));
        });
    }
    // These steps do not depend on the port: with the radio closed, the fields and the lookup
    // still follow the entry.
    m_host.setMegahertzField(megahertz);
    m_host.setModeField(m_host.frequencyToMode(megahertz));
    m_host.setBandField(m_host.frequencyToBand(megahertz));
    m_host.lookupThisCall(entry.call);
}
