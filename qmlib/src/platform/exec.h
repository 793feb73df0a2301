#pragma once

#include "platform/platformdata.h"

// Runs the game: builds the platform, applies the command-line switches, starts the sound
// manager and calls the entry function once with the platform and the joined arguments
// ("a b " for the arguments a and b). When the entry function returns the platform is
// destroyed and QuillmoorExec returns. The flag is handed to the platform data. An exception
// that reaches this function prints "Unhandled exception" on standard error and ends it at
// once, without the remaining steps.
void QuillmoorExec(int argc, char const* const* argv, TEntryFunction entry, bool flag);
