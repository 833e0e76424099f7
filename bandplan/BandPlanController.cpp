/*
 * Loads band plan files, keeps an editable, sorted list of their segments and answers frequency
 * and band-limit queries from it. Edits and sorting work on m_bandPlanArray; queries never touch
 * that list but read an immutable BandPlanSnapshot, replaced as a whole under a mutex. Any change
 * to the list must therefore be published before lookups can see it, and the code does so before
 * emitting tableReset. loadBandPlanPopup finds the available plans and picks a title, but reading
 * the plan takes a separate loadBandPlan call. Edits stay in memory until the save button writes
 * them as the custom plan.
 */
#include "bandplan/BandPlanController.h"

#include <algorithm>
#include <cmath>

#include "core/UserAlert.h"
#include "bandplan/BandPlanFile.h"
#include "bandplan/BandPlanHost.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

// Fewer segments than this is no usable plan.
constexpr int minimumSegments = 12;
// Far more than any plan: a larger file is junk and read no further.
constexpr qint64 maxPlanFileBytes = 4 * 1024 * 1024;
// Given as band or mode name when no segment covers the frequency.
const QString unknown = QStringLiteral("???");

// The comparison of one table column, for the stable sort.
bool lessByColumn(const BandPlan &a, const BandPlan &b, int column)
{
    // Text columns ignore case. Column 0 and every number outside 1 to 5 compare by lower limit,
    // so an unset sort column still gives a defined order.
    switch (column) {
    case 1: return a.upperLimit < b.upperLimit;
    case 2: return a.band < b.band;
    case 3: return a.modeStr.compare(b.modeStr, Qt::CaseInsensitive) < 0;
    case 4: return a.bandStr.compare(b.bandStr, Qt::CaseInsensitive) < 0;
    case 5: return a.comment.compare(b.comment, Qt::CaseInsensitive) < 0;
    default: return a.lowerLimit < b.lowerLimit;
    }
}

} // namespace

// Publishes an empty snapshot at once, so snapshot() has an object to return even before the first
// loadBandPlan. The custom path is copied from its setting here and written back only by
// saveBandPlanPrefs.
BandPlanController::BandPlanController(BandPlanHost &host, Setting<QString> &popupName,
                                       Setting<QString> &customPath, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_popupName(popupName)
    , m_customPathSetting(customPath)
    , m_customPath(customPath.value())
    , m_published(std::make_shared<const BandPlanSnapshot>())
{
}

BandPlanController::~BandPlanController() = default;

// Only logs; the calling method carries on regardless of the thread.
void BandPlanController::warnOffMainThread(const char *method) const
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("LookupController:%1 called off the main thread").arg(QLatin1String(method)));
}

