#pragma once

#include <QString>
#include <QStringList>

// What construction and the settings ask of the parts of rig control built
// elsewhere: SDR discovery, the Icom filter
// widths, the serial links, the port router, the TCI servers and the keyer.
// NullRigServices answers until those parts arrive.
class RigServices
{
public:
    virtual ~RigServices() = default;

    // Starts listening for networked SDR radios.
    virtual void startFlexDiscovery(bool start) = 0;
    // Waits, bounded by the seconds, until discovery has found radios.
    virtual void waitOnFlexDiscovery(const QString &caller, double seconds) = 0;
    virtual void readIcomFilterWidths() = 0;
    // Refreshes the friendly links to the serial ports.
    virtual void updateSymLinks() = 0;
    // The port router's FIFOs exist, so the router port type can be chosen.
    virtual bool routerFifosExist() const = 0;
    // The devices the port router offers, for the port pop-up of its type.
    virtual QStringList routerPortNames() = 0;
    // The known TCI servers, for the port pop-up of the TCI type.
    virtual QStringList tciServerNames() = 0;
    // The keyer window closed: the keyer follows its button, now off.
    virtual void toggleKeyerOpenButton() = 0;
};
