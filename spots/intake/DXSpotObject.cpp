#include "spots/intake/DXSpotObject.h"

DXSpotObject::DXSpotObject() = default;
