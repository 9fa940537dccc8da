#include "TForm_Main.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "ErrorReport.h"
#include "Keyboard.h"
#include "MenuIds.h"
#include "ProgramExit.h"
#include "StartUp.h"
#include "TCustomerSelectForm.h"
#include "TForm_AboutBox.h"
#include "TForm_Password.h"
#include "TForm_PasswordChange.h"
#include "TUserSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The menu, top to bottom. level 0 = menu bar entries; an entry followed by a
// deeper one opens a sub-menu. Caption "-" is a separator (named from the
// separator names in order). ID 0 for items without their own ID.
struct MenuItemDef
{
    int level;
    const char *name;
    const char *caption;
    int id;
};

const MenuItemDef kMenu[] = {
    {0, "M_Program", "&Uygulama", 7},
    {1, "M_ChangeUser", "&Kullanıcı Değiştir", 37},
    {1, "M_ChangePassword", "Şifre &Değiştir", 38},
    {1, nullptr, "-", 0},
    {1, "M_Close", "Çı&kış", 41},

    {0, "M_OzelFatura", "Özel Fatura", 0},
    {1, "M_OzelFaturaGirisi", "Fatura Girişi", 1},
    {1, "M_OzelFaturaDovizAlimBelgesiGirsi", "Döviz Alım Talimatı Girişi", 2},
    {1, nullptr, "-", 0},
    {1, "M_OzelFaturaHizliOnayGirisi", "Hızlı Onay Girişi", 3},
    {1, nullptr, "-", 0},
    {1, "M_OzelFaturaIhracatRaporu", "İhracat Raporu", 4},

    {0, "M_VatoffFaturasi", "Vatoff Faturası", 39},
    {1, "M_VatoffFaturasiGirisi", "Fatura Girişi", 40},
    {1, "M_VatoffFaturaListesi", "Fatura Listesi", 54},
    {1, "M_VatoffOnaylananeFaturaListesi", "Onaylanan e-Vatoff Faturaları", 57},
    {1, nullptr, "-", 0},
    {1, "M_VatoffIcmal", "Vatoff İcmal", 81},
    {1, nullptr, "-", 0},
    {1, "M_VatoffHizliOnayGirisi", "Onay Girişi", 42},
    {1, nullptr, "-", 0},
    {1, "M_VatoffPerformansRaporu", "Performans Raporu", 53},
    {1, "M_VatoffDurumRaporu", "Durum Raporu", 61},
    {1, "M_VatoffUrunGrupRaporu", "Ürün Gruplu Faturalar Raporu", 62},

    {0, "M_TaxfreeFaturasi", "Taxfree Faturası", 65},
    {1, "M_TaxfreeIadeGirisi", "İade Girişi", 66},
    {1, "M_TaxfreeAcenteIadeGirisi", "Acente İade Girişi", 56},
    {1, "M_TaxfreeFonTransferi", "Fon Transferi", 67},
    {1, "M_TaxfreeKrediKartiOdeme", "Kredi Kartı İadesi", 5},
    {1, nullptr, "-", 0},
    {1, "M_TaxfreeIcmal", "Taxfree İcmal", 80},
    {1, nullptr, "-", 0},
    {1, "M_TaxfreeKasaDurumu", "Kasa Durumu", 68},
    {1, "M_TaxfreeAcenteKomisyonRaporu", "Acente Komisyon Raporu", 69},

    {0, "M_Tanimlamalar", "Tanımlamalar", 8},
    {1, "M_TanimlamalarCariler", "Cariler", 9},
    {2, "M_TanimlamalarCariTanimlama", "Cari Hesaplar", 10},
    {2, "M_TanimlamalarCariGrubuTanimlama", "Cari Grupları", 11},
    {1, "M_TanimlamalarUrunler", "Ürünler", 12},
    {2, "M_TanimlamalarUrunlerOFTUrunTanimlama", "ÖFT Ürünleri", 13},
    {2, "M_TanimlamalarUrunlerVatoffUrunTanimlama", "Vatoff Ürünleri", 14},
    {2, "M_TanimlamalarUrunlerUrunGrubuTanimlama", "Ürün Grupları", 15},
    {2, "M_TanimlamalarBirimTanimlama", "Birimler", 27},
    {1, "M_TanimlamalarBankalar", "Bankalar", 16},
    {2, "M_TanimlamalarBankaTanimlama", "Bankalar", 17},
    {2, "M_TanimlamalarBankaSubeTanimlama", "Banka Şubeleri", 18},
    {1, "M_TanimlamalarKullanicilar", "Kullanıcılar", 19},
    {2, "M_TanimlamalarKullaniciTanimlama", "Kullanıcılar", 20},
    {2, "M_TanimlamalarKullaniciGrubuTanimlama", "Kullanıcı Grupları", 21},
    {2, "M_TanimlamalarKullaniciGrupYetkileri", "Kullanıcı Grubu Yetkileri", 22},
    {1, "M_TanimlamalarFirmalar", "Firmalar", 23},
    {2, "M_TanimlamalarFirmaTanimlama", "Firma Tanımlama", 24},
    {2, "M_TanimlamalarFirmaSubeTanimlama", "Firma Şube Tanımlama", 25},
    {2, nullptr, "-", 0},
    {2, "M_TanimlamalarFirmaOFTDizayni", "Özel Fatura Form Dizaynları", 26},
    {2, "M_TanimlamalarFirmaVatoffDizayni", "Vatoff Faturası Form Dizaynları", 59},
    {2, "M_TanimlamalarFirmaDABDizayni", "DAB Form Dizaynları", 60},
    {1, "M_TanimlamalarSeyahatFirmasi", "Seyahat Firmaları", 48},
    {2, "M_TanimlamalarHavaYoluTanimlama", "Havayolu Firmaları", 32},
    {2, "M_TanimlamalarDenizYoluTanimlama", "Denizyolu Firmaları", 46},
    {2, "M_TanimlamalarKaraYoluTanimlama", "Karayolu Firmaları", 47},
    {1, "M_TanimlamalarGumrukler", "Gümrükler", 55},
    {2, "M_TanimlamalarGumrukTanimlama", "Gümrük Tanımlama", 28},
    {2, "M_TanimlamalarGumrukRedSebebiTanimlama", "Gümrük Red Sebebleri", 51},
    {2, "M_TanimlamalarGumrukSorumlusuTanimlama", "Gümrük Sorumluları", 36},
    {2, "M_TanimlamalarGumrukAsistaniTanimlama", "Gümrük Takip Elemanları", 52},
    {1, "M_TanimlamalarOdemeler", "Ödemeler", 63},
    {2, "M_TanimlamalarOdemeAcentesiTanimlama", "Ödeme Acentesi", 6},
    {2, "M_TanimlamalarOdemeAcentesiYetkiliKasa", "Ödeme Acentesi Kasa Yetkileri", 43},
    {2, "M_TanimlamalarOdemeTipiTanimlama", "Ödeme Tipleri", 44},
    {2, "M_TanimlamalarOdemeHesabiTanimlama", "Ödeme Hesapları", 64},
    {2, nullptr, "-", 0},
    {2, "M_TanimlamalarTaxfreeIadeTablosu", "Taxfree İade Tabloları", 74},
    {2, "M_TanimlamalarTaxfreeIadeTablosuOranlari", "Taxfree İade Tablosu Oranları", 75},
    {1, "M_TanimlamalarBasiliFaturalar", "Basılı Faturalar", 76},
    {2, "M_TanimlamalarFaturaMatbaaTanimlama", "Matbaalar", 77},
    {2, "M_TanimlamalarFaturaTuruTanimlama", "Fatura Türleri", 78},
    {2, "M_TanimlamalarFaturaTeslimiTanimlama", "Fatura Teslimi", 79},
    {1, nullptr, "-", 0},
    {1, "M_TanimlamalarUlkeTanimlama", "Ülke", 29},
    {1, "M_TanimlamalarSehirTanimlama", "Şehir", 30},
    {1, "M_TanimlamalarDovizTanimlama", "Döviz", 31},
    {1, "M_TanimlamalarKargoTanimlama", "Kargo", 33},
    {1, "M_TanimlamalarTurizmAcentesiTanimlama", "Turizm Acentesi", 45},
    {1, nullptr, "-", 0},
    {1, "M_TanimlamalarMuhasebeTemsilcisiTanimlama", "Muhasebe Temsilcisi", 34},
    {1, "M_TanimlamalarMusteriTemsilcisiTanimlama", "Müşteri Temsilcisi", 35},

    {0, "M_Window", "&Pencere", 0},
    {1, "M_CascadeWindows", "Pencereleri basamakla", 0},
    {1, "M_TileWindowsHorizonally", "Pencereleri üst üste göster", 0},
    {1, "M_TileWindowsVertically", "Pencereleri yan yana göster", 0},
    {1, "M_MinimizeAllWindows", "Tüm pencereleri küçült", 0},
    {1, "M_RestoreAllWindows", "Tüm pencereleri göster", 0},
    {1, "M_CloseAllWindows", "Tüm pencereleri kapat", 0},

    {0, "M_Help", "&Yardım", 0},
    {1, "M_Homepage", "Qelt Web Sayfası", 0},
    {1, "M_About", "&Hakkında", 0},
};

