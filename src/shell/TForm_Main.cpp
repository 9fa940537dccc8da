/*
 * The main window of the shell: a header strip, an MDI area and a status bar, with a menu built
 * from a static table and shown or hidden by the user's rights. After the first show it runs the
 * login loop through the long-lived TForm_Password, adding a forced password change when the
 * session requires one, and then fills the status panels and the header. Menu commands either
 * arrange the MDI children or open a window through createWindow, sometimes after a rights check
 * or a company choice. A posted session-expiry event closes every window and asks for a login
 * again, while closing the main window closes its children and logs out.
 */
#include "TForm_Main.h"

#include "AppSettings.h"
#include "HttpExchange.h"
#include "Keyboard.h"
#include "SavedNotice.h"
#include "ProgramExit.h"
#include "ServiceCall.h"
#include "TCustomerSelectForm.h"
#include "TForm_AboutBox.h"
#include "TForm_Password.h"
#include "TForm_PasswordChange.h"
#include "TUserSession.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QProcess>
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
// separator names in order). Menu IDs come from the rights table by name;
// separators and items without an ID of their own carry ID 0.
struct MenuItemDef
{
    int level;
    // Object name of the action and the key passed to menuIdForName; null only on separator rows.
    const char *name;
    const char *caption;
};

// Whether an entry opens a sub-menu is decided only by the next row's level, so placing a deeper
// row under a plain item turns that item into a sub-menu and drops its command connection.
const MenuItemDef kMenu[] = {
    {0, "M_Program", "&Uygulama"},
    {1, "M_ChangeUser", "&Kullanıcı Değiştir"},
    {1, "M_ChangePassword", "Şifre &Değiştir"},
    {1, nullptr, "-"},
    {1, "M_Close", "&Çıkış"}, // not Çı&kış: K is "Kullanıcı Değiştir"'s

    {0, "M_OzelFatura", "Özel Fatura"},
    {1, "M_OzelFaturaGirisi", "Fatura Girişi"},
    {1, "M_OzelFaturaDovizAlimBelgesiGirsi", "Döviz Alım Talimatı Girişi"},
    {1, nullptr, "-"},
    {1, "M_OzelFaturaHizliOnayGirisi", "Hızlı Onay Girişi"},
    {1, nullptr, "-"},
    {1, "M_OzelFaturaIhracatRaporu", "İhracat Raporu"},

    {0, "M_VatoffFaturasi", "Vatoff Faturası"},
    {1, "M_VatoffFaturasiGirisi", "Fatura Girişi"},
    {1, "M_VatoffFaturaListesi", "Fatura Listesi"},
    {1, "M_VatoffOnaylananeFaturaListesi", "Onaylanan e-Vatoff Faturaları"},
    {1, nullptr, "-"},
    {1, "M_VatoffIcmal", "Vatoff İcmal"},
    {1, nullptr, "-"},
    {1, "M_VatoffHizliOnayGirisi", "Onay Girişi"},
    {1, nullptr, "-"},
    {1, "M_VatoffPerformansRaporu", "Performans Raporu"},
    {1, "M_VatoffDurumRaporu", "Durum Raporu"},
    {1, "M_VatoffUrunGrupRaporu", "Ürün Gruplu Faturalar Raporu"},

    {0, "M_TaxfreeFaturasi", "Taxfree Faturası"},
    {1, "M_TaxfreeIadeGirisi", "İade Girişi"},
    {1, "M_TaxfreeAcenteIadeGirisi", "Acente İade Girişi"},
    {1, "M_TaxfreeFonTransferi", "Fon Transferi"},
    {1, "M_TaxfreeKrediKartiOdeme", "Kredi Kartı İadesi"},
    {1, nullptr, "-"},
    {1, "M_TaxfreeIcmal", "Taxfree İcmal"},
    {1, nullptr, "-"},
    {1, "M_TaxfreeKasaDurumu", "Kasa Durumu"},
    {1, "M_TaxfreeAcenteKomisyonRaporu", "Acente Komisyon Raporu"},

    {0, "M_Tanimlamalar", "Tanımlamalar"},
    {1, "M_TanimlamalarCariler", "Cariler"},
    {2, "M_TanimlamalarCariTanimlama", "Cari Hesaplar"},
    {2, "M_TanimlamalarCariGrubuTanimlama", "Cari Grupları"},
    {1, "M_TanimlamalarUrunler", "Ürünler"},
    {2, "M_TanimlamalarUrunlerOFTUrunTanimlama", "ÖFT Ürünleri"},
    {2, "M_TanimlamalarUrunlerVatoffUrunTanimlama", "Vatoff Ürünleri"},
    {2, "M_TanimlamalarUrunlerUrunGrubuTanimlama", "Ürün Grupları"},
    {2, "M_TanimlamalarBirimTanimlama", "Birimler"},
    {1, "M_TanimlamalarBankalar", "Bankalar"},
    {2, "M_TanimlamalarBankaTanimlama", "Bankalar"},
    {2, "M_TanimlamalarBankaSubeTanimlama", "Banka Şubeleri"},
    {1, "M_TanimlamalarKullanicilar", "Kullanıcılar"},
    {2, "M_TanimlamalarKullaniciTanimlama", "Kullanıcılar"},
    {2, "M_TanimlamalarKullaniciGrubuTanimlama", "Kullanıcı Grupları"},
    {2, "M_TanimlamalarKullaniciGrupYetkileri", "Kullanıcı Grubu Yetkileri"},
    {1, "M_TanimlamalarFirmalar", "Firmalar"},
    {2, "M_TanimlamalarFirmaTanimlama", "Firma Tanımlama"},
    {2, "M_TanimlamalarFirmaSubeTanimlama", "Firma Şube Tanımlama"},
    {2, nullptr, "-"},
    {2, "M_TanimlamalarFirmaOFTDizayni", "Özel Fatura Form Dizaynları"},
    {2, "M_TanimlamalarFirmaVatoffDizayni", "Vatoff Faturası Form Dizaynları"},
    {2, "M_TanimlamalarFirmaDABDizayni", "DAB Form Dizaynları"},
    {1, "M_TanimlamalarSeyahatFirmasi", "Seyahat Firmaları"},
    {2, "M_TanimlamalarHavaYoluTanimlama", "Havayolu Firmaları"},
    {2, "M_TanimlamalarDenizYoluTanimlama", "Denizyolu Firmaları"},
    {2, "M_TanimlamalarKaraYoluTanimlama", "Karayolu Firmaları"},
    {1, "M_TanimlamalarGumrukler", "Gümrükler"},
    {2, "M_TanimlamalarGumrukTanimlama", "Gümrük Tanımlama"},
    {2, "M_TanimlamalarGumrukRedSebebiTanimlama", "Gümrük Red Sebebleri"},
    {2, "M_TanimlamalarGumrukSorumlusuTanimlama", "Gümrük Sorumluları"},
    {2, "M_TanimlamalarGumrukAsistaniTanimlama", "Gümrük Takip Elemanları"},
    {1, "M_TanimlamalarOdemeler", "Ödemeler"},
    {2, "M_TanimlamalarOdemeAcentesiTanimlama", "Ödeme Acentesi"},
    {2, "M_TanimlamalarOdemeAcentesiYetkiliKasa", "Ödeme Acentesi Kasa Yetkileri"},
    {2, "M_TanimlamalarOdemeTipiTanimlama", "Ödeme Tipleri"},
    {2, "M_TanimlamalarOdemeHesabiTanimlama", "Ödeme Hesapları"},
    {2, nullptr, "-"},
    {2, "M_TanimlamalarTaxfreeIadeTablosu", "Taxfree İade Tabloları"},
    {2, "M_TanimlamalarTaxfreeIadeTablosuOranlari", "Taxfree İade Tablosu Oranları"},
    {1, "M_TanimlamalarBasiliFaturalar", "Basılı Faturalar"},
    {2, "M_TanimlamalarFaturaMatbaaTanimlama", "Matbaalar"},
    {2, "M_TanimlamalarFaturaTuruTanimlama", "Fatura Türleri"},
    {2, "M_TanimlamalarFaturaTeslimiTanimlama", "Fatura Teslimi"},
    {1, nullptr, "-"},
    {1, "M_TanimlamalarUlkeTanimlama", "Ülke"},
    {1, "M_TanimlamalarSehirTanimlama", "Şehir"},
    {1, "M_TanimlamalarDovizTanimlama", "Döviz"},
    {1, "M_TanimlamalarKargoTanimlama", "Kargo"},
    {1, "M_TanimlamalarTurizmAcentesiTanimlama", "Turizm Acentesi"},
    {1, nullptr, "-"},
    {1, "M_TanimlamalarMuhasebeTemsilcisiTanimlama", "Muhasebe Temsilcisi"},
    {1, "M_TanimlamalarMusteriTemsilcisiTanimlama", "Müşteri Temsilcisi"},

    {0, "M_Window", "&Pencere"},
    {1, "M_CascadeWindows", "Pencereleri basamakla"},
    {1, "M_TileWindowsHorizonally", "Pencereleri üst üste göster"},
    {1, "M_TileWindowsVertically", "Pencereleri yan yana göster"},
    {1, "M_MinimizeAllWindows", "Tüm pencereleri küçült"},
    {1, "M_RestoreAllWindows", "Tüm pencereleri göster"},
    {1, "M_CloseAllWindows", "Tüm pencereleri kapat"},

    {0, "M_Help", "&Yardım"},
    {1, "M_Homepage", "Qelt Web Sayfası"},
    {1, "M_About", "&Hakkında"},
};

