/*
 * Fills gaps in a contact without overwriting what it already holds. One method copies the
 * station's values into empty own-station fields; the other derives missing frequencies first and
 * then missing bands, so that the bands can follow from frequencies just set. Both change the
 * contact in place, return false for a null one, and leave storing it to the caller.
 */
#include "log/store/QSOFillIn.h"

#include "records/QSOObject.h"

namespace {

// Copies the station value into an empty field; true when it did.
bool fillEmpty(QSOObject &qso, QString (QSOObject::*get)() const, void (QSOObject::*set)(QString),
               const QString &value)
{
    // An empty station value is no change, so a field that stays empty does not make the contact
    // count as changed.
    if (!(qso.*get)().isEmpty() || value.isEmpty())
        return false;
    (qso.*set)(value);
    return true;
}

} // namespace

bool QSOFillIn::fillInMyStationDetails(QSOObject *qso, const Station &station)
{
    if (!qso)
        return false;
    bool changed = false;
    if (qso->my_call().isEmpty()) {
        changed = true;
        if (!station.callSign.isEmpty())
            qso->setMy_call(station.callSign);
    }
    // The |= form calls fillEmpty every time; a short-circuiting || would stop filling after the
    // first change.
    changed |= fillEmpty(*qso, &QSOObject::my_rig, &QSOObject::setMy_rig, station.radioName);
    changed |= fillEmpty(*qso, &QSOObject::my_grid, &QSOObject::setMy_grid, station.gridSquare);
    // The station's county and state go to ext_val_1 and ext_val_2; the contact's county and state
    // fields are not touched.
    changed |= fillEmpty(*qso, &QSOObject::ext_val_1, &QSOObject::setExt_val_1, station.county);
    changed |= fillEmpty(*qso, &QSOObject::ext_val_2, &QSOObject::setExt_val_2, station.state);
    changed |= fillEmpty(*qso, &QSOObject::my_sota, &QSOObject::setMy_sota, station.sota);
    changed |= fillEmpty(*qso, &QSOObject::my_pota, &QSOObject::setMy_pota, station.pota);
    changed |= fillEmpty(*qso, &QSOObject::my_wwff, &QSOObject::setMy_wwff, station.wwff);
    if (qso->power() == 0.0) {
        qso->setPower(station.power);
        changed = true;
    }
    return changed;
}

bool QSOFillIn::fillInQSOBandAndFrequency(QSOObject *qso, const BandToFrequency &bandToFrequency,
                                          const FrequencyToBand &frequencyToBand)
{
    if (!qso)
        return false;
    bool changed = false;
    // The first source that gives a frequency (non-zero) wins.
    const auto frequencyFrom = [&](std::initializer_list<std::function<double()>> sources) {
        // Sources are functions, so a later one is not asked once an earlier one has answered.
        for (const auto &source : sources) {
            const double megahertz = source();
            if (megahertz != 0.0)
                return megahertz;
        }
        return 0.0;
    };
    // Empty bands and zero frequencies are answered here, so the caller's conversions are never
    // asked about a missing value.
    const auto bandCentre = [&](const QString &band) { return band.isEmpty() ? 0.0 : bandToFrequency(band); };
    const auto bandOf = [&](double megahertz) { return megahertz == 0.0 ? QString() : frequencyToBand(megahertz); };

    if (qso->rx_frequency() == 0.0) {
        const double megahertz = frequencyFrom({[&] { return bandCentre(qso->band_rx()); },
                                                [&] { return qso->tx_frequency(); },
                                                [&] { return bandCentre(qso->band_tx()); }});
        if (megahertz != 0.0) {
            qso->setRx_frequency(megahertz);
            changed = true;
        }
    }
    // Runs after the receive side and may use its new value. With just band_rx "20m" and a
    // conversion giving 14.175, rx_frequency becomes 14.175, tx_frequency copies it, and band_tx
    // then comes from 14.175.
    if (qso->tx_frequency() == 0.0) {
        const double megahertz = frequencyFrom({[&] { return bandCentre(qso->band_tx()); },
                                                [&] { return qso->rx_frequency(); },
                                                [&] { return bandCentre(qso->band_rx()); }});
        if (megahertz != 0.0) {
            qso->setTx_frequency(megahertz);
            changed = true;
        }
    }
    const auto firstBand = [](std::initializer_list<QString> candidates) {
        for (const QString &band : candidates) {
            if (!band.isEmpty())
                return band;
        }
        return QString();
    };
    // The side's own frequency decides before the other side's band, which keeps a contact with
    // different receive and transmit bands apart.
    if (qso->band_rx().isEmpty()) {
        const QString band = firstBand({bandOf(qso->rx_frequency()), qso->band_tx(), bandOf(qso->tx_frequency())});
        if (!band.isEmpty()) {
            qso->setBand_rx(band);
            changed = true;
        }
    }
    if (qso->band_tx().isEmpty()) {
        const QString band = firstBand({bandOf(qso->tx_frequency()), qso->band_rx(), bandOf(qso->rx_frequency())});
        if (!band.isEmpty()) {
            qso->setBand_tx(band);
            changed = true;
        }
    }
    return changed;
}
