#pragma once

// The client as the window tests drive it: Turkish number and date formats,
// dialogs recorded instead of shown.

#include "widgets/Dialogs.h"

#include <QLocale>

inline void enterClientTestMode()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    Dialogs::setTestMode(true);
}
