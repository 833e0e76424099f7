#pragma once

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// Stands in for the desktop's xdg-open: a script of that name first on the
// PATH that appends each call's argument count and first argument ("1|<path>")
// to a record file. Restores the PATH when it goes.
class FakeNoteEditor
{
public:
    FakeNoteEditor()
        : m_folder(TestEnvironment::makeTempDir(QStringLiteral("fake-xdg-open")))
        , m_record(m_folder + QStringLiteral("/opened.txt"))
        , m_oldPath(qgetenv("PATH"))
    {
        QFile script(m_folder + QStringLiteral("/xdg-open"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + m_record.toUtf8() + "\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_folder.toUtf8() + ':' + m_oldPath);
    }
    ~FakeNoteEditor() { qputenv("PATH", m_oldPath); }
    FakeNoteEditor(const FakeNoteEditor &) = delete;
    FakeNoteEditor &operator=(const FakeNoteEditor &) = delete;

    // The calls recorded so far, one "<count>|<first argument>" each.
    QStringList opened() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits until count calls are recorded; the recorded calls then.
    QStringList waitForOpened(int count) const
    {
        TestWait::until([this, count] { return opened().size() >= count; });
        return opened();
    }

private:
    QString m_folder;
    QString m_record;
    QByteArray m_oldPath;
};
