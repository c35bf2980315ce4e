#pragma once

// The entry of the game program: start-up, then (later) the main loop.
int WinMain();
