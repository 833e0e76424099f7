#pragma once

#include "reference/PublishedValue.h"
#include "reference/skcc.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>

class QBDXCCController;

// The four membership lists of the reference service: LoTW users active
// within the last year, eQSL Authenticity Guaranteed members, SKCC members
// and CWops members. Each loads on its own queue of the service; every list
// is built aside and swapped in whole (SKCC and CWops under their locks), so
// a lookup sees the old or the new list, never one half refilled. A file that
// cannot be read or gives no member leaves the previous list in place.
class MembershipLists
{
public:
    using CallSet = QSet<QString>;
    struct SkccDictionaries
    {
        QHash<QString, SkccPtr> byCall;
        QHash<QString, SkccPtr> byOtherCall;
    };
    using CwopsDictionary = QHash<QString, quint64>;

    // getCWop's answer for a call that is not a member (or a busy list).
    static constexpr quint64 notFound = quint64(std::numeric_limits<qint64>::max());
    static constexpr qsizetype lotwCapacity = 60360;
    static constexpr qsizetype eqslCapacity = 12000;

    explicit MembershipLists(QBDXCCController &service);
    MembershipLists(const MembershipLists &) = delete;
    MembershipLists &operator=(const MembershipLists &) = delete;

    // The LoTW load keeps the calls that uploaded within the year before now.
    void loadLotw();
    void loadeQSL_AG();
    void loadSkccs();
    void loadCWops();

    bool doesLotw(const QString &call) const;
    bool isEqslAg(const QString &call) const;
    SkccPtr getSkcc(const QString &call);
    quint64 getCWop(const QString &call);

    std::shared_ptr<const CallSet> lotwSet() const { return m_lotw.load(); }
    std::shared_ptr<const CallSet> eqslAGSet() const { return m_eqslAG.load(); }
    // Under skcc_lock or cwops_lock; none when the lock times out.
    std::shared_ptr<const SkccDictionaries> skccDictionaries();
    std::shared_ptr<const CwopsDictionary> cwopsDictionary();

    // "yyyy-MM-dd HH:mm:ss" in UTC, strictly; none for anything else.
    static std::optional<QDateTime> parseUploadTime(QStringView date, QStringView time);

private:
    void loadLotwJob(const QDateTime &requested);
    void loadeQSL_AGJob();
    void loadSkccsJob();
    void loadCWopsJob();

    // The text of a member file; none, with *error set, when it cannot be
    // read, is empty or (as UTF-8) is not valid text.
    static std::optional<QString> readMemberText(const QString &path, bool asciiText, QString *error);
    // The SKCC lists of one copy of the file; none when it holds no member.
    static std::optional<std::shared_ptr<SkccDictionaries>> readSkccs(const QString &path);

    static bool setHoldsCall(const CallSet &set, const QString &call);

    QBDXCCController &m_service;
    PublishedValue<CallSet> m_lotw;
    PublishedValue<CallSet> m_eqslAG;
    // Guarded by the service's skcc_lock and cwops_lock.
    std::shared_ptr<const SkccDictionaries> m_skcc;
    std::shared_ptr<const CwopsDictionary> m_cwops;
};
