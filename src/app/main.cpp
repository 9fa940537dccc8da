#include "AppSettings.h"
#include "DocumentWindows.h"
#include "ListWindows.h"
#include "MasterDataWindows.h"
#include "PrintingWindows.h"
#include "ReportWindows.h"
#include "TaxfreeWindows.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorReport.h"
#include "StartUp.h"

#include <QTextStream>

int main(int argc, char **argv)
{
    // Help needs no display: answer it before the GUI connects to one.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0) {
            QTextStream(stdout) << AppSettings::usageText();
            return 0;
        }
    }
    QeltApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Qelt"));
    QCoreApplication::setApplicationName(QStringLiteral("qelt-studio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QELT_VERSION));

    QStringList unknown;
    appSettings().load(QCoreApplication::arguments(), &unknown);
    // "--store-secret db-password": the value comes from standard input, so it
    // never appears in the process list or the shell history.
    if (const qsizetype at = unknown.indexOf(QStringLiteral("--store-secret")); at >= 0) {
        const QString name = unknown.value(at + 1);
        if (name != QLatin1String(AppSettings::DbPasswordSecret) && name != QLatin1String(AppSettings::ErpPasswordSecret)) {
            QTextStream(stderr) << "--store-secret db-password|erp-password\n";
            return 2;
        }
        const QString value = QTextStream(stdin).readLine();
        QString error;
        if (!AppSettings::storeSecret(name.toLatin1().constData(), value, &error)) {
            QTextStream(stderr) << "Anahtar zincirine yazılamadı: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (!unknown.isEmpty()) {
        QTextStream(stderr) << "Bilinmeyen seçenek: " << unknown.join(QLatin1Char(' ')) << "\n"
                            << AppSettings::usageText();
        return 2;
    }

    // Each window library registers its windows here (registerListWindows(), …);
    // the main window finds them by menu ID.
    registerListWindows();
    registerMasterDataWindows();
    registerPrintingWindows();
    registerDocumentWindows();
    registerTaxfreeWindows();
    registerReportWindows();

    QString error;
    if (!StartUp::configureProtocol(&error)) {
        Dialogs::error(nullptr, QStringLiteral("Hata!!!"), error);
        return 1;
    }
    return StartUp::run(app);
}
