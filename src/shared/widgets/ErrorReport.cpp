#include "ErrorReport.h"

#include "BusyWindow.h"
#include "ServiceCall.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QWidget>

namespace {

// Undo what the failed action left on screen: wait cursors and the busy window.
void clearBusyState()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (TLoadingForm *busy = TLoadingForm::existing())
        busy->hide();
}

} // namespace

QeltApplication::QeltApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The program's numbers, dates and sorting are Turkish whatever the
    // system's locale (C.UTF-8, en_US, ...).
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    m_hasTurkishQtTexts = m_qtTexts.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                          && installTranslator(&m_qtTexts);
    if (!m_hasTurkishQtTexts)
        qWarning("Qt'nin Türkçe metinleri bulunamadı (qt6-translations-l10n); düğmeler İngilizce görünecek.");
}

bool QeltApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A handler that did not go through callService(): a fault of ours.
        qCritical("Olay işlenirken yakalanmamış hata: %s (%s)", receiver ? receiver->metaObject()->className() : "-",
                  QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()));
        clearBusyState();
        ServiceCall::reportFailure(QApplication::activeWindow(), std::current_exception());
    }
    return false;
}
