#pragma once
#include <span>

#include "winui/Controls.h"

// The console window's controls, parents before children, in the order the designer lays them out.
std::span<const ControlRow> MainConsoleControls();
