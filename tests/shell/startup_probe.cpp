// Start-up figures of the client, taken on the real entry sequence with the
// splash waits skipped: milliseconds from process start to the login dialog,
// and resident memory once a demo user is logged in and the main window shows.
// Usage: shell_startup_probe --service-url URL [--user U --password P]
// (the probe fills the dialog like a user would; stdout gets one line each).

#include "AppSettings.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorReport.h"
#include "ProgramExit.h"
#include "StartUp.h"
#include "TForm_Main.h"
#include "TForm_Password.h"
#include "widgets/PasswordEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QeltApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    QString user = QStringLiteral("ADMIN");
    QString password = QStringLiteral("Admin#2024");
    for (qsizetype i = args.indexOf(QStringLiteral("--user")); i >= 0 && i + 1 < args.size(); i = -1) {
        user = args.at(i + 1);
        args.remove(i, 2);
    }
    for (qsizetype i = args.indexOf(QStringLiteral("--password")); i >= 0 && i + 1 < args.size(); i = -1) {
        password = args.at(i + 1);
        args.remove(i, 2);
    }
    appSettings().load(args + QStringList{QStringLiteral("--splash-fast")});
    QString error;
    if (!StartUp::configureProtocol(&error))
        return 1;

    QTextStream out(stdout);
    StartUp::Hooks hooks;
    bool first = true;
    hooks.loginShown = [&](TForm_Password *dialog) {
        if (first)
            out << "login dialog after " << StartUp::msSinceProcessStart() << " ms since process start\n";
        first = false;
        dialog->EditLoginUser->setText(user);
        dialog->EditPassword->setText(password);
        dialog->Button_Save->click();
    };
    hooks.loggedIn = [&](TForm_Main *main) {
        QTimer::singleShot(200, main, [&out, main] {
            out << "VmRSS after login " << StartUp::residentKiB() << " KiB\n";
            out.flush();
            main->close();
        });
    };
    return StartUp::run(app, hooks);
}