// buildMenu takes one name per "-" row in table order, so this array must hold at least as many
// names as the table has separators; the table now uses twelve of them.
const char *const kSeparatorNames[] = {"M_1", "M_3", "M_4", "M_5", "M_6", "M_7", "N1", "N2", "N3", "N4", "N5",
                                       "N6", "N7", "N8", "N9", "N10", "N11", "N12", "N13", "N14", "N15"};

// Shown whatever the rights say.
const char *const kAlwaysVisible[] = {"M_Window",          "M_CascadeWindows",     "M_TileWindowsHorizonally",
                                      "M_TileWindowsVertically", "M_MinimizeAllWindows", "M_RestoreAllWindows",
                                      "M_CloseAllWindows", "M_Help",               "M_Homepage",
                                      "M_About"};

// A function-local static, so setUrlOpenerProgram can replace the program used by openHomepage.
QString &urlOpenerProgram()
{
    static QString program = QStringLiteral("xdg-open");
    return program;
}

const QString kUserPanel = QStringLiteral("Sistemdeki Kullanıcı: ");
const QString kSessionPanel = QStringLiteral("Oturum Başlangıç: ");

} // namespace

TForm_Main::TForm_Main(TUserSession *session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QStringLiteral("Qelt Enterprise Studio"));
    // Registers this window with the session; the destructor clears the registration again.
    m_session->setMainHandle(this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildHeader creates Panel3, so it must run before Panel3 is added to the layout.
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

    // A single password dialog is reused for every login; closeAllWindows skips it explicitly so
    // it survives a user change.
    m_passwordForm = new TForm_Password(m_session, this);
    SetSavedAnnouncer([this](const QString &text) { showNotice(text); });

    // A window that hears from the server that the session is gone hands it
    // to the same flow as the session-check thread.
    ServiceCall::setSessionExpiredHandler([this] {
        // Posting rather than calling defers the work to event(), after the code that noticed the
        // expiry has returned. The token lets expiryApplies drop an event meant for an earlier
        // login.
        QCoreApplication::postEvent(this, new SessionExpiredEvent(m_session->token()));
    });
}