const char *const kSeparatorNames[] = {"M_1", "M_3", "M_4", "M_5", "M_6", "M_7", "N1", "N2", "N3", "N4", "N5",
                                       "N6", "N7", "N8", "N9", "N10", "N11", "N12", "N13", "N14", "N15"};

// Shown whatever the rights say.
const char *const kAlwaysVisible[] = {"M_Window",          "M_CascadeWindows",     "M_TileWindowsHorizonally",
                                      "M_TileWindowsVertically", "M_MinimizeAllWindows", "M_RestoreAllWindows",
                                      "M_CloseAllWindows", "M_Help",               "M_Homepage",
                                      "M_About"};

const QString kUserPanel = QStringLiteral("Sistemdeki Kullanıcı: ");
const QString kSessionPanel = QStringLiteral("Oturum Başlangıç: ");

} // namespace

TForm_Main::TForm_Main(TUserSession *session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QStringLiteral("Qelt Enterprise Studio"));
    m_session->setMainHandle(this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    layout->addWidget(Panel3);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(central);

    buildStatusBar();
    buildMenu();

    m_passwordForm = new TForm_Password(m_session, this);
}

TForm_Main::~TForm_Main()
{
    if (m_session)
        m_session->setMainHandle(nullptr);
}

void TForm_Main::buildHeader()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(22);
    Panel3->setAutoFillBackground(true);
    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0)); // cream
    pal.setColor(QPalette::WindowText, Qt::black);
    Panel3->setPalette(pal);

    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(19);
    font.setBold(true);
    LProgramName = new QLabel(QStringLiteral("  Qelt Business Velstor Suite"), Panel3);
    LProgramName->setObjectName(QStringLiteral("LProgramName"));
    QFont italic = font;
    italic.setItalic(true);
    LProgramName->setFont(italic);
    Company = new QLabel(Panel3);
    Company->setObjectName(QStringLiteral("Company"));
    Company->setFont(font);
    Company->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QHBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->addWidget(LProgramName);
    layout->addStretch();
    layout->addWidget(Company);
}

