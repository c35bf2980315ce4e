/*
 * Hands the process to WinMain and returns its exit code.
 */
#include "app/Startup.h"

int main() { return WinMain(); }