TForm_Main::~TForm_Main()
{
    // Both handlers capture this, so they are cleared before the window is destroyed.
    ServiceCall::setSessionExpiredHandler({});
    SetSavedAnnouncer({});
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
    // Minimum widths for the user panel, the session-start panel and the third panel, in that
    // order.
    const int widths[3] = {400, 230, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]); // wider only when a text needs it
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(m_panels[i]);
    }
    m_notice = new QLabel(bar);
    m_notice->setObjectName(QStringLiteral("NoticePanel"));
    // A stretch factor of 1 lets the notice take whatever width the three panels leave.
    bar->addWidget(m_notice, 1);
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    // showNotice restarts the timer, so the notice is cleared six seconds after the latest text
    // rather than after the first.
    m_noticeTimer->setInterval(6000);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::clear);
    resetStatus();
}

void TForm_Main::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_noticeTimer->start();
}

QString TForm_Main::noticeText() const
{
    return m_notice->text();
}

QAction *TForm_Main::registerAction(QAction *action, const char *name, int id)
{
    action->setObjectName(QString::fromLatin1(name));
    // The tag property holds the menu ID that applyMenuRights looks up; separators and items
    // without an ID carry 0.
    action->setProperty("tag", id);
    // m_actions serves lookups by name, and a repeated name would replace the earlier entry;
    // m_allActions keeps every action, separators included, for the rights pass.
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
        // A name that menuIdForName cannot place comes back negative and becomes 0 here.
        const int id = item.name ? qMax(0, menuIdForName(QLatin1String(item.name))) : 0;
        // For example, M_TanimlamalarCariler at level 1 is followed by a level-2 row, so it
        // becomes a sub-menu; M_TanimlamalarCariTanimlama at level 2 is followed by another level
        // 2, so it becomes an action.
        const bool opensSubMenu = i + 1 < count && kMenu[i + 1].level > item.level;
        // Cuts the stack to the current depth. After level-2 rows, a level-1 row keeps only its
        // top-level menu and lands in it.
        openMenus.resize(item.level);
        QAction *action = nullptr;
        if (QLatin1String(item.caption) == QLatin1String("-")) {
            // A separator goes into the innermost menu that is open at its level.
            action = openMenus.last()->addSeparator();
            registerAction(action, kSeparatorNames[separator++], id);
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
            const QString name = QString::fromLatin1(item.name);
            // name and id are captured by value, so each action runs its own command long after
            // the loop ends.
            connect(action, &QAction::triggered, this, [this, id, name] { runCommand(name, id); });
        }
        registerAction(action, item.name, id);
    }
}

