#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

// The observable values of a display object, each one atomic whole value:
// the radio queue (a new object's first status), the main queue (later
// status) and a caller's thread (commands) all write them, and readers on any
// thread never see a half-replaced text or list and never wait.
template <typename Property, std::size_t Count>
class DisplayValues
{
public:
    QVariant value(Property property) const
    {
        const std::shared_ptr<const QVariant> held = m_values[std::size_t(property)].load();
        return held ? *held : QVariant();
    }
    void store(Property property, const QVariant &newValue)
    {
        m_values[std::size_t(property)].store(std::make_shared<const QVariant>(newValue));
    }

private:
    std::array<std::atomic<std::shared_ptr<const QVariant>>, Count> m_values;
};

// One text written and read on different threads.
class AtomicText
{
public:
    QString load() const
    {
        const std::shared_ptr<const QString> held = m_text.load();
        return held ? *held : QString();
    }
    void store(const QString &text) { m_text.store(std::make_shared<const QString>(text)); }

private:
    std::atomic<std::shared_ptr<const QString>> m_text;
};

namespace DisplayText {

// A text value travels inside one command line between blanks: a blank would
// add a pair the radio reads as another key, a CR, LF or NUL would end the
// command there and start another.
bool fitsInCommand(const QString &text);

// The key=value pairs of a display status text, as the radio writes them
// behind the stream identifier: one leading blank skipped, pairs separated
// by blanks and line feeds, a value running to the next blank. A word
// without "=" carries no value and is passed over.
template <typename Visit>
void forEachPair(QStringView status, Visit visit)
{
    const auto separates = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r'; };
    qsizetype at = 0;
    while (at < status.size()) {
        while (at < status.size() && separates(status[at]))
            ++at;
        qsizetype keyEnd = at;
        while (keyEnd < status.size() && status[keyEnd] != u'=' && !separates(status[keyEnd]))
            ++keyEnd;
        if (keyEnd >= status.size() || status[keyEnd] != u'=') {
            at = keyEnd;
            continue;
        }
        qsizetype valueEnd = keyEnd + 1;
        while (valueEnd < status.size() && !separates(status[valueEnd]))
            ++valueEnd;
        visit(status.sliced(at, keyEnd - at), status.sliced(keyEnd + 1, valueEnd - keyEnd - 1));
        at = valueEnd;
    }
}

// The radio's identifiers travel without "0x" before its API of version 3;
// the client keys them with it.
QString streamIdFromStatus(QStringView value, bool supportsV3Api);

// A 32-bit integer from status text: the leading decimal, truncated.
int int32FromText(QStringView text);

} // namespace DisplayText