// Rebuilds the titles and the name-to-path map that readPlanFile uses for plans in sub-folders. If
// no plan file turns up, the earlier titles stay but the map is empty. The stored title wins if it
// is listed, then the current selection, then the first title.
void BandPlanController::loadBandPlanPopup()
{
    warnOffMainThread("loadBandPlanPopup");
    QStringList found;
    m_foundPaths.clear();
    QDirIterator it(m_host.bandPlansPath(), {QStringLiteral("*.dat")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // The title is the file name without its last suffix, so equal names in different
        // sub-folders would clash. The first one met is kept and later ones are skipped.
        if (!file.isHidden() && !m_foundPaths.contains(file.completeBaseName())) {
            found.append(file.completeBaseName());
            m_foundPaths.insert(file.completeBaseName(), file.filePath());
        }
    }
    if (!found.isEmpty()) {
        found.removeDuplicates();
        std::sort(found.begin(), found.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // Added after the sort so that the custom entry stays last whatever its text.
        found.append(customTitle());
        m_popupTitles = found;
    }
    const QString stored = m_popupName.isStored() ? m_popupName.value() : QStringLiteral("USA");
    if (m_popupTitles.contains(stored))
        m_selectedTitle = stored;
    else if (!m_popupTitles.contains(m_selectedTitle))
        m_selectedTitle = m_popupTitles.value(0);
    m_bandPlan = m_selectedTitle;
    emit popupChanged();
}

// Tries the band plan folder (or the custom path), then the place where the pop-up scan found the
// name, then the shipped folder. Returns the path actually read; an empty result comes with
// cleared text. The second step depends on loadBandPlanPopup having filled m_foundPaths.
QString BandPlanController::readPlanFile(const QString &name, QByteArray *text)
{
    const bool custom = name == customTitle();
    const QString path = custom ? m_customPath : m_host.bandPlansPath() + QStringLiteral("/%1.dat").arg(name);
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        *text = file.readAll();
        return path;
    }
    // A plan the pop-up found in a sub-folder is read where it was found.
    QFile listed(custom ? QString() : m_foundPaths.value(name));
    if (!listed.fileName().isEmpty() && listed.open(QIODevice::ReadOnly)) {
        *text = listed.readAll();
        return listed.fileName();
    }
    debugLog(QStringLiteral("LookupController:Failed to load Band Plan at:[%1]").arg(path));
    QFile shipped(m_host.shippedDataFilesPath() + QStringLiteral("/%1.dat").arg(name));
    if (shipped.open(QIODevice::ReadOnly)) {
        *text = shipped.readAll();
        return shipped.fileName();
    }
    text->clear();
    return {};
}

// A plan file that is empty, cut or junk gives way to the program's own copy
// of the same plan, when that one reads well; the operator is told.
BandPlanFile::Contents BandPlanController::shippedPlanInstead(const QString &name, const BandPlanFile::Contents &refused)
{
    if (m_host.shippedDataFilesPath().isEmpty())
        return refused;
    QFile shipped(m_host.shippedDataFilesPath() + QStringLiteral("/%1.dat").arg(name));
    if (!shipped.open(QIODevice::ReadOnly))
        return refused;
    BandPlanFile::Contents contents = BandPlanFile::read(shipped.read(maxPlanFileBytes));
    // The shipped copy must reach the minimum and also hold more segments than the refused plan.
    // With 5 segments read and 40 shipped the copy is used; with 11 shipped the refused contents
    // are returned unchanged.
    if (contents.segments.size() < minimumSegments || contents.segments.size() <= refused.segments.size())
        return refused;
    const QString fileName = QStringLiteral("%1.dat").arg(name);
    const QString reason = QStringLiteral("%1 usable segments, %2 refused").arg(refused.segments.size()).arg(refused.refused.size());
    debugLog(QStringLiteral("LookupController:loadBandPlan:%1 of the band-plan folder refused (%2), the shipped copy is used")
                 .arg(fileName, reason));
    // Reached only when the copy really replaces the plan, so the host is not told of a
    // replacement that did not happen.
    m_host.shippedPlanInUse(fileName, reason);
    return contents;
}

// Reads, sorts and publishes the plan, then judges it by its number of segments. An empty name
// skips reading and goes on with empty text, so it runs through the same checks as an unreadable
// file. The previous list is replaced in every case, including unsaved edits.
void BandPlanController::loadBandPlan(const QString &name)
{
    warnOffMainThread("loadBandPlan");
    if (name.isEmpty())
        debugLog(QStringLiteral("LookupController:loadBandPlan:region is null"));
    else
        debugLog(QStringLiteral("LookupController:loadBandPlan:region:%1").arg(name));

    QByteArray text;
    // Which file was read says which copy the program found (own or installed).
    if (!name.isEmpty()) {
        const QString read = readPlanFile(name, &text);
        if (!read.isEmpty())
            debugLog(QStringLiteral("LookupController:loadBandPlan:read [%1]").arg(read));
    }
    setPlanText(name == customTitle() ? m_customPath : name);

    BandPlanFile::Contents contents = BandPlanFile::read(text);
    for (const QString &line : std::as_const(contents.refused))
        debugLog(QStringLiteral("LookupController:loadBandPlan:skipped a segment with an impossible edge:[%1]")
                     .arg(line));
    // Custom plans are left out here: they are the user's own file, and a shipped plan must not
    // take their place.
    if (contents.segments.size() < minimumSegments && name != customTitle())
        contents = shippedPlanInstead(name, contents);
    // The limits follow the file's order; the table's order comes after.
    auto plan = std::make_shared<BandPlanSnapshot>(contents.segments);
    // Copied only after the snapshot was built from the file's order, since the sort below
    // rearranges this list.
    m_bandPlanArray = contents.segments;
    std::stable_sort(m_bandPlanArray.begin(), m_bandPlanArray.end(),
                     [this](const BandPlan &a, const BandPlan &b) {
                         const bool less = lessByColumn(a, b, m_sortColumn);
                         // Descending order swaps the arguments instead of negating the result.
                         // For two rows with lower limit 14.0, a negated comparison would put each
                         // before the other, which std::stable_sort does not allow; swapped, they
                         // count as equal and keep their file order.
                         return m_sortOrder == Qt::AscendingOrder ? less : lessByColumn(b, a, m_sortColumn);
                     });
    // Published before tableReset, so a receiver that looks up a frequency in response already
    // gets the new plan.
    publish(std::make_shared<const BandPlanSnapshot>(plan->withSegments(m_bandPlanArray)));
    emit tableReset();
    // The list now matches what was read, so there is nothing to save.
    setSaveEnabled(false);

    // 11 segments are refused and 12 pass. This is checked after the shipped copy had its chance,
    // so the alert appears only when that did not help either.
    if (m_bandPlanArray.size() < minimumSegments) {
        debugLog(QStringLiteral("LookupController:loadBandPlan:Invalid Band Plan:[%1]").arg(m_bandPlan));
        if (!m_bandPlanArray.isEmpty() && !m_popupTitles.isEmpty())
            selectTitle(m_popupTitles.first());
        setPlanText(QStringLiteral("Invalid Band Plan"));
        // Without the shipped folder the operator has been told once already.
        if (m_host.shippedDataFilesPath().isEmpty())
            return;
        UserAlert alert;
        alert.message = QStringLiteral("Unable to read band plan");
        alert.informativeText = QStringLiteral("Please choose a different band plan");
        alert.origin = QStringLiteral("LookupController");
        UserAlertPresenter::present(alert);
    }
}

void BandPlanController::saveBandPlanPrefs()
{
    // Stores the selected title as loadBandPlan left it, not the one passed to bandPlanChanged. An
    // empty custom path is not written, so a path stored earlier survives.
    m_popupName.set(m_selectedTitle);
    if (!m_customPath.isEmpty())
        m_customPathSetting.set(m_customPath);
}

// Writes the list to m_customPath, which the caller must have set. An empty list is refused with a
// beep, so it cannot replace a saved plan.
bool BandPlanController::saveCustomBandPlan()
{
    if (m_bandPlanArray.isEmpty()) {
        m_host.beep();
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed save
    // leaves the existing file untouched.
    QSaveFile file(m_customPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        debugLog(QStringLiteral("saveCustomBandPlan: Failed to open file, Error:%1(%2) path:%3")
                     .arg(file.errorString())
                     .arg(int(file.error()))
                     .arg(m_customPath));
        return false;
    }
    file.write(BandPlanFile::write(m_bandPlanArray, QDateTime::currentDateTime()));
    // An error during write() also shows up here, because commit() then fails; that is why the
    // write result is not tested separately.
    if (!file.commit()) {
        debugLog(QStringLiteral("saveCustomBandPlan: Failed to write file, Error:%1(%2) path:%3")
                     .arg(file.errorString())
                     .arg(int(file.error()))
                     .arg(m_customPath));
        return false;
    }
    return true;
}

// Choosing a listed plan loads it and stores the choice. For the custom title nothing changes yet:
// the view follows up with customBandPlanChosen or customBandPlanCancelled.
void BandPlanController::bandPlanChanged(const QString &title)
{
    if (title == customTitle())
        return; // the view asks for the file first (customBandPlanChosen)
    selectTitle(title);
    m_bandPlan = title;
    loadBandPlan(m_bandPlan);
    saveBandPlanPrefs();
}

void BandPlanController::customBandPlanChosen(const QString &path)
{
    selectTitle(customTitle());
    m_bandPlan = customTitle();
    // Must be set before loadBandPlan, which reads the custom plan from this path.
    m_customPath = path;
    loadBandPlan(m_bandPlan);
    saveBandPlanPrefs();
}

// m_bandPlan still names the plan in use, because choosing the custom entry did not change it, so
// the pop-up goes back to that title.
void BandPlanController::customBandPlanCancelled() { selectTitle(m_bandPlan); }

// Remembers column and order so that later loads and sub-band edits keep the same sorting. Rows
// may move, so row numbers held from before the call are no longer valid.
void BandPlanController::sortBy(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    std::stable_sort(m_bandPlanArray.begin(), m_bandPlanArray.end(), [column, order](const BandPlan &a, const BandPlan &b) {
        return order == Qt::AscendingOrder ? lessByColumn(a, b, column) : lessByColumn(b, a, column);
    });
    republishSegments();
    emit tableReset();
}

bool BandPlanController::canAddSubBand(int row) const
{
    // Sub-bands are derived from a whole amateur band, so only a row marked as one qualifies. Any
    // row number may be passed; one outside the list gives false.
    return row >= 0 && row < m_bandPlanArray.size() && m_bandPlanArray.at(row).isHamBand();
}

bool BandPlanController::canDeleteSubBand(int row) const
{
    // The rows that mark whole amateur or broadcast bands are protected; everything else in the
    // list may go.
    return row >= 0 && row < m_bandPlanArray.size() && !m_bandPlanArray.at(row).isHamBand()
           && !m_bandPlanArray.at(row).isBroadcast();
}

void BandPlanController::saveBandPlanButtonPressed()
{
    const QString previousPath = m_customPath;
    // saveCustomBandPlan writes to m_customPath, so the new path has to be in place first. The old
    // one is kept to restore it if the save fails.
    m_customPath = m_host.logPath() + QStringLiteral("/custom_band_plan.dat");
    if (!saveCustomBandPlan()) {
        // Nothing was written: the edited plan stays as it is, unsaved.
        m_customPath = previousPath;
        return;
    }
    selectTitle(customTitle());
    m_bandPlan = customTitle();
    // Reads the file just written, so the table and the band limits come from what is on disk.
    loadBandPlan(customTitle());
    setSaveEnabled(false);
    saveBandPlanPrefs();
}

void BandPlanController::addSubBandButtonPressed(int row)
{
    if (!canAddSubBand(row))
        return;
    // A reference into the list, to be used only before the append below, which may move the
    // elements.
    const BandPlan &band = m_bandPlanArray.at(row);
    BandPlan sub;
    // Starts 0.01 MHz inside each edge of the band: 14.000 to 14.350 gives a sub-band of 14.010 to
    // 14.340. The comment stays empty, which is what makes checkHamBandSubBands and checkSubBand
    // keep it within the band.
    sub.lowerLimit = band.lowerLimit + 0.01;
    sub.upperLimit = band.upperLimit - 0.01;
    sub.band = band.band;
    sub.bandStr = band.bandStr;
    sub.modeStr = QStringLiteral("Radio Mode?");
    m_bandPlanArray.append(sub);
    // Sorting puts the appended row in its place, and sortBy also publishes the list and resets
    // the table.
    sortBy(m_sortColumn, m_sortOrder);
    setSaveEnabled(true);
}

void BandPlanController::deleteSubBandButtonPressed(int row)
{
    if (!canDeleteSubBand(row))
        return;
    m_bandPlanArray.removeAt(row);
    sortBy(m_sortColumn, m_sortOrder);
    setSaveEnabled(true);
}

void BandPlanController::publish(std::shared_ptr<const BandPlanSnapshot> plan)
{
    // The lock covers only the pointer swap. A reader still holding the old snapshot keeps it
    // alive through its own shared pointer.
    QMutexLocker lock(&m_publishedLock);
    m_published = std::move(plan);
}

void BandPlanController::republishSegments()
{
    // Builds on the current snapshot and replaces its segments. Needed after each change to
    // m_bandPlanArray, or lookups go on using the old list.
    publish(std::make_shared<const BandPlanSnapshot>(snapshot()->withSegments(m_bandPlanArray)));
}

std::shared_ptr<const BandPlanSnapshot> BandPlanController::snapshot() const
{
    // Hands out a shared pointer copied under the lock; the caller can then read the snapshot
    // without the lock, even while a new plan is published.
    QMutexLocker lock(&m_publishedLock);
    return m_published;
}

void BandPlanController::setPlanText(const QString &text)
{
    m_planText = text;
    emit planTextChanged(text);
}

void BandPlanController::setSaveEnabled(bool enabled)
{
    m_saveEnabled = enabled;
    emit saveEnabledChanged(enabled);
}

// Moves only the pop-up's selection. It neither loads the plan nor changes m_bandPlan.
void BandPlanController::selectTitle(const QString &title)
{
    m_selectedTitle = title;
    emit popupChanged();
}

QString BandPlanController::frequencyToBand(double megahertz) const
{
    // Held in a local so that the snapshot outlives the segment pointer taken from it.
    const auto plan = snapshot();
    const BandPlan *segment = plan->segmentFor(megahertz);
    return segment ? segment->bandStr : unknown;
}

int BandPlanController::frequencyToBandNumeric(double megahertz) const
{
    const auto plan = snapshot();
    const BandPlan *segment = plan->segmentFor(megahertz);
    // Returns 0 when no segment covers the frequency.
    return segment ? segment->band : 0;
}

QString BandPlanController::frequencyToMode(double megahertz) const
{
    const auto plan = snapshot();
    const BandPlan *segment = plan->segmentFor(megahertz);
    return segment ? segment->modeStr : unknown;
}

bool BandPlanController::frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
{
    // With either pointer null nothing is written. Otherwise both outputs get the unknown text
    // first, so they hold defined values even when the lookup returns false.
    if (!band || !mode)
        return false;
    *band = unknown;
    *mode = unknown;
    const auto plan = snapshot();
    const BandPlan *segment = plan->segmentFor(megahertz);
    if (!segment)
        return false;
    *band = segment->bandStr;
    *mode = segment->modeStr;
    return true;
}

double BandPlanController::getBandLowerLimit(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::bandLower, band);
}
double BandPlanController::getBandUpperLimit(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::bandUpper, band);
}

