/*
 * Creates the rotor's per-band settings and reads numbers out of settings kept as free text. A
 * band is known by its index throughout, so the key list here and the names in bandNames must keep
 * the same order.
 */
#include "rotor/RotorSettings.h"

#include <QByteArray>
#include <cstdlib>

namespace {

// The stored keys spell 70 cm in capitals; the boxes keep the low bands off
// because few operators turn a beam there.
const std::array<const char *, RotorSettings::bandCount> kBandKeys = {
    "160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "4M", "2M", "70CM"};

// Reads the number at the start and ignores the rest, so "12.5 deg" gives 12.5. ok tells a written
// 0 from text without a number.
double leadingNumber(const QString &text, bool *ok)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    char *end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    *ok = end != bytes.constData();
    return *ok ? value : 0.0;
}

} // namespace

const std::array<const char *, RotorSettings::bandCount> &RotorSettings::bandNames()
{
    static const std::array<const char *, bandCount> names = {
        "160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "4M", "2M", "70cm"};
    return names;
}

// Runs as a member initializer while the object is still being built, so it fills a local array
// and must not touch the band members.
std::array<std::unique_ptr<Setting<bool>>, RotorSettings::bandCount> RotorSettings::makeBandBoxes()
{
    std::array<std::unique_ptr<Setting<bool>>, bandCount> boxes;
    for (int band = 0; band < bandCount; ++band) {
        const QByteArray key = QByteArray("auto_rotate_") + kBandKeys[std::size_t(band)];
        // Indexes 0 to 2 (160, 80 and 60 m) default to off, 40 m and up to on.
        boxes[std::size_t(band)] = std::make_unique<Setting<bool>>(*this, key.constData(), band > 2);
    }
    return boxes;
}

std::array<std::unique_ptr<Setting<QString>>, RotorSettings::bandCount> RotorSettings::makeBandOffsets()
{
    std::array<std::unique_ptr<Setting<QString>>, bandCount> offsets;
    for (int band = 0; band < bandCount; ++band) {
        const QByteArray key = QByteArray("rotate_offset_") + kBandKeys[std::size_t(band)];
        offsets[std::size_t(band)] = std::make_unique<Setting<QString>>(*this, key.constData(), QString());
    }
    return offsets;
}

double RotorSettings::bandOffsetDegrees(int band)
{
    // Checked first because bandOffset throws for an index outside the array.
    if (band < 0 || band >= bandCount)
        return 0.0;
    bool ok = false;
    return leadingNumber(bandOffset(band).value(), &ok);
}

double RotorSettings::commandDelayMilliseconds() const
{
    bool ok = false;
    const double delay = leadingNumber(commandDelay.value(), &ok);
    return ok && delay > 0.0 ? delay : 0.0;
}