void TForm_Main::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    const int widths[3] = {400, 230, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]); // wider only when a text needs it
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(m_panels[i]);
    }
    resetStatus();
}

QAction *TForm_Main::registerAction(QAction *action, const char *name, int id)
{
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("tag", id);
    m_actions.insert(action->objectName(), action);
    m_allActions.append(action);
    return action;
}

void TForm_Main::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QList<QMenu *> openMenus; // the menu of each level
    int separator = 0;
    const int count = int(std::size(kMenu));
    for (int i = 0; i < count; ++i) {
        const MenuItemDef &item = kMenu[i];
        const bool opensSubMenu = i + 1 < count && kMenu[i + 1].level > item.level;
        openMenus.resize(item.level);
        QAction *action = nullptr;
        if (QLatin1String(item.caption) == QLatin1String("-")) {
            action = openMenus.last()->addSeparator();
            registerAction(action, kSeparatorNames[separator++], 0);
            continue;
        }
        const QString caption = QString::fromUtf8(item.caption);
        if (opensSubMenu) {
            QMenu *menu = item.level == 0 ? bar->addMenu(caption) : openMenus.last()->addMenu(caption);
            menu->setObjectName(QString::fromLatin1(item.name));
            action = menu->menuAction();
            openMenus.append(menu);
        } else {
            action = openMenus.last()->addAction(caption);
            const int id = item.id;
            const QString name = QString::fromLatin1(item.name);
            connect(action, &QAction::triggered, this, [this, id, name] { runCommand(name, id); });
        }
        registerAction(action, item.name, item.id);
    }
}

