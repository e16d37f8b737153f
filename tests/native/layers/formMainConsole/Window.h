#pragma once
// The window may include the watch.
#include "watch/Allowed.h"
