#pragma once

#include <functional>

// "Ask the application to terminate". One place, so that tests can watch the
// request instead of ending their own process.
void requestProgramEnd(int exitCode = 0);
bool programEndRequested();
void resetProgramEndRequest();

// Replaces what a request does (default: QCoreApplication::exit). Pass an
// empty function to restore the default.
void setProgramEndHandler(std::function<void(int)> handler);
