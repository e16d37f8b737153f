#pragma once
// A watch that includes the window's folder: the include rule refuses it.
#include "formMainConsole/Window.h"
