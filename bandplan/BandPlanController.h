#pragma once

#include "core/BandPlanLookup.h"
#include "core/Setting.h"
#include "bandplan/BandPlanFile.h"
#include "bandplan/BandPlanSnapshot.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <memory>

class BandPlanHost;

// The operator's band plan: which plan is chosen (a plan of the band-plan
// folder, or "Custom", the operator's own file), its segments as the entry
// panel's table shows and edits them, the edited plan saved as the custom
// plan, and every query of band, mode and limits.
//
// Choosing, loading, editing and saving run on the main thread. The queries
// run on any thread: each read plan (and each edit) is built aside and
// published whole, so a query sees either the old plan or the new one.
class BandPlanController : public QObject, public BandPlanLookup
{
    Q_OBJECT

public:
    static QString customTitle() { return QStringLiteral("Custom"); }

    // popupName is the stored title of the plan pop-up, customPath the stored
    // path of the custom plan file.
    BandPlanController(BandPlanHost &host, Setting<QString> &popupName, Setting<QString> &customPath,
                       QObject *parent = nullptr);
    ~BandPlanController() override;

    // ---- Choice of plan (main thread) ----
    // The pop-up's titles: the plans found, sorted, then "Custom".
    const QStringList &popupTitles() const { return m_popupTitles; }
    const QString &selectedTitle() const { return m_selectedTitle; }
    // The name of the plan in use ("Custom" for the custom plan).
    const QString &bandPlan() const { return m_bandPlan; }
    const QString &custom_band_plan_path() const { return m_customPath; }
    // What the plan text field shows: the plan's name, the custom path, or
    // "Invalid Band Plan".
    const QString &planText() const { return m_planText; }
    bool saveEnabled() const { return m_saveEnabled; }

    void loadBandPlanPopup();
    void loadBandPlan(const QString &name);
    void saveBandPlanPrefs();
    // Writes the segments to the custom plan file; false (nothing written,
    // the plan unchanged) when it cannot.
    bool saveCustomBandPlan();

    // The operator chose a title in the pop-up other than "Custom".
    void bandPlanChanged(const QString &title);
    // The operator chose "Custom" and then a file, or cancelled the panel.
    void customBandPlanChosen(const QString &path);
    void customBandPlanCancelled();

    // ---- The table (main thread) ----
    const QList<BandPlan> &bandPlanArray() const { return m_bandPlanArray; }
    BandPlanHost &host() const { return m_host; }
    // The table's order: a column of BandPlanTableModel, stable for equal keys.
    void sortBy(int column, Qt::SortOrder order);
    void sortBandPlanTableByLowerLimit() { sortBy(0, Qt::AscendingOrder); }
    bool canAddSubBand(int row) const;
    bool canDeleteSubBand(int row) const;
    void saveBandPlanButtonPressed();
    void addSubBandButtonPressed(int row);
    void deleteSubBandButtonPressed(int row);
    // An edit of the table: the column's member of the row takes the text
    // (the edges the number it holds). A lower edge above the upper one, a
    // text without a number for an edge or a missing row beeps and changes
    // nothing. A "HAM BAND" row's edges become the band's edges and pull its
    // sub-bands inside; a sub-band is kept inside its band. False when refused.
    bool setValue(int row, const QString &columnIdentifier, const QString &text);
    // Moves every sub-band of the band inside its edges.
    void checkHamBandSubBands(const BandPlan &hamBand);
    // Moves the sub-band inside the edges of its band's (last) "HAM BAND"
    // row; a band without one keeps the sub-band's edges.
    static void checkSubBand(BandPlan &subBand, const QList<BandPlan> &plan);

    // ---- Queries (any thread; MHz; band names compared exactly) ----
    QString frequencyToBand(double megahertz) const override;
    int frequencyToBandNumeric(double megahertz) const override;
    QString frequencyToMode(double megahertz) const override;
    bool frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override;
    double getBandLowerLimit(const QString &band) const override;
    double getBandUpperLimit(const QString &band) const override;
    bool getBandLimits(const QString &band, double *lower, double *upper) const override;
    double getBandCWLowerBoundary(const QString &band) const;
    double getBandCWUpperBoundary(const QString &band) const;
    double getBandRTTYLowerBoundary(const QString &band) const;
    double getBandRTTYUpperBoundary(const QString &band) const;
    double getBandFMLowerBoundary(const QString &band) const;
    double getBandFMUpperBoundary(const QString &band) const;
    // The plan as published now.
    std::shared_ptr<const BandPlanSnapshot> snapshot() const;

signals:
    void popupChanged();
    void planTextChanged(const QString &text);
    // The segments changed: the table shows them again.
    void tableReset();
    void saveEnabledChanged(bool enabled);

private:
    QString readPlanFile(const QString &name, QByteArray *text);
    BandPlanFile::Contents shippedPlanInstead(const QString &name, const BandPlanFile::Contents &refused);
    void publish(std::shared_ptr<const BandPlanSnapshot> plan);
    void republishSegments();
    void setPlanText(const QString &text);
    void setSaveEnabled(bool enabled);
    void selectTitle(const QString &title);
    void warnOffMainThread(const char *method) const;

    BandPlanHost &m_host;
    Setting<QString> &m_popupName;
    Setting<QString> &m_customPathSetting;
    // Where each listed plan was found (a sub-folder's plans too).
    QHash<QString, QString> m_foundPaths;
    QStringList m_popupTitles{QStringLiteral("USA"), customTitle()};
    QString m_selectedTitle = QStringLiteral("USA");
    QString m_bandPlan;
    QString m_customPath;
    QString m_planText;
    bool m_saveEnabled = false;
    QList<BandPlan> m_bandPlanArray;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    mutable QMutex m_publishedLock;
    std::shared_ptr<const BandPlanSnapshot> m_published;
};
