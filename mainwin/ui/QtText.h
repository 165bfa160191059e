#pragma once
// The cp1252 boundary lives with the shared window helpers.
#include "engine/ui/QtText.h"
