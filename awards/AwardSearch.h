#pragma once

#include <QString>

class QSOObject;

// The two search fields of an award table: each has a text and a category
// (the tag of the item chosen in its search menu). A contact that fails
// either field's test is not counted.
struct AwardSearch
{
    enum Category : unsigned {
        BandOrMode = 1,
        QslReceived = 2,
        DxccId = 3,
        MyCall = 4,
        MyGrid = 5,
    };

    QString bandText;
    QString modeText;
    unsigned searchBandCategory = BandOrMode;
    unsigned searchModeCategory = BandOrMode;
    bool fuzzyModes = false;
    // DXCC also lets a satellite contact match by its receive band.
    bool satelliteMatchesByBand = false;

    bool isEmpty() const { return bandText.isEmpty() && modeText.isEmpty(); }
    bool matches(const QSOObject &qso) const;
    bool bandMatch(const QString &text, const QSOObject &qso) const;
    bool modeMatch(const QString &text, const QSOObject &qso) const;

private:
    bool categoryMatch(unsigned category, const QString &text, const QSOObject &qso) const;
};
