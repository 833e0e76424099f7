#include "maps/web/WebMapSettings.h"
