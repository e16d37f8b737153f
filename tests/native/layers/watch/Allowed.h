#pragma once
// A watch that includes only folders above it, its own and headers of no folder: the include rule lets it be.
#include <windows.h>

#include "protocol/Messages.h"
#include "watch/Circle.h"
#include "winui/Form.h"
