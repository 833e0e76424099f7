/*
 * Picks a colour by its name and by light or dark appearance, building it from fixed components or
 * from the desktop colours, some of them shifted in brightness by brighterColor. Each call
 * computes its colour anew and nothing is stored.
 */
#include "core/widgets/TablePalette.h"

#include "core/widgets/WindowHelpers.h"

#include <algorithm>

QColor TablePalette::calibrated(double red, double green, double blue, double alpha)
{
    const auto unit = [](double component) { return static_cast<float>(std::clamp(component, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha));
}

QColor TablePalette::color(Name name, bool dark)
{
    switch (name) {
    case Red:
        // Pure red has brightness 1.0, so the light variant comes down to 0.75 of red.
        return dark ? calibrated(0.8, 0.0, 0.0) : brighterColor(systemRed(), -0.25);
    case RedSelected:
        return dark ? systemRed() : calibrated(1.0, 0.1, 0.1);
    case Green:
        return dark ? brighterColor(calibrated(0.1, 0.5, 0.1), 0.1) : calibrated(0.1, 0.5, 0.1);
    case GreenSelected:
        return dark ? systemGreen() : calibrated(0.2, 0.9, 0.2);
    case Yellow:
        // Brightness is the largest component, here 0.99: it falls to 0.74 for dark and 0.69 for
        // light.
        return brighterColor(calibrated(0.99, 0.88, 0.072), dark ? -0.25 : -0.3);
    case YellowSelected:
        // Its blue was once written as 2.0, which no colour has: clamped to 1.0.
        return dark ? systemYellow() : calibrated(0.9, 0.9, 2.0);
    case Blue:
        return dark ? calibrated(0.169, 0.499, 0.997) : brighterColor(calibrated(0.169, 0.499, 0.997), 0.1);
    case Brown:
        return dark ? brighterColor(calibrated(0.4, 0.2, 0.1), 0.25) : calibrated(0.4, 0.2, 0.1);
    case BrownSelected:
        return dark ? systemBrown() : calibrated(0.7, 0.5, 0.4);
    case Grey:
        return dark ? brighterColor(calibrated(0.3, 0.3, 0.3), -0.1) : calibrated(0.3, 0.3, 0.3);
    case GreySelected:
        return dark ? calibrated(0.4, 0.2, 0.1) : calibrated(0.5, 0.5, 0.5);
    // The name fits the light variant only; dark gives a light grey.
    case Black:
        return dark ? systemLightGray() : systemBlack();
    // Not a colour: it ends in the black below, as does a value outside the enum.
    case NameCount:
        break;
    }
    return systemBlack();
}