bool BandPlanController::getBandLimits(const QString &band, double *lower, double *upper) const
{
    // Both edges come from one snapshot, so they belong to the same plan even if another is
    // published in between. Calling getBandLowerLimit and getBandUpperLimit in turn does not give
    // that assurance. On false the outputs are left as they were.
    const auto plan = snapshot();
    if (!lower || !upper || !plan->hasBandLimits())
        return false;
    *lower = plan->limit(BandPlanSnapshot::Limit::bandLower, band);
    *upper = plan->limit(BandPlanSnapshot::Limit::bandUpper, band);
    return true;
}

double BandPlanController::getBandCWLowerBoundary(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::cwLower, band);
}
double BandPlanController::getBandCWUpperBoundary(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::cwUpper, band);
}
double BandPlanController::getBandRTTYLowerBoundary(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::rttyLower, band);
}
double BandPlanController::getBandRTTYUpperBoundary(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::rttyUpper, band);
}
double BandPlanController::getBandFMLowerBoundary(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::fmLower, band);
}
double BandPlanController::getBandFMUpperBoundary(const QString &band) const
{
    return snapshot()->limit(BandPlanSnapshot::Limit::fmUpper, band);
}

// Applies one table edit. The change is made on a copy and checked first, so a refused value
// leaves the list, the snapshot and the save state alone. An accepted edit does not re-sort, so
// the row stays where it is until the next sort or load.
bool BandPlanController::setValue(int row, const QString &columnIdentifier, const QString &text)
{
    if (row < 0 || row >= m_bandPlanArray.size()) {
        m_host.beep();
        return false;
    }
    BandPlan edited = m_bandPlanArray.at(row);
    if (columnIdentifier == QLatin1String("lowerLimit") || columnIdentifier == QLatin1String("upperLimit")) {
        bool isNumber = false;
        const double megahertz = text.trimmed().toDouble(&isNumber);
        if (!isNumber || !std::isfinite(megahertz)) {
            m_host.beep();
            return false;
        }
        (columnIdentifier == QLatin1String("lowerLimit") ? edited.lowerLimit : edited.upperLimit) = megahertz;
    } else if (columnIdentifier == QLatin1String("band")) {
        bool isNumber = false;
        const int band = text.trimmed().toInt(&isNumber);
        if (!isNumber) {
            m_host.beep();
            return false;
        }
        edited.band = band;
    } else if (columnIdentifier == QLatin1String("modeStr")) {
        edited.modeStr = text;
    } else if (columnIdentifier == QLatin1String("bandStr")) {
        edited.bandStr = text;
    } else if (columnIdentifier == QLatin1String("comment")) {
        edited.comment = text;
    } else {
        // An unknown column is refused without a beep, unlike a bad value.
        return false;
    }
    // The old edges stay when the new ones would cross.
    if (edited.lowerLimit > edited.upperLimit) {
        m_host.beep();
        return false;
    }
    m_bandPlanArray[row] = edited;
    std::shared_ptr<const BandPlanSnapshot> published;
    if (edited.isHamBand()) {
        // Changing a whole band can push its sub-bands over the edge, so they are trimmed before
        // the snapshot is built. The snapshot also gets the new edges for the band name, which the
        // limit queries use.
        checkHamBandSubBands(edited);
        published = std::make_shared<const BandPlanSnapshot>(snapshot()->withSegments(m_bandPlanArray).withBandEdges(
            edited.bandStr, edited.lowerLimit, edited.upperLimit));
    } else {
        // Only a segment without a comment counts as a sub-band and is trimmed; one with any other
        // comment keeps the edges as typed.
        if (edited.comment.isEmpty())
            checkSubBand(m_bandPlanArray[row], m_bandPlanArray);
        published = std::make_shared<const BandPlanSnapshot>(snapshot()->withSegments(m_bandPlanArray));
    }
    publish(published);
    emit tableReset();
    setSaveEnabled(true);
    return true;
}

void BandPlanController::checkHamBandSubBands(const BandPlan &hamBand)
{
    for (BandPlan &segment : m_bandPlanArray) {
        if (segment.band != hamBand.band || !segment.comment.isEmpty())
            continue;
        // Edges only move inwards: with the band cut to 14.000 to 14.300, a sub-band of 14.200 to
        // 14.350 becomes 14.200 to 14.300, and one already inside is unchanged.
        segment.lowerLimit = std::max(segment.lowerLimit, hamBand.lowerLimit);
        segment.upperLimit = std::min(segment.upperLimit, hamBand.upperLimit);
    }
}

void BandPlanController::checkSubBand(BandPlan &subBand, const QList<BandPlan> &plan)
{
    // If several whole-band rows share the number, the last one in the list decides. With none
    // there is nothing to trim against and the sub-band stays as entered.
    const BandPlan *hamBand = nullptr;
    for (const BandPlan &segment : plan) {
        if (segment.band == subBand.band && segment.isHamBand())
            hamBand = &segment;
    }
    if (!hamBand)
        return;
    subBand.lowerLimit = std::max(subBand.lowerLimit, hamBand->lowerLimit);
    subBand.upperLimit = std::min(subBand.upperLimit, hamBand->upperLimit);
}
