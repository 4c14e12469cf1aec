#pragma once

// The input dialog base lives in src/controls; this name stays for code that still includes it
// from here.
#include "controls/InputDialog.h"
