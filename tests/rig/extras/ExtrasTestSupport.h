/*
 * Gives each test of the tuning lists its own folder, cleared preferences, file helpers and
 * recorders for tunes and beeps. The constructor clears the stored settings, so a test sets its
 * preferences after building the fixture and before starting the list that reads them.
 */
#pragma once

#include "platform/Preferences.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QString>

// A fresh log folder and preference store, and the tunes asked for.
struct ExtrasFixture
{
    ExtrasFixture(const QString &name) : folder(TestEnvironment::makeTempDir(name))
    {
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application))
            .clear();
    }

    QString path(const QString &file) const { return folder + QLatin1Char('/') + file; }

    void write(const QString &file, const QByteArray &bytes) const
    {
        // Opening a file for writing creates no folders, and names such as data/memories.dat need
        // one.
        QDir().mkpath(QFileInfo(path(file)).path());
        QFile out(path(file));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }

    QByteArray read(const QString &file) const
    {
        QFile in(path(file));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }

    // The callback holds this fixture's address, so the fixture must outlive the list that is
    // given it.
    auto tuneRecorder()
    {
        return [this](double megahertz, const QString &mode) { tunes.append({megahertz, mode}); };
    }

    QString folder;
    QList<QPair<double, QString>> tunes;
    int beeps = 0;
};
