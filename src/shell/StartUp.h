#pragma once

#include <QNetworkInformation>
#include <QString>

#include <functional>
#include <optional>

class QApplication;
class TForm_Main;
class TForm_Password;
class TForm_Splash;

// The entry sequence of the client: connectivity check, splash, update check,
// then the long-lived objects and the event loop.
namespace StartUp {

// Time allowed to each call made before the main window exists (the service
// check, the update check), so a hung service cannot freeze the splash.
constexpr int kStartUpTimeoutMs = 5000;

// What the system reports about the network; when it cannot tell (no
// backend, or an unknown state), whether the service accepts a connection.
bool internetConnectionDetected();
// Tests replace what the system reports; std::nullopt restores it.
void setReachabilityOverride(std::optional<QNetworkInformation::Reachability> reachability);

// Fills protocolConfig() from the settings and installs the TLS
// configuration. Call before any network object exists.
bool configureProtocol(QString *error);

struct Hooks
{
    std::function<void(TForm_Splash *)> splashShown;
    std::function<void(TForm_Password *)> loginShown;
    std::function<void(TForm_Main *)> loggedIn;
};

// Runs the whole sequence and the event loop; returns the exit code.
int run(QApplication &app, const Hooks &hooks = {});

// Milliseconds since the process started (from the kernel's start time).
qint64 msSinceProcessStart();
// Resident memory of this process in KiB (VmRSS), or -1.
qint64 residentKiB();

} // namespace StartUp
