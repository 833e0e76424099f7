#pragma once

#include "reference/Park.h"
#include "reference/Summit.h"

#include <QString>
#include <optional>

// What the cluster line parser asks of the delegate: the operator's band plan,
// the radio's mode numbers, and for award references the reference lists and
// the folders of "sig_prefixes.dat". The application implements it
// (AppClusterParserHost); tests hand a fake. Asked from whichever thread
// parses, so every answer must be safe on any thread. The reference answers
// default to knowing nothing.
class ClusterParserHost
{
public:
    virtual ~ClusterParserHost() = default;

    // The band and mode of the band-plan segment holding the frequency (MHz);
    // "???" for both when no segment holds it.
    virtual void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const = 0;
    // The band's edges in MHz; both 0.0 when the plan has none for it.
    virtual void getBandLimits(const QString &band, double *lower, double *upper) const = 0;
    // The radio's native number of a mode name.
    virtual int modeStringToNum(const QString &mode) const = 0;

    // The island group's name when the IOTA list knows the reference
    // ("EU-005"); nothing while the list is empty or does not know it.
    virtual std::optional<QString> getIota(const QString &) const { return std::nullopt; }
    virtual SummitPtr getSummit(const QString &) const { return nullptr; }
    virtual ParkPtr getPark(const QString &) const { return nullptr; }
    // The entry panel's "include_sig_names": a summit's or park's name joins
    // the spot's comment.
    virtual bool includeSigNames() const { return false; }

    // The data folder (downloaded files) and the shipped data_files folder;
    // empty when there is none.
    virtual QString dataPath() const { return QString(); }
    virtual QString shippedDataFilesPath() const { return QString(); }
    virtual void showNotificationWithTitle(const QString &, const QString &) const {}
};
