#pragma once
// The view-to-grid adapter lives with the keyword statistics windows, so
// every window that saves a grid shares it.
#include "analysis/ui/ViewGridSource.h"
