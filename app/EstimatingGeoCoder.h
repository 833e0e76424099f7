#pragma once

#include "log/entry/GeoCoder.h"
#include "platform/DispatchQueue.h"

// The entry panel's reverse geocoder while no geocoding service is set up:
// it answers every request on the main queue with no placemark, so the
// panel estimates the station's local time from the longitude alone.
class EstimatingGeoCoder : public GeoCoder
{
public:
    void reverseGeocodeLocation(double, double, Completion completion) override
    {
        DispatchQueue::main()->async([completion = std::move(completion)] { completion(GeoCoderAnswer{}); });
    }
};
