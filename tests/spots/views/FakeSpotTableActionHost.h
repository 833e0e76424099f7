/*
 * Carries out the services behind the spot table's actions by writing them down, so no window
 * opens and no clipboard changes. Profile, web lookup and picture requests share one list of text
 * lines, which lets a test check their order as well as their arguments. Notes, clipboard texts,
 * replies and the two counters are kept apart.
 */
#pragma once

#include "records/DXSpotObject.h"
#include "spots/views/SpotTableActionHost.h"

#include <QStringList>
#include <vector>

// Records the delegate services the spot table's actions call.
class FakeSpotTableActionHost : public SpotTableActionHost
{
public:
    void beep() override { ++beeps; }
    void wsjtxReply(const std::shared_ptr<DXSpotObject> &spot) override { replies.push_back(spot); }
    void callProfile(const QString &call) override { calls.append("callProfile " + call); }
    void dxccProfile(int dxcc) override { calls.append(QStringLiteral("dxccProfile %1").arg(dxcc)); }
    void lookupWWW(const QString &call) override { calls.append("lookupWWW " + call); }
    QString primaryLookupServiceName() const override { return serviceName; }
    QImage fullImageForSpot(const DXSpotObject &) override { return picture; }
    bool openPictureWindow(const QImage &, const QString &title) override
    {
        calls.append("picture " + title);
        return true;
    }
    void openNoteForCallSign(const QString &baseCall, const QString &note) override
    {
        // Call and note are joined by a bar so that one comparison checks both, for example
        // K1ABC|good signal.
        notes.append(baseCall + "|" + note);
    }
    void countAlarms() override { ++alarmCounts; }
    // The exact text CW gives 3; anything else, lower-case cw included, gives 0.
    int modeStringToNum(const QString &mode) const override { return mode == "CW" ? 3 : 0; }
    void copyToClipboard(const QString &text) override { clipboard.append(text); }

    int beeps = 0;
    int alarmCounts = 0;
    QString serviceName;
    QImage picture;
    QStringList calls;
    QStringList notes;
    QStringList clipboard;
    std::vector<std::shared_ptr<DXSpotObject>> replies;
};
