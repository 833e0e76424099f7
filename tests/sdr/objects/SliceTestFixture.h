#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/objects/Slice.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"

#include <QStringList>
#include <gtest/gtest.h>

// Records a slice's change announcements in order, as "will:name" and
// "did:name", with the value the property held at each.
class SliceAnnouncements
{
public:
    explicit SliceAnnouncements(const std::shared_ptr<Slice> &slice)
    {
        QObject::connect(slice.get(), &Slice::propertyWillChange, &m_context, [this, raw = slice.get()](const QString &name) {
            record(QStringLiteral("will:") + name, raw, name);
        });
        QObject::connect(slice.get(), &Slice::propertyDidChange, &m_context, [this, raw = slice.get()](const QString &name) {
            record(QStringLiteral("did:") + name, raw, name);
        });
    }
    QStringList events;
    QStringList threadsOk; // "main" for each announcement made on the GUI thread
    QList<QVariant> valuesSeen;

private:
    void record(const QString &event, Slice *slice, const QString &name)
    {
        events.append(event);
        threadsOk.append(DispatchQueue::isMainThread() ? QStringLiteral("main") : QStringLiteral("other"));
        for (int index = 0; index < Slice::propertyCount; ++index) {
            if (Slice::propertyName(Slice::Property(index)) == name)
                valuesSeen.append(slice->value(Slice::Property(index)));
        }
    }
    QObject m_context;
};

// Slice 0 of a recording radio link.
class SliceTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<Slice> slice = Slice::create(link, 0);

    // The commands sent once the slice's queue has run dry.
    QStringList sentCommands()
    {
        EXPECT_TRUE(slice->sliceRunQueue()->drain());
        return link->commands();
    }
    // Parses a status line as the radio hands later lines, and lets the
    // main queue store it.
    void applyStatus(const QString &status)
    {
        slice->statusParser(status, false);
        EXPECT_TRUE(DispatchQueue::main()->drain());
    }
};
