#pragma once

// SIGINT and SIGTERM end the game like a close of its window. The handler
// only sets a flag (SDL's own handlers are switched off: a signal landing in
// the middle of SDL's event locks could leave them held); the platform thread
// turns the flag into the close message.
void InstallQuitSignalHandlers();
// True once after a quit signal arrived.
bool TakeQuitSignal();