void TForm_Main::runCommand(const QString &name, int menuId)
{
    if (name == QLatin1String("M_CascadeWindows"))
        m_mdiArea->cascadeSubWindows();
    else if (name == QLatin1String("M_TileWindowsHorizonally"))
        tileWindows(Qt::Vertical); // one above the other
    else if (name == QLatin1String("M_TileWindowsVertically"))
        tileWindows(Qt::Horizontal); // side by side
    else if (name == QLatin1String("M_MinimizeAllWindows"))
        for (QMdiSubWindow *window : m_mdiArea->subWindowList())
            window->showMinimized();
    else if (name == QLatin1String("M_RestoreAllWindows"))
        for (QMdiSubWindow *window : m_mdiArea->subWindowList())
            window->showNormal();
    else if (name == QLatin1String("M_CloseAllWindows"))
        closeAllWindows();
    else if (name == QLatin1String("M_Homepage"))
        openHomepage();
    else if (name == QLatin1String("M_About"))
        openAbout();
    else
        openWindowForMenu(menuId);
}

void TForm_Main::tileWindows(Qt::Orientation stacking)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (stacking == Qt::Vertical) {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void TForm_Main::resetStatus()
{
    m_panels[0]->setText(kUserPanel);
    m_panels[1]->setText(kSessionPanel);
    m_panels[2]->clear();
}

QString TForm_Main::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

QString TForm_Main::companyText() const
{
    return Company->text();
}

void TForm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // After the event loop has the window on screen, so that the modal login
    // runs inside the loop and a give-up can end it.
    QTimer::singleShot(0, this, [this] {
        DoLogin();
        if (!programEndRequested())
            SetCapsLock(true);
    });
}

void TForm_Main::DoLogin()
{
    if (m_inLogin)
        return;
    m_inLogin = true;
    const auto done = qScopeGuard([this] { m_inLogin = false; });

    if (m_session->LoginInfo.State)
        m_session->Logout();

    for (;;) {
        m_passwordForm->clearEdits();
        m_passwordForm->exec();
        if (m_passwordForm->isOk || m_passwordForm->Cancel)
            break;
    }
    if (m_passwordForm->Cancel) {
        requestProgramEnd();
        return;
    }
    if (m_session->LoginInfo.UserMustChangePassword) {
        TForm_PasswordChange change(m_session, TForm_PasswordChange::ForcedTag, this);
        change.exec();
        if (programEndRequested())
            return;
    }
    if (m_session->LoginInfo.State)
        showLoginState();
}

void TForm_Main::showLoginState()
{
    const TLoginInfo &info = m_session->LoginInfo;
    m_panels[0]->setText(kUserPanel + info.UserName);
    m_panels[1]->setText(kSessionPanel + info.LoginDate);
    Company->setText(info.UserCompanyName);
    applyMenuRights();
    emit loggedIn();
}

void TForm_Main::applyMenuRights()
{
    for (QAction *action : std::as_const(m_allActions))
        action->setVisible(m_session->right(action->property("tag").toInt()).Visible);
    for (const char *name : kAlwaysVisible) {
        if (QAction *action = m_actions.value(QString::fromLatin1(name)))
            action->setVisible(true);
    }
}

void TForm_Main::closeAllWindows()
{
    // Windows the main window owns outside the MDI area (about boxes and the
    // like) first; the long-lived login dialog stays.
    const QList<QWidget *> owned = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QPointer<QWidget> widget : owned) {
        if (!widget || !widget->isWindow() || widget == m_passwordForm || !widget->isVisible())
            continue;
        // The shell's own dialogs refuse an ordinary close (they are left only
        // through their buttons); here they go as if given up, so that nothing
        // chosen in them is used for the next user.
        auto *dialog = qobject_cast<QDialog *>(widget.data());
        if (!widget->close() && dialog)
            dialog->done(QDialog::Rejected);
    }
    m_mdiArea->closeAllSubWindows();
}