void TForm_Main::runCommand(const QString &name, int menuId)
{
    // Window-arranging and help commands are matched by name; anything else goes by menu ID to
    // openWindowForMenu.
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
        // Hidden and minimized windows keep their place and take no share of the area.
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // showNormal comes first so that a maximized window accepts the new geometry.
        windows[i]->showNormal();
        if (stacking == Qt::Vertical) {
            // For example, an area 900 high with 3 windows gives h = 300 and tops at 0, 300 and
            // 600; a remainder from the integer division stays unused at the bottom.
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
    // Any index outside 0 to 2 gives an empty string.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

QString TForm_Main::companyText() const
{
    return Company->text();
}

void TForm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts a login; later shows, such as after a restore, do nothing.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // After the event loop has the window on screen, so that the modal login
    // runs inside the loop and a give-up can end it.
    QTimer::singleShot(0, this, [this] {
        DoLogin();
        // Capitals are switched on only when the login was not given up.
        if (!programEndRequested())
            SetDataCapitals(true);
    });
}

void TForm_Main::DoLogin()
{
    // Guards against re-entry, and the scope guard clears the flag on every return path.
    if (m_inLogin)
        return;
    m_inLogin = true;
    const auto done = qScopeGuard([this] { m_inLogin = false; });

    // A session that is still logged in is ended before the dialog asks again.
    if (m_session->LoginInfo.State)
        m_session->Logout();

    for (;;) {
        if (!runLoginDialog()) {
            requestProgramEnd();
            return;
        }
        // The loop ends when no change is required or the forced change succeeds. If the change
        // fails, the loop either stops for a program end or logs out and asks for the login again.
        if (!m_session->LoginInfo.UserMustChangePassword || runForcedPasswordChange())
            break;
        if (programEndRequested())
            return;
        // The session ended while the password was being changed: the user
        // logs in again rather than being stuck in a dialog that cannot work.
        m_session->Logout();
    }
    if (m_session->LoginInfo.State)
        showLoginState();
}

bool TForm_Main::runLoginDialog()
{
    for (;;) {
        // Cleared on every round so the previous attempt's text is not shown again.
        m_passwordForm->clearEdits();
        m_passwordForm->exec();
        // When the dialog returns with neither isOk nor Cancel set and the program is not ending,
        // the loop asks again.
        if (m_passwordForm->isOk)
            return true;
        // Once the program is ending every exec() returns at once: asking
        // again would spin.
        if (m_passwordForm->Cancel || programEndRequested())
            return false;
    }
}

bool TForm_Main::runForcedPasswordChange()
{
    TForm_PasswordChange change(m_session, TForm_PasswordChange::ForcedTag, this);
    // Lets event() end this stack-held dialog on expiry; the guard clears the pointer before the
    // dialog is destroyed.
    m_forcedChange = &change;
    const auto forget = qScopeGuard([this] { m_forcedChange = nullptr; });
    change.exec();
    return change.changed();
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
    // QPointer skips a widget that an earlier close already deleted through WA_DeleteOnClose.
    for (const QPointer<QWidget> widget : owned) {
        if (!widget || !widget->isWindow() || widget == m_passwordForm || !widget->isVisible())
            continue;
        // The shell's own dialogs refuse an ordinary close (they are left only
        // through their buttons); here they go as if given up, so that nothing
        // chosen in them is used for the next user.
        auto *dialog = qobject_cast<QDialog *>(widget.data());
        // When close() is refused, done(Rejected) ends a dialog anyway; a refusing window that is
        // not a dialog stays open.
        if (!widget->close() && dialog)
            dialog->done(QDialog::Rejected);
    }
    // MDI children may still refuse here, and closeEvent checks for that afterwards.
    m_mdiArea->closeAllSubWindows();
}

void TForm_Main::changeUser()
{
    // Order: close the windows, clear the status panels, end the session, then ask for a login.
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
        if (m_forcedChange && token == m_session->token()) {
            // runForcedPasswordChange then returns false, and since no program end was requested,
            // DoLogin logs out and loops back to the login.
            m_forcedChange->finish(QDialog::Rejected); // DoLogin asks for the login again
            return true;
        }
        // An event that does not apply is consumed without any action.
        if (!expiryApplies(token))
            return true;
        // The retry repeats every 100 ms with the same token for as long as calls are active, and
        // each repost goes back through expiryApplies.
        if (http::activeCalls() > 0) {
            // A window is waiting for the service further up the stack; closing
            // it under its feet is not safe. Try again once the call is over.
            QTimer::singleShot(100, this, [this, token] {
                QCoreApplication::postEvent(this, new SessionExpiredEvent(token));
            });
            return true;
        }
        changeUser();
        return true;
    }
    return QMainWindow::event(event);
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    // Set first so that an expiry arriving while the windows close is ignored; it is reset if the
    // close is refused.
    m_closing = true;
    closeAllWindows();
    // A window that keeps itself open (its question about unsaved data was
    // answered "no") keeps the program open too.
    if (!m_mdiArea->subWindowList().isEmpty()) {
        m_closing = false;
        event->ignore();
        return;
    }
    m_session->Logout();
    event->accept();
}

