/*
 * Answers what record completion asks about entities, bands and the own station, from data held in
 * memory. The lookups by call, name and number read m_table whatever setTableLoaded says; that
 * switch changes just what publishedDxccTable hands out. Completion goes through the two fillIn
 * methods, which write into the gaps of a contact, keep values it already has and return whether
 * they changed something. Tests set up the station through the setters before a contact is filled.
 */
#pragma once

#include "log/exchange/RecordCompletionHost.h"
#include "records/QSOObject.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <limits>

// The application's side of the ADIF records for tests: a small real entity
// table, a band plan of a few bands and station settings that tests set.
class FakeAdifHost : public RecordCompletionHost
{
public:
    // An empty text or zero power counts as not set: fillInMyStationDetails then leaves the
    // contact's field as it is.
    struct StationSettings
    {
        QString call;
        QString rig;
        QString grid;
        QString county;
        QString state;
        double power = 0;
    };

    // K, W and N share the number 291, so three prefixes lead to one entity, and the station
    // starts out there.
    FakeAdifHost()
        : m_table(DxccPrefixTables::fromListData(QByteArrayLiteral(
            "K\tUnited States\tNA\t8\t5\t291\n"
            "W\tUnited States\tNA\t8\t5\t291\n"
            "N\tUnited States\tNA\t8\t5\t291\n"
            "VE\tCanada\tNA\t4\t5\t1\n"
            "DL\tFed. Rep. of Germany\tEU\t28\t14\t230\n"
            "G\tEngland\tEU\t27\t14\t223\n"
            "JA\tJapan\tAS\t45\t25\t339\n"
            "VK\tAustralia\tOC\t59\t30\t150\n"
            "KH6\tHawaii\tOC\t61\t31\t110\n")))
    {
        setStationEntity(291);
    }

    void setStationEntity(qint32 number)
    {
        // Zero takes the station's entity away, so station_dxcc returns null.
        m_station = number == 0 ? nullptr : m_table->dxccDictionary().value(number);
    }
    void setTableLoaded(bool loaded) { m_tableLoaded = loaded; }
    void setStationSettings(const StationSettings &settings) { m_settings = settings; }

    DxccPtr station_dxcc() const override { return m_station; }
    DxccPrefixTablesPtr publishedDxccTable() const override
    {
        return m_tableLoaded ? m_table : std::make_shared<DxccPrefixTables>();
    }

    QString frequencyToBand(double megahertz) const override
    {
        for (const Band &band : bands) {
            if (megahertz >= band.lower && megahertz <= band.upper)
                return QString::fromLatin1(band.name);
        }
        return QStringLiteral("???");
    }

    DxccPtr getDXCCFromCombinedCall(const QString &call) override
    {
        return m_table->longestPrefixMatch(call).record;
    }
    qsizetype getDXCCByName(const QString &name) override
    {
        const DxccPtr record = m_table->dxccNameDictionary().value(name.toUpper());
        // An unknown name gives the largest qsizetype, which no entity number in the table
        // reaches.
        return record ? record->dxcc_numeric : std::numeric_limits<qsizetype>::max();
    }
    QString getDXCCName(qint32 number) override
    {
        const DxccPtr record = m_table->dxccDictionary().value(number);
        return record ? record->dxccEntity : unknownDxccName;
    }

    // Frequencies are settled before bands, because an empty band is read from its frequency. With
    // only band_tx 20M set, rx becomes (14.0 + 14.35) / 2 = 14.175, tx copies it and band_rx
    // becomes 20M. With neither a frequency nor a known band_tx nothing changes and the result is
    // false.
    bool fillInQSOBandAndFrequency(QSOObject *qso) override
    {
        bool changed = false;
        const auto setNumber = [&](double value, void (QSOObject::*setter)(double)) {
            if (value != 0.0) {
                (qso->*setter)(value);
                changed = true;
            }
        };
        if (qso->rx_frequency() == 0.0)
            setNumber(qso->tx_frequency() != 0.0 ? qso->tx_frequency() : centreOf(qso->band_tx()),
                      &QSOObject::setRx_frequency);
        if (qso->tx_frequency() == 0.0)
            setNumber(qso->rx_frequency(), &QSOObject::setTx_frequency);
        if (qso->band_rx().isEmpty() && qso->rx_frequency() != 0.0) {
            qso->setBand_rx(frequencyToBand(qso->rx_frequency()));
            changed = true;
        }
        if (qso->band_tx().isEmpty() && qso->tx_frequency() != 0.0) {
            qso->setBand_tx(frequencyToBand(qso->tx_frequency()));
            changed = true;
        }
        return changed;
    }

    bool fillInMyStationDetails(QSOObject *qso) override
    {
        bool changed = false;
        const auto fill = [&](QSOObject::TextField field, const QString &value) {
            if (qso->text(field).isEmpty() && !value.isEmpty()) {
                qso->setText(field, value);
                changed = true;
            }
        };
        fill(QSOObject::TextField::my_call, m_settings.call);
        fill(QSOObject::TextField::my_rig, m_settings.rig);
        fill(QSOObject::TextField::my_grid, m_settings.grid);
        fill(QSOObject::TextField::ext_val_1, m_settings.county);
        fill(QSOObject::TextField::ext_val_2, m_settings.state);
        if (qso->power() == 0.0 && m_settings.power != 0.0) {
            qso->setPower(m_settings.power);
            changed = true;
        }
        return changed;
    }

private:
    struct Band
    {
        const char *name;
        double lower;
        double upper;
    };
    static constexpr Band bands[] = {
        {"40M", 7.0, 7.3}, {"20M", 14.0, 14.35}, {"10M", 28.0, 29.7}, {"2M", 144.0, 148.0}, {"70CM", 420.0, 450.0},
    };

    // Zero for an unknown band name is what setNumber takes as no value, so no frequency gets
    // written.
    double centreOf(const QString &bandName) const
    {
        for (const Band &band : bands) {
            if (bandName.compare(QLatin1String(band.name), Qt::CaseInsensitive) == 0)
                return (band.lower + band.upper) / 2;
        }
        return 0.0;
    }

    DxccPrefixTablesPtr m_table;
    DxccPtr m_station;
    bool m_tableLoaded = true;
    StationSettings m_settings;
};
