#pragma once

#include <QPixmap>

// The shell's pictures, drawn once in code so that the build carries no
// binary assets.
namespace ShellPictures {

QPixmap splashBackground();    // 685×391
QPixmap splashStep(int index); // 48×48, index 1..6
QPixmap emblem(int size);      // square program emblem (about box, login dialog)

} // namespace ShellPictures
