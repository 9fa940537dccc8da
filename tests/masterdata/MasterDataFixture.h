#pragma once

// What the master-data tests share: one local service with demo data for the
// executable, a session logged in as the user a test needs, the dialog seams,
// and helpers that drive a window by object name as a user would.

#include "IVelstor.h"
#include "MasterDataWindows.h"
#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "TUserSession.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace mdtest {

template <typename W = QWidget> W *child(QObject *parent, const char *name)
{
    W *widget = parent->findChild<W *>(QLatin1String(name));
    if (!widget)
        qWarning("no %s named %s", W::staticMetaObject.className(), name);
    return widget;
}

// Replaces the text of an edit by typing it (ASCII only, as keyClicks types).
inline void typeInto(QWidget *window, const char *name, const QString &text)
{
    auto *edit = child<QLineEdit>(window, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void press(QWidget *window, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
}

// Chooses the entry of a combo box whose text is `text`, as the user's click does.
inline bool choose(QWidget *window, const char *name, const QString &text)
{
    auto *combo = child<QComboBox>(window, name);
    const int index = combo->findText(text);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// Selects the row of the list window's grid whose cell in `column` reads `text`.
inline bool selectRowWith(QWidget *list, int column, const QString &text)
{
    auto *grid = child<RecordGrid>(list, "nxgridLookUp");
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->cellText(row, column) == text) {
            grid->selectRow(row);
            return true;
        }
    }
    return false;
}

inline QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts.append(shown.text);
    return texts;
}

// A company the current session may see, by name; an empty record when none.
inline TCustomer companyNamed(const QString &name)
{
    TListSearchParams params;
    params.RecordFrom = 1;
    params.RecordTo = 100;
    params.LikeColumnID = -1;
    params.WhereColumnID = -1;
    for (const TCustomer &customer : GetVelstorService()->listCustomer(SessionToken(), params)) {
        if (customer.FirmaAdi == name)
            return customer;
    }
    return {};
}

// A window of a menu ID bound to a company, as after the company choice.
inline WindowRequest boundTo(int menuId, int companyId, const QString &companyName)
{
    WindowRequest request;
    request.menuId = menuId;
    request.IsEmulated = true;
    request.EmulatedCustomerId = QString::number(companyId);
    request.EmulatedCustomerName = companyName;
    return request;
}

// The base of the master-data test classes.
class MasterDataTestBase : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        Dialogs::setTestMode(true);
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
        protocolConfig().serviceUrl = m_service.baseUrl();
        registerMasterDataWindows();
    }
    void init()
    {
        Dialogs::clearShown();
        loginAs(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    }
    void cleanup()
    {
        // A modal action whose dialog never came must not act in a later test.
        Dialogs::clearShown();
        m_session.reset();
    }

protected:
    // A fresh session of this user replaces the current one.
    void loginAs(const QString &user, const QString &password)
    {
        m_session.reset();
        m_session = std::make_unique<TUserSession>();
        if (!m_session->Login(user, password))
            qWarning("login of %s refused: %s", qPrintable(user), qPrintable(m_session->LoginInfo.StateMessage));
    }

    // The window of a menu item, as the main window creates it, shown.
    template <typename W = QWidget> std::unique_ptr<W> open(WindowRequest request)
    {
        std::unique_ptr<W> window(qobject_cast<W *>(createWindow(request, nullptr)));
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
            window->activateWindow();
        }
        return window;
    }
    template <typename W = QWidget> std::unique_ptr<W> open(int menuId)
    {
        WindowRequest request;
        request.menuId = menuId;
        return open<W>(request);
    }

    ServiceProcess m_service;
    std::unique_ptr<TUserSession> m_session;
};

} // namespace mdtest