bool TForm_Main::checkLookupRight(int menuId)
{
    if (m_session->hasRight(menuId, RightKind::Lookup))
        return true;
    Dialogs::error(this, QStringLiteral("Dikkat!!!"), RightRefusalText(RightKind::Lookup));
    return false;
}

bool TForm_Main::chooseCompany(bool withShop, WindowRequest *request)
{
    TCustomerSelectForm choice(this);
    // A false return means the service failure was already reported, so nothing else is shown.
    if (!choice.loadCustomers())
        return false;
    choice.setShopChoiceEnabled(withShop);
    choice.exec();
    // Both the flag and the dialog result are checked before anything chosen is used.
    if (choice.Cancelled || choice.result() != QDialog::Accepted)
        return false;
    const TCustomer customer = choice.chosenCustomer();
    // The request then opens the window on behalf of the chosen company, and of the chosen shop
    // when one was asked for.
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
    WindowRequest request;
    request.menuId = menuId;
    switch (menuId) {
    // These IDs act directly and never reach createWindow.
    case MenuId::ChangeUser:
        changeUser();
        return;
    case MenuId::ChangePassword:
        openChangePassword();
        return;
    case MenuId::Close:
        close();
        return;
    case MenuId::CustomerAccounts: // "Cari Hesaplar" has no window
        return;
    default:
        break;
    }
    if (!hasWindow(menuId)) {
        Dialogs::information(this, QStringLiteral("Bilgi"),
                             QStringLiteral("Bu menü öğesinin penceresi bu sürümde henüz yok."));
        return;
    }
    switch (menuId) {
    case MenuId::VatoffInvoiceList:
    case MenuId::SafeStatus:
        if (!checkLookupRight(menuId))
            return;
        break;
    case MenuId::VatoffInvoiceEntry:
    case MenuId::VatoffProducts: {
        // Only these user types pick a company; any other user opens the window directly.
        const bool chooses = m_session->UserType_SystemAdmin || m_session->UserType_CustomOfficer
                             || m_session->UserType_CashSupervisor;
        // A shop is asked for only for the invoice entry; the product window takes a company
        // alone.
        if (chooses && !chooseCompany(menuId == MenuId::VatoffInvoiceEntry, &request))
            return;
        break;
    }
    case MenuId::CustomerShops:
        if (!chooseCompany(false, &request))
            return;
        break;
    default:
        break;
    }
    openWindow(request);
}

