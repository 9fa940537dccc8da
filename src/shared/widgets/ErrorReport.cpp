#include "ErrorReport.h"

#include "BusyWindow.h"
#include "Dialogs.h"
#include "VelstorError.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QWidget>

QString uncaughtErrorText(const std::exception &error)
{
    if (const auto *velstor = dynamic_cast<const VelstorError *>(&error))
        return velstor->message();
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("Beklenmeyen bir hata oluştu.") : text;
}

void reportUncaughtError(QWidget *parent, const std::exception &error)
{
    Dialogs::error(parent, QStringLiteral("Hata!!!"), uncaughtErrorText(error));
}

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
    } catch (const std::exception &error) {
        clearBusyState();
        reportUncaughtError(QApplication::activeWindow(), error);
    } catch (...) {
        clearBusyState();
        Dialogs::error(QApplication::activeWindow(), QStringLiteral("Hata!!!"),
                       QStringLiteral("Beklenmeyen bir hata oluştu."));
    }
    return false;
}
