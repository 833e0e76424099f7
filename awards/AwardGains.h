#pragma once

#include <QString>

#include <functional>

class Preferences;

// The words one award uses when its totals change: the preference keys of the
// saved totals, the change log line and the two notifications.
struct AwardWords
{
    QString workedKey;
    QString confirmedKey;
    QString summaryPlaceholder;
    QString changeLine;
    QString workedTitle;
    QString workedText;
    QString confirmedTitle;
    QString confirmedText;

    static AwardWords dxcc();
    static AwardWords state();
    static AwardWords cqZone();
    static AwardWords iota();
    static AwardWords vucc();
};

// The totals a pass ended with, and whether they may be compared with the
// saved ones at all.
struct AwardTotals
{
    int worked = 0;
    int confirmed = 0;
};

// Compares a complete pass's totals with the saved ones: logs a change,
// notifies a gain (never a loss), and saves the new totals.
class AwardGains
{
public:
    using Notify = std::function<void(const QString &title, const QString &text)>;

    AwardGains(AwardWords words, Notify notify);

    // The saved totals; 0 for an absent key.
    const AwardWords &words() const { return m_words; }
    AwardTotals savedTotals(const Preferences &prefs) const;
    void check(Preferences &prefs, const AwardTotals &now) const;

private:
    AwardWords m_words;
    Notify m_notify;
};
