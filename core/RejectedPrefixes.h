#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The process-wide set of call-sign parts that carry no DXCC meaning ("P",
// "QRP"-like marks, "LID" and friends). Spot intake, lookups and the DXCC
// service read it from many threads while the loader replaces it, so the set
// is published as an immutable snapshot: a reader holds either the old or the
// new set, never a half-built one, and a published set is never changed.
class RejectedPrefixes
{
public:
    using Set = QSet<QString>;
    using Snapshot = std::shared_ptr<const Set>;

    // Shows an alert with the given title (accessAlertTitle, with
    // accessAlertText as its informative text); the loader uses it when the
    // prefix file exists but cannot be read (the application supplies the window).
    using AlertPresenter = std::function<void(const QString &title)>;

    // The current set, or null when nothing was published yet.
    static Snapshot current();
    // Moves on each publication: an answer worked out from the set holds
    // while this stays the same.
    static quint64 generation();

    // Replaces the current set as a whole.
    static void publish(Set prefixes);

    // The current set; when it is absent or empty, first publishes the
    // built-in defaults (and logs that it did).
    static Snapshot currentOrDefaults();
    // Whether currentOrDefaults() holds the part. Each thread keeps the set it
    // last read until a new one is published, so the look-up made for every
    // spot takes no lock.
    static bool containsUpperCase(const QString &part);
    static bool containsUpperCase(QStringView part);

    // The eighteen built-in entries, in their usual order.
    static QStringList defaultPrefixes();

    // Reads "rejected_prefixes.dat" from the data folder and publishes what
    // it holds, even when that is nothing (the next query then falls back to
    // the defaults). Entries are kept as written, not upper-cased.
    static void loadRejectedPrefixes(const QString &dataFolder,
                                     const AlertPresenter &showAlert = AlertPresenter());

    static QString fileName();
    // The alert of a prefix file that exists but cannot be read: its
    // message and its informative text.
    static QString accessAlertTitle();
    static QString accessAlertText();
};