void TForm_Main::openWindow(const WindowRequest &request)
{
    QWidget *window = nullptr;
    // A failed service call or a null window opens nothing.
    if (!callService(this, [&] { window = createWindow(request, this); }) || !window)
        return;
    // Dialogs run modally and are deleted here; every other window becomes an MDI child.
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->setProperty("tag", request.menuId);
        dialog->exec();
        delete dialog;
        return;
    }
    addChildWindow(window, request.menuId);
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
    keepInsideArea(sub);
    return sub;
}

void TForm_Main::keepInsideArea(QMdiSubWindow *sub)
{
    // A window larger than the area (1366 × 768 screens) shrinks as far as it
    // can; what still does not fit starts at the top left, with its title bar
    // in sight, and the area's scroll bars reach the rest.
    const QSize room = m_mdiArea->viewport()->size();
    const QSize size = sub->size();
    // A window that already lies wholly inside the viewport is left where it is.
    if (size.width() <= room.width() && size.height() <= room.height() && sub->x() >= 0 && sub->y() >= 0
        && sub->geometry().right() < room.width() && sub->geometry().bottom() < room.height())
        return;
    // For example, a room of 1300×650 and a sub-window of 1400×700 give 1300×650; a minimum size
    // hint larger than the room still wins.
    sub->resize(size.boundedTo(room).expandedTo(sub->minimumSizeHint()));
    // When the sub-window is still larger than the room, the upper bound becomes 0, so it starts
    // at the top left.
    const QPoint inside(qBound(0, sub->x(), qMax(0, room.width() - sub->width())),
                        qBound(0, sub->y(), qMax(0, room.height() - sub->height())));
    sub->move(inside);
}

void TForm_Main::openChangePassword()
{
    TForm_PasswordChange change(m_session, 38, this);
    change.exec();
}

void TForm_Main::openAbout()
{
    auto *about = new TForm_AboutBox(this);
    // The box is modeless and deletes itself on close, so several can be open; closeAllWindows
    // closes them.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setModal(false);
    about->show();
}

void TForm_Main::openHomepage()
{
    const QString address = appSettings().webSiteUrl();
    // fromUserInput adds a scheme to a bare host name, so an entry without one still passes the
    // check below.
    const QUrl url = QUrl::fromUserInput(address);
    // Only http and https are accepted; any other scheme gets the warning.
    const bool web = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    if (!web) {
        Dialogs::warning(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Web sayfası adresi geçersiz: ") + address);
        return;
    }
    // The desktop's opener says whether a browser took the address; when
    // none did, the user gets the address to open by hand.
    auto *opener = new QProcess(this);
    // The shared failure path frees the process and gives the user the address to open by hand.
    const auto failed = [this, opener, url] {
        opener->deleteLater();
        Dialogs::warning(this, QStringLiteral("Dikkat!!!"),
                         QStringLiteral("Web sayfası açılamadı; bu bilgisayarda bir web tarayıcısı bulunamadı.\n")
                             + url.toString());
    };
    connect(opener, &QProcess::errorOccurred, this, [opener, failed](QProcess::ProcessError error) {
        // FailedToStart is followed by no finished signal, so it is handled here; a crash reaches
        // failed through finished instead.
        if (error == QProcess::FailedToStart)
            failed();
    });
    connect(opener, &QProcess::finished, this, [opener, failed](int exitCode, QProcess::ExitStatus status) {
        // A non-zero exit from the opener means no browser took the address.
        if (status != QProcess::NormalExit || exitCode != 0)
            failed();
        else
            opener->deleteLater();
    });
    // The process runs asynchronously; its outcome arrives only through the two connections above.
    opener->start(urlOpenerProgram(), {url.toString()});
}

void TForm_Main::setUrlOpenerProgram(const QString &program)
{
    // Takes effect from the next openHomepage call.
    urlOpenerProgram() = program;
}