void TForm_Main::changeUser()
{
    closeAllWindows();
    resetStatus();
    m_session->Logout();
    DoLogin();
}

bool TForm_Main::expiryApplies(const QString &token) const
{
    // Only for the session that is running now, and never into a login,
    // a logout or a closing that is already under way.
    return !m_inLogin && !m_closing && !m_session->isLoggingOut() && m_session->LoginInfo.State
           && token == m_session->LoginInfo.Token;
}

bool TForm_Main::event(QEvent *event)
{
    if (event->type() == SessionExpiredEvent::Type) {
        const QString token = static_cast<SessionExpiredEvent *>(event)->token();
        if (!expiryApplies(token))
            return true;
        if (StartUp::serviceCallDepth() > 0) {
            // A window is waiting for the service further up the stack; closing
            // it under its feet is not safe. Try again once the call is over.
            QTimer::singleShot(100, this, [this, token] {
                QCoreApplication::postEvent(this, new SessionExpiredEvent(token));
            });
            return true;
        }
        QCoreApplication::processEvents();
        if (expiryApplies(token)) // the pending events may have changed the user already
            changeUser();
        return true;
    }
    return QMainWindow::event(event);
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    QCoreApplication::processEvents();
    closeAllWindows();
    m_session->Logout();
    event->accept();
}

bool TForm_Main::checkLookupRight(int menuId)
{
    if (m_session->right(menuId).Lookup)
        return true;
    Dialogs::error(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Kayıtları görme yetkiniz yok!"));
    return false;
}

bool TForm_Main::chooseCompany(bool withShop, MenuWindowRequest *request)
{
    TCustomerSelectForm choice(this);
    choice.setShopChoiceEnabled(withShop);
    choice.exec();
    if (choice.Cancelled || choice.result() != QDialog::Accepted)
        return false;
    const TCustomer customer = choice.chosenCustomer();
    request->IsEmulated = true;
    request->EmulatedCustomerId = QString::number(customer.FirmaId);
    request->EmulatedCustomerName = customer.FirmaAdi;
    if (withShop) {
        const TCustomerShopRecord shop = choice.chosenShop();
        request->EmulatedShopId = QString::number(shop.ShopId);
        request->EmulatedShopName = shop.ShopName;
    }
    return true;
}

void TForm_Main::openWindowForMenu(int menuId)
{
    MenuWindowRequest request;
    request.menuId = menuId;
    try {
        switch (menuId) {
        case 37:
            changeUser();
            return;
        case 38:
            openChangePassword();
            return;
        case 41:
            close();
            return;
        case 10: // "Cari Hesaplar" has no window
            return;
        case 54:
        case 68:
            if (!checkLookupRight(menuId))
                return;
            break;
        case 40:
        case 14: {
            const bool chooses = m_session->UserType_SystemAdmin || m_session->UserType_CustomOfficer
                                 || m_session->UserType_CashSupervisor;
            if (chooses && !chooseCompany(menuId == 40, &request))
                return;
            break;
        }
        case 25:
            if (!chooseCompany(false, &request))
                return;
            break;
        default:
            break;
        }
        runWindowFactory(request);
    } catch (const std::exception &error) {
        reportUncaughtError(this, error);
    }
}

void TForm_Main::runWindowFactory(const MenuWindowRequest &request)
{
    if (const MenuWindowFactory *factory = menuWindowFactory(request.menuId))
        (*factory)(*this, request);
}

QMdiSubWindow *TForm_Main::addChildWindow(QWidget *window, int menuId)
{
    window->setProperty("tag", menuId);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window that chose its size keeps it; others get their size hint.
    const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    if (wanted.isValid())
        sub->resize(wanted + (sub->size() - window->size()));
    return sub;
}

void TForm_Main::openChangePassword()
{
    TForm_PasswordChange change(m_session, 38, this);
    change.exec();
}

void TForm_Main::openAbout()
{
    auto *about = new TForm_AboutBox(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setModal(false);
    about->show();
}

void TForm_Main::openHomepage()
{
    const QUrl url = QUrl::fromUserInput(appSettings().webSiteUrl());
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}
