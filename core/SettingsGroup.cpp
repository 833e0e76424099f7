#include "core/SettingsGroup.h"
