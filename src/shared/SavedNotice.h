#pragma once

#include <QString>
#include <functional>

// A short, non-modal sign that a save worked: "Kaydedildi: " and what was
// saved (with its number), shown for a few seconds in the main window's
// status bar. The window goes on as it would (clears, stays or closes).
void AnnounceSaved(const QString &what);

// Where the notices go (set by the main window); an empty function drops them.
void SetSavedAnnouncer(std::function<void(const QString &text)> announcer);
