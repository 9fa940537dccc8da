/*
 * Routes save notices through one callback held in a function-local static; AnnounceSaved puts
 * "Kaydedildi: " before the text and drops the notice while no callback is set.
 */
#include "SavedNotice.h"

namespace {

std::function<void(const QString &)> &announcer()
{
    static std::function<void(const QString &)> shown;
    return shown;
}

} // namespace

void AnnounceSaved(const QString &what)
{
    if (announcer())
        announcer()(QStringLiteral("Kaydedildi: ") + what);
}

void SetSavedAnnouncer(std::function<void(const QString &)> shown)
{
    announcer() = std::move(shown);
}
