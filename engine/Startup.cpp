#include "engine/Startup.h"

int WinMain() { return 0; }
