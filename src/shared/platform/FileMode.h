#pragma once

#include <QString>

// Gives a file the mode a file newly created by the user gets (0666 less the
// process's umask). For files that were first written under a private
// temporary name, or by a component that creates them readable only by the
// owner, so that saved documents follow the user's umask like any other.
bool GiveUsualFileMode(const QString &path);

// The process's umask, read without changing it.
unsigned int CurrentUmask();
