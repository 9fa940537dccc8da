#include "TVatoffInvoiceForm.h"

#include "AmountWords.h"
#include "SavedNotice.h"
#include "ChoiceLists.h"
#include "CurrencyRates.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "ServiceCall.h"
#include "TCurrencyCalculator.h"
#include "TLookUpForm.h"
#include "TPrintLookUpForm.h"
#include "TPrintPreviewForm.h"
#include "TUserSession.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/IndexComboBox.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

const QString kAttention = QStringLiteral("Dikkat!!!");
const QString kWarning = QStringLiteral("Uyarı");

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit *upperEdit(QWidget *parent, const char *name)
{
    return named(new UpperCaseEdit(parent), name);
}

QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *edit = named(new QPlainTextEdit(parent), name);
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(48);
    return edit;
}

// Read-only total box, right-aligned.
QLineEdit *totalBox(QWidget *parent, const char *name)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QString moneyText(Decimal amount)
{
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(amount.rounded(2).toDouble(), 'f', 2);
}

VatoffLineAmounts amountsOf(const R_Data &line)
{
    return {Decimal::fromDouble(line.ProductQuantity, 2), Decimal::fromDouble(line.ProductUnitPrice, 4),
            line.ProductVatRate, line.ProductSpecialVatRate};
}

// The text of a refused save or delete; empty for the codes without one.
QString refusalText(int result, bool deleting)
{
    switch (result) {
    case 2: return deleting ? QString() : QStringLiteral("Fatura numarası sistemde mevcut. Kayıt yapamazsınız!");
    case 9:
        return deleting ? QStringLiteral("Fatura icmale bağlandığından silinemez!")
                        : QStringLiteral("Fatura icmale bağlandığından üzerinde değişiklik yapılamaz!");
    case 10: return deleting ? QStringLiteral("Fatura onaylanmıştır! Silinemez!") : QStringLiteral("Fatura onaylanmıştır! Güncellenemez!");
    case 11: return deleting ? QStringLiteral("Fatura yazdırılmıştır! Silinemez!") : QStringLiteral("Fatura yazdırılmıştır! Güncellenemez!");
    case 12: return deleting ? QString() : QStringLiteral("Fatura tarihi bugunden max 90 gün önce olarak belirlenebilir!");
    default: return {};
    }
}

// Opens the list window set up by `setup` and loads its first page; the
// cells of the row the user confirmed, empty when none.
QStringList pickRow(QWidget *parent, int menuId, const std::function<void(TLookUpForm &)> &setup)
{
    TLookUpForm list(parent);
    list.setProperty("tag", menuId);
    setup(list);
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted)
        return {};
    const int row = list.selectedRow();
    if (row < 0)
        return {};
    QStringList cells;
    for (int column = 0; column < list.grid()->columnCount(); ++column)
        cells.append(list.cellText(row, column));
    return cells;
}

} // namespace

TVatoffInvoiceForm::TVatoffInvoiceForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent), EmulatedCustomerId(request.EmulatedCustomerId),
      EmulatedShopId(request.EmulatedShopId), EmulatedCustomerName(request.EmulatedCustomerName),
      EmulatedShopName(request.EmulatedShopName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setObjectName(QStringLiteral("TVatoffInvoiceForm"));
    setWindowTitle(QStringLiteral("Qelt Vatoff Faturası"));

    auto *layout = new QVBoxLayout(this);
    buildHeader(layout);
    m_tabs = named(new QTabWidget(this), "PageControl");
    buildLines(m_tabs);
    buildDetails(m_tabs);
    layout->addWidget(m_tabs, 1);
    buildFooter(layout);
    buildLineMenu();

    fillChoiceLists();
    SelfInitialize();
    setFixedSize(sizeHint().expandedTo(QSize(980, 720)));
    QApplication::restoreOverrideCursor();
}

TVatoffInvoiceForm::~TVatoffInvoiceForm()
{
    for (RecordComboBox *combo : findChildren<RecordComboBox *>())
        ClearListWithObjects(combo);
}

void TVatoffInvoiceForm::buildHeader(QVBoxLayout *layout)
{
    auto *groups = new QHBoxLayout;

    auto *invoiceGroup = named(new QGroupBox(QStringLiteral("1. Vatoff Fatura Bilgileri"), this), "GroupInvoice");
    auto *invoiceGrid = new QGridLayout(invoiceGroup);
    m_invoiceDate = named(new DateEditEx(invoiceGroup), "InvoiceDate");
    m_invoiceDate->installEventFilter(this);
    m_serial = upperEdit(invoiceGroup, "InvoiceSerial");
    m_serial->setMaximumWidth(60);
    m_invoiceNo = named(new NumberEdit(invoiceGroup), "InvoiceNo");
    m_invoiceNo->setMaxLength(9);
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(m_serial);
    serialRow->addWidget(m_invoiceNo, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Tarih:")), 0, 0);
    invoiceGrid->addWidget(m_invoiceDate, 0, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Seri / No:")), 1, 0);
    invoiceGrid->addLayout(serialRow, 1, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Referans No:")), 2, 0);
    invoiceGrid->addWidget(upperEdit(invoiceGroup, "ReferenceNo"), 2, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("RFID ID:")), 3, 0);
    invoiceGrid->addWidget(upperEdit(invoiceGroup, "RFIDId"), 3, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Plasiyer:")), 4, 0);
    invoiceGrid->addWidget(upperEdit(invoiceGroup, "Representer"), 4, 1);
    invoiceGrid->addWidget(new QLabel(QStringLiteral("Not:")), 5, 0);
    invoiceGrid->addWidget(memo(invoiceGroup, "Note"), 5, 1);
    groups->addWidget(invoiceGroup);

    auto *touristGroup = named(new QGroupBox(QStringLiteral("2. Turist  Bilgileri"), this), "GroupTourist");
    auto *touristGrid = new QGridLayout(touristGroup);
    m_touristName = upperEdit(touristGroup, "TouristNameSurname");
    m_nationality = named(new RecordComboBox(touristGroup), "TouristNationalityId");
    const QList<std::pair<QString, QWidget *>> touristRows{
        {QStringLiteral("Adı Soyadı:"), m_touristName},
        {QStringLiteral("Uyruğu:"), m_nationality},
        {QStringLiteral("Pasaport No:"), upperEdit(touristGroup, "TouristPassportId")},
        {QStringLiteral("Adres:"), upperEdit(touristGroup, "TouristAdress")},
        {QStringLiteral("Tel:"), upperEdit(touristGroup, "TouristTelephone")},
        {QStringLiteral("Hotel"), upperEdit(touristGroup, "TouristHotelName")}};
    for (int row = 0; row < touristRows.size(); ++row) {
        touristGrid->addWidget(new QLabel(touristRows.at(row).first), row, 0);
        touristGrid->addWidget(touristRows.at(row).second, row, 1);
    }
    groups->addWidget(touristGroup);

    auto *exitGroup = named(new QGroupBox(QStringLiteral("3. Turist Çıkış Bilgileri"), this), "GroupExit");
    auto *exitGrid = new QGridLayout(exitGroup);
    m_custom = named(new RecordComboBox(exitGroup), "CustomId");
    m_destination = named(new RecordComboBox(exitGroup), "DestinationCountryId");
    m_leavingDate = named(new DateEditEx(exitGroup), "LeavingDate");
    m_leavingTime = named(new QTimeEdit(exitGroup), "LeavingTime");
    m_leavingTime->setDisplayFormat(QStringLiteral("HH:mm"));
    m_transportType = named(new IndexComboBox({QStringLiteral("HAVAYOLU"), QStringLiteral("DENIZYOLU"), QStringLiteral("KARAYOLU")},
                                              exitGroup),
                            "TransportTypeId");
    m_carrier = named(new RecordComboBox(exitGroup), "TransportCompanyId");
    m_agency = named(new RecordComboBox(exitGroup), "TouristAgencyId");
    auto pair = [](QWidget *left, QWidget *right) {
        auto *row = new QHBoxLayout;
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        return row;
    };
    exitGrid->addWidget(new QLabel(QStringLiteral("Çıkış Kapısı:")), 0, 0);
    exitGrid->addWidget(m_custom, 0, 1);
    exitGrid->addWidget(new QLabel(QStringLiteral("Gideceği Ülke / Şehir:")), 1, 0);
    exitGrid->addLayout(pair(m_destination, upperEdit(exitGroup, "DestinationCityName")), 1, 1);
    exitGrid->addWidget(new QLabel(QStringLiteral("Çıkış Tarihi / Saati:")), 2, 0);
    exitGrid->addLayout(pair(m_leavingDate, m_leavingTime), 2, 1);
    exitGrid->addWidget(new QLabel(QStringLiteral("Ulaşım Şekli:")), 3, 0);
    exitGrid->addWidget(m_transportType, 3, 1);
    exitGrid->addWidget(new QLabel(QStringLiteral("Firma / Sefer No:")), 4, 0);
    exitGrid->addLayout(pair(m_carrier, upperEdit(exitGroup, "TransportCompanyJourneyNo")), 4, 1);
    exitGrid->addWidget(new QLabel(QStringLiteral("Acente / Rehber:")), 5, 0);
    exitGrid->addLayout(pair(m_agency, upperEdit(exitGroup, "TouristGuideName")), 5, 1);
    groups->addWidget(exitGroup);
    layout->addLayout(groups);

    // The carriers follow the transport type, also when the binder sets it.
    connect(m_transportType, &QComboBox::currentIndexChanged, this, [this] { fillCarriers(); });
}

void TVatoffInvoiceForm::buildLines(QTabWidget *tabs)
{
    auto *page = named(new QWidget(tabs), "TabProducts");
    auto *pageLayout = new QVBoxLayout(page);
    m_lines = new RecordTableModel<R_Data>(this);
    m_grid = named(new RecordGrid(page), "TableProducts");
    m_grid->setRecordModel(m_lines);
    m_grid->setLineEditing(true);
    RecordColumn code(QStringLiteral("ProductCode"), QStringLiteral("Ürün Kodu"), GridColumnKind::Text, {}, 90);
    code.editable = true;
    code.maxLength = 5;
    RecordColumn quantity(QStringLiteral("ProductQuantity"), QStringLiteral("Miktar"), GridColumnKind::Number,
                          QStringLiteral("#,##0.00"), 90);
    quantity.editable = true;
    quantity.maxLength = 9;
    RecordColumn price(QStringLiteral("ProductUnitPrice"), QStringLiteral("Birim Fiyatı (TL)"), GridColumnKind::Number,
                       QStringLiteral("#,##0.0000"), 120);
    price.editable = true;
    price.maxLength = 9;
    int columns = 0;
    columns = m_grid->addXGridColumn(columns, code);
    columns = m_grid->addXGridColumn(columns, QStringLiteral("ProductName"), GridColumnKind::Text, QStringLiteral("Ürün Adı"), true, 300);
    columns = m_grid->addXGridColumn(columns, quantity);
    columns = m_grid->addXGridColumn(columns, QStringLiteral("ProductUnitName"), GridColumnKind::Text, QStringLiteral("Birimi"), true, 80);
    columns = m_grid->addXGridColumn(columns, price);
    columns = m_grid->addXGridColumn(columns, QStringLiteral("ProductVatRate"), GridColumnKind::Number, QStringLiteral("KDV (%)"), true, 60,
                                     QStringLiteral("0"));
    m_grid->addXGridColumn(columns, QStringLiteral("LineTotal"), GridColumnKind::Number, QStringLiteral("Toplam Tutar"), true, 120,
                           QStringLiteral("#,##0.00"));
    connect(m_grid, &RecordGrid::cellCommitted, this, &TVatoffInvoiceForm::lineCommitted);
    connect(m_grid, &RecordGrid::enterInLastColumn, this, &TVatoffInvoiceForm::lastCellEntered);
    pageLayout->addWidget(m_grid);

    // The note of the active line, edited in a small panel.
    m_notePanel = named(new QFrame(page), "ProductNotePanel");
    static_cast<QFrame *>(m_notePanel)->setFrameShape(QFrame::StyledPanel);
    auto *noteRow = new QHBoxLayout(m_notePanel);
    m_noteEdit = upperEdit(m_notePanel, "ProductNote");
    auto *noteOk = named(new QPushButton(QStringLiteral("OK"), m_notePanel), "Button_NoteOK");
    noteRow->addWidget(new QLabel(QStringLiteral("Ürün notu:")));
    noteRow->addWidget(m_noteEdit, 1);
    noteRow->addWidget(noteOk);
    connect(noteOk, &QPushButton::clicked, this, &TVatoffInvoiceForm::acceptNote);
    connect(m_noteEdit, &QLineEdit::returnPressed, this, &TVatoffInvoiceForm::acceptNote);
    m_notePanel->hide();
    pageLayout->addWidget(m_notePanel);
    tabs->addTab(page, QStringLiteral("Ürün Bilgileri"));
}

void TVatoffInvoiceForm::buildDetails(QTabWidget *tabs)
{
    auto *page = named(new QWidget(tabs), "TabDetails");
    auto *pageLayout = new QHBoxLayout(page);

    auto *payment = named(new QGroupBox(QStringLiteral("Ödeme Bilgileri"), page), "GroupPayment");
    auto *paymentGrid = new QGridLayout(payment);
    m_paymentAmount = named(new AmountEdit(payment), "PaymentAmount");
    m_currency = named(new RecordComboBox(payment), "CurrencyId");
    m_currencyRate = named(new AmountEdit(payment), "CurrencyRate");
    m_currencyRate->setDecimals(4);
    m_currencyRate->setReadOnly(true);
    m_paymentType = named(new RecordComboBox(payment), "PaymentId");
    auto *add = named(new QPushButton(QStringLiteral("Ekle"), payment), "Button_AddPayment");
    // Payments are kept by the service as they were given; this window does not enter them.
    add->setEnabled(false);
    paymentGrid->addWidget(new QLabel(QStringLiteral("Ödeme Miktarı")), 0, 0);
    paymentGrid->addWidget(m_paymentAmount, 0, 1);
    paymentGrid->addWidget(new QLabel(QStringLiteral("Para Birimi")), 1, 0);
    paymentGrid->addWidget(m_currency, 1, 1);
    paymentGrid->addWidget(new QLabel(QStringLiteral("Döviz Kuru")), 2, 0);
    paymentGrid->addWidget(m_currencyRate, 2, 1);
    paymentGrid->addWidget(new QLabel(QStringLiteral("Ödeme Şekli")), 3, 0);
    paymentGrid->addWidget(m_paymentType, 3, 1);
    paymentGrid->addWidget(add, 4, 1);
    auto *payments = new RecordTableModel<TVatoffInvoicePayment>(this);
    auto *paymentsGrid = named(new RecordGrid(payment), "TablePayments");
    paymentsGrid->setRecordModel(payments);
    int columns = 0;
    columns = paymentsGrid->addXGridColumn(columns, QString(), GridColumnKind::Text, QStringLiteral("No"), true, 30);
    columns = paymentsGrid->addXGridColumn(columns, QStringLiteral("PaymentAmount"), GridColumnKind::Number,
                                           QStringLiteral("Ödeme Miktarı"), true, 90, QStringLiteral("#,##0.00"));
    columns = paymentsGrid->addXGridColumn(columns, QStringLiteral("CurrencyCode"), GridColumnKind::Text, QStringLiteral("Döviz Cinsi"), true, 70);
    columns = paymentsGrid->addXGridColumn(columns, QStringLiteral("CurrencyRate"), GridColumnKind::Number, QStringLiteral("Döviz Kuru"),
                                           true, 80, QStringLiteral("#,##0.0000"));
    columns = paymentsGrid->addXGridColumn(columns, QStringLiteral("LocalCurrencyEquivalent"), GridColumnKind::Number,
                                           QStringLiteral("TL Karşılığı"), true, 90, QStringLiteral("#,##0.00"));
    paymentsGrid->addXGridColumn(columns, QStringLiteral("PaymentTypeCode"), GridColumnKind::Text, QStringLiteral("Ödeme Şekli"), true, 90);
    paymentGrid->addWidget(paymentsGrid, 0, 2, 5, 1);
    connect(m_currency, &QComboBox::activated, this, &TVatoffInvoiceForm::showPaymentRate);
    pageLayout->addWidget(payment, 2);

    auto *right = new QVBoxLayout;
    auto *customs = named(new QGroupBox(QStringLiteral("Gümrük Bilgileri"), page), "GroupCustoms");
    auto *customsGrid = new QGridLayout(customs);
    m_approved = named(new QLineEdit(customs), "InvoiceApproved");
    m_approved->setReadOnly(true);
    RecordForm::setValueTexts(m_approved, {{QStringLiteral("B"), QStringLiteral("Onay Bekliyor")},
                                           {QStringLiteral("E"), QStringLiteral("Onaylı")},
                                           {QStringLiteral("H"), QStringLiteral("Onaylanmadı")}});
    m_approveDate = named(new DateEditEx(customs), "InvoiceApproveDate");
    auto *approveNo = upperEdit(customs, "InvoiceApproveNo");
    auto *approveStatus = memo(customs, "InvoiceApproveStatus");
    // Customs fill these; the clerk reads them.
    QPalette info = customs->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));
    for (QWidget *field : std::initializer_list<QWidget *>{m_approved, m_approveDate, approveNo, approveStatus}) {
        field->setPalette(info);
        field->setEnabled(false);
    }
    auto *approveRow = new QHBoxLayout;
    approveRow->addWidget(m_approveDate);
    approveRow->addWidget(approveNo);
    customsGrid->addWidget(new QLabel(QStringLiteral("Onay Durumu")), 0, 0);
    customsGrid->addWidget(m_approved, 0, 1);
    customsGrid->addWidget(new QLabel(QStringLiteral("Onay Tarihi / No")), 1, 0);
    customsGrid->addLayout(approveRow, 1, 1);
    customsGrid->addWidget(new QLabel(QStringLiteral("Onay Durumu Açıklaması")), 2, 0);
    customsGrid->addWidget(approveStatus, 2, 1);
    right->addWidget(customs);
    auto *explanation = named(new QGroupBox(QStringLiteral("Fatura Açıklama"), page), "GroupInvoiceNote");
    auto *explanationLayout = new QVBoxLayout(explanation);
    auto *invoiceNote = memo(explanation, "InvoiceNote");
    invoiceNote->setMaximumHeight(90);
    explanationLayout->addWidget(invoiceNote);
    right->addWidget(explanation);
    pageLayout->addLayout(right, 1);
    tabs->addTab(page, QStringLiteral("Detaylar"));
}

void TVatoffInvoiceForm::buildFooter(QVBoxLayout *layout)
{
    auto *totals = new QHBoxLayout;
    m_ratesInfo = named(new QLabel(this), "CurrencyRatesInfo");
    totals->addWidget(m_ratesInfo, 1);
    m_subTotal = totalBox(this, "Edit_SubTotal");
    m_vatTotal = totalBox(this, "Edit_VATTotal");
    m_grandTotal = totalBox(this, "Edit_GrandTotal");
    for (const auto &[caption, box] : {std::pair{QStringLiteral("Matrah:"), m_subTotal},
                                       std::pair{QStringLiteral("KDV Toplamı:"), m_vatTotal},
                                       std::pair{QStringLiteral("Genel Toplam:"), m_grandTotal}}) {
        totals->addWidget(new QLabel(caption));
        totals->addWidget(box);
    }
    layout->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString &caption, const char *name, WindowKey key) {
        auto *b = named(new QPushButton(caption, this), name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bindButton(b, key);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    m_saveButton = button(QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save);
    m_deleteButton = button(QStringLiteral("Sil - F3"), "Button_Delete", WindowKey::Delete);
    button(QStringLiteral("Yeni - F4"), "Button_New", WindowKey::New);
    button(QStringLiteral(" Listele - F8"), "Button_List", WindowKey::List);
    button(QStringLiteral("Yazdır - F12"), "Button_Print", WindowKey::Print);
    button(QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close);
    layout->addLayout(buttons);

    auto *statusBar = named(new QStatusBar(this), "StatusBar");
    statusBar->setSizeGripEnabled(false);
    m_companyPanel = named(new QLabel(statusBar), "CompanyPanel");
    m_shopPanel = named(new QLabel(statusBar), "ShopPanel");
    statusBar->addWidget(m_companyPanel, 1);
    statusBar->addWidget(m_shopPanel, 1);
    layout->addWidget(statusBar);
}

void TVatoffInvoiceForm::buildLineMenu()
{
    auto add = [this](const QString &text, const char *name, const QKeySequence &key, void (TVatoffInvoiceForm::*slot)()) {
        auto *action = new QAction(text, m_grid);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, [this, slot] { callService(this, [this, slot] { (this->*slot)(); }); });
        m_grid->addAction(action);
        return action;
    };
    add(QStringLiteral("Satır Ekle"), "M_AddLine", Qt::Key_F5, &TVatoffInvoiceForm::addLine);
    add(QStringLiteral("Satır Sil"), "M_DeleteLine", Qt::Key_F6, &TVatoffInvoiceForm::deleteLine);
    add(QStringLiteral("Ürün Listesi"), "M_ProductList", Qt::Key_F7, &TVatoffInvoiceForm::productList);
    add(QStringLiteral("Döviz Hesaplayıcı"), "M_CurrencyCalculator", Qt::Key_F10, &TVatoffInvoiceForm::currencyCalculator);
    add(QStringLiteral("Ürün Notu"), "M_ProductNote", {}, &TVatoffInvoiceForm::productNote);
    add(QStringLiteral("Hesap Makinesi"), "M_Calculator", {}, &TVatoffInvoiceForm::systemCalculator);
    m_shopListAction = add(QStringLiteral("Şube Listesi"), "M_ShopList", Qt::Key_F9, &TVatoffInvoiceForm::shopList);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TVatoffInvoiceForm::fillChoiceLists()
{
    FillDefinitionList(m_nationality, tdUlke, -1);
    FillDefinitionList(m_custom, tdGumruk, -1);
    FillDefinitionList(m_destination, tdUlke, -1);
    FillDefinitionList(m_agency, tdTurizmAcente, -1);
    // The payment currencies are those filed under 1; a server that files
    // none there offers all of them.
    FillDefinitionList(m_currency, tdDoviz, 1);
    if (m_currency->count() == 0)
        FillDefinitionList(m_currency, tdDoviz, -1);
    FillDefinitionList(m_paymentType, tdOdemeTipi, -1);
}

void TVatoffInvoiceForm::fillCarriers()
{
    static const int kinds[] = {tdHavaYolu, tdDenizYolu, tdKaraYolu};
    ClearListWithObjects(m_carrier);
    const int type = m_transportType->currentIndex();
    if (type >= 0 && type < 3)
        FillDefinitionList(m_carrier, kinds[type], -1);
    m_carrier->setCurrentIndex(-1);
}

// --- state -----------------------------------------------------------------

int TVatoffInvoiceForm::SelfInitialize()
{
    isUpdate = false;
    m_tabs->setCurrentIndex(0);
    m_invoiceDate->clear();
    m_leavingDate->clear();
    m_approveDate->clear();
    m_leavingTime->setTime(QTime(0, 0));
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->clear();
    }
    for (QPlainTextEdit *edit : findChildren<QPlainTextEdit *>())
        edit->clear();
    for (QComboBox *combo : findChildren<QComboBox *>())
        combo->setCurrentIndex(-1);
    ClearListWithObjects(m_carrier);
    m_invoiceNo->setValue(0);
    m_paymentAmount->setValue(0);
    m_currencyRate->setValue(0);
    m_ratesInfo->clear();
    m_approved->clear();
    m_notePanel->hide();
    applyEmulation();
    clearInvoiceRecord(&VatoffInvoice);
    m_loaded = TVatoffInvoice{};
    resetLines();
    Calculate();
    if (isVisible())
        m_invoiceDate->setFocus();
    return 0;
}

void TVatoffInvoiceForm::applyEmulation()
{
    const TUserSession *session = UserSession();
    const QString company = session ? session->LoginInfo.UserCompanyName : QString();
    bool shopList = true;
    QString companyName;
    QString shopName;
    if (session && session->UserType_CompanyUser) {
        shopList = false;
        companyName = company;
        shopName = session->LoginInfo.UserCompanySubsidiaryName;
    }
    if (session && session->UserType_CompanyAdmin)
        companyName = company;
    if (IsEmulated()) {
        companyName = EmulatedCustomerName;
        shopName = EmulatedShopName;
    }
    m_shopListAction->setEnabled(shopList);
    showCompanyPanels(companyName, shopName);
}

void TVatoffInvoiceForm::showCompanyPanels(const QString &company, const QString &shop)
{
    m_companyPanel->setText(QStringLiteral("Firma: ") + company);
    m_shopPanel->setText(QStringLiteral("Şube: ") + shop);
}

int TVatoffInvoiceForm::clearInvoiceRecord(TVatoffInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    TVatoffInvoice cleared;
    const QDate today = QDate::currentDate();
    cleared.InvoiceDate = today;
    cleared.LeavingDate = today;
    cleared.LeavingTime = QStringLiteral("00:00");
    cleared.TouristNationalityId = cleared.CustomId = cleared.DestinationCountryId = -1;
    cleared.TransportTypeId = cleared.TransportCompanyId = cleared.TouristAgencyId = -1;
    cleared.CustomerId = cleared.ShopId = -1;
    cleared.InvoicePrinted = QStringLiteral("H");
    cleared.InvoicePrintedCount = 0;
    cleared.InvoicePrintDate = today;
    cleared.InvoiceApproved = QStringLiteral("B");
    *xInvoiceRec = cleared;
    return 0;
}

const QList<R_Data> &TVatoffInvoiceForm::TableData() const
{
    return m_lines->records();
}

void TVatoffInvoiceForm::resetLines()
{
    setLines({});
    m_grid->setCurrentCell(0, ColCode);
}

void TVatoffInvoiceForm::setLines(const QList<R_Data> &lines)
{
    // The table always holds a line to type into.
    m_lines->setRecords(lines.isEmpty() ? QList<R_Data>{R_Data{}} : lines);
}

int TVatoffInvoiceForm::activeRow() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_lines->rowCount() ? row : -1;
}

// --- amounts ---------------------------------------------------------------

void TVatoffInvoiceForm::Calculate()
{
    QList<VatoffLineAmounts> counted;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        R_Data line = m_lines->recordAt(row);
        // A line without a code counts for nothing and shows no stale total.
        const bool counts = !line.ProductCode.trimmed().isEmpty();
        const VatoffLineAmounts amounts = amountsOf(line);
        const Decimal total = counts ? vatoffLineTotal(amounts) : Decimal();
        line.LineTotal = total.toDouble();
        line.LineVatTotal = total.percent(line.ProductVatRate).toDouble();
        line.LineSpecialVatTotal = total.percent(line.ProductSpecialVatRate).toDouble();
        m_lines->setRecordAt(row, line);
        if (counts)
            counted.append(amounts);
    }
    const VatoffTotals totals = vatoffTotals(counted);
    GrandSubTotal = totals.subTotal;
    GrandVatTotal = totals.vatTotal;
    GrandSpecialVatTotal = totals.specialVatTotal;
    GrandTotal = totals.grandTotal();
    m_subTotal->setText(moneyText(GrandSubTotal));
    m_vatTotal->setText(moneyText(GrandVatTotal));
    m_grandTotal->setText(moneyText(GrandTotal));
}

// --- record and form ---------------------------------------------------------

int TVatoffInvoiceForm::getValuesFromRecord(const TVatoffInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    RecordForm::toForm(*xInvoiceRec, this);
    showCompanyPanels(xInvoiceRec->CustomerName, xInvoiceRec->ShopName);
    QList<R_Data> lines;
    for (const TVatoffInvoiceProduct &product : xInvoiceRec->InvoiceProducts) {
        R_Data line;
        RecordForm::copyFields(product, line);
        line.LineTotal = 0; // recomputed below
        lines.append(line);
    }
    setLines(lines);
    Calculate();
    return 0;
}

int TVatoffInvoiceForm::setValuesToRecord(TVatoffInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    RecordForm::fromForm(this, *xInvoiceRec);
    // A combo with nothing chosen means "none".
    for (RecordComboBox *combo : {m_nationality, m_custom, m_destination, m_carrier, m_agency}) {
        if (combo->currentIndex() < 0) {
            const int field = TVatoffInvoice::staticMetaObject.indexOfProperty(qPrintable(combo->objectName()));
            TVatoffInvoice::staticMetaObject.property(field).writeOnGadget(xInvoiceRec, -1);
        }
    }
    Calculate();
    xInvoiceRec->InvoiceProducts.clear();
    for (const R_Data &line : TableData()) {
        if (line.ProductId <= 0)
            continue;
        TVatoffInvoiceProduct product;
        RecordForm::copyFields(line, product);
        product.CustomerId = 0;
        xInvoiceRec->InvoiceProducts.append(product);
    }
    xInvoiceRec->InvoiceTotal = GrandSubTotal.rounded(2).toDouble();
    xInvoiceRec->InvoiceVatTotal = GrandVatTotal.rounded(2).toDouble();
    xInvoiceRec->InvoiceGrandTotal = GrandTotal.rounded(2).toDouble();
    return 0;
}

TVatoffInvoice TVatoffInvoiceForm::recordOnScreen()
{
    // Only what the window shows: fields without a control stay empty.
    TVatoffInvoice record;
    setValuesToRecord(&record);
    return record;
}

// --- checks ------------------------------------------------------------------

bool TVatoffInvoiceForm::CheckValues()
{
    const QList<R_Data> &lines = TableData();
    QWidget *focus = nullptr;
    QString field;
    if (lines.size() == 1 && lines.first().ProductId == 0) {
        field = QStringLiteral("Fatura satırları");
        focus = m_grid;
        m_grid->setCurrentCell(0, ColCode);
    }
    for (int row = 0; field.isEmpty() && row < lines.size(); ++row) {
        const R_Data &line = lines.at(row);
        if (line.ProductId < 1)
            continue;
        const VatoffLineAmounts amounts = amountsOf(line);
        if (amounts.quantity <= Decimal()) {
            field = QStringLiteral("Miktar");
            m_grid->setCurrentCell(row, ColQuantity);
        } else if (amounts.unitPrice <= Decimal()) {
            field = QStringLiteral("Birim Fiyat");
            m_grid->setCurrentCell(row, ColUnitPrice);
        }
        focus = m_grid;
    }
    if (field.isEmpty() && m_invoiceDate->isEmpty()) {
        field = QStringLiteral("Fatura Tarihi");
        focus = m_invoiceDate;
    }
    if (field.isEmpty() && !m_leavingDate->isEmpty() && m_leavingDate->date() < m_invoiceDate->date()) {
        m_invoiceDate->setFocus();
        Dialogs::warning(this, kWarning, QStringLiteral("Fatura Tarihi Çıkış Tarihinden sonra olamaz!"));
        return false;
    }
    const QList<std::pair<bool, std::pair<QString, QWidget *>>> required{
        {m_serial->text().trimmed().isEmpty(), {QStringLiteral("Fatura Seri"), m_serial}},
        {m_invoiceNo->text().trimmed().isEmpty(), {QStringLiteral("Fatura No"), m_invoiceNo}},
        {m_touristName->text().trimmed().isEmpty(), {QStringLiteral("Turist Adı Soyadı"), m_touristName}},
        {m_nationality->currentIndex() < 0, {QStringLiteral("Uyruğu"), m_nationality}},
        {m_custom->currentIndex() < 0, {QStringLiteral("Gümrük Kapısı"), m_custom}}};
    for (const auto &[missing, entry] : required) {
        if (field.isEmpty() && missing) {
            field = entry.first;
            focus = entry.second;
        }
    }
    if (!field.isEmpty()) {
        if (focus)
            focus->setFocus();
        Dialogs::warning(this, kWarning, QStringLiteral("Alan boş olamaz: ") + field);
        return false;
    }
    const TUserSession *session = UserSession();
    if (session && !session->UserType_CompanyUser && VatoffInvoice.ShopId == -1) {
        Dialogs::warning(this, kWarning, QStringLiteral("Lütfen şube seçimi yapınız!"));
        return false;
    }
    return true;
}

// --- keys ----------------------------------------------------------------------

void TVatoffInvoiceForm::onNew()
{
    SelfInitialize();
}

void TVatoffInvoiceForm::reportResult(int result, bool deleting)
{
    if (result == 0)
        return;
    QString text = refusalText(result, deleting);
    // A refusal without its own text is still said: the invoice was not stored.
    if (text.isEmpty())
        text = (deleting ? QStringLiteral("Fatura silinemedi! (Sonuç: %1)") : QStringLiteral("Fatura kaydedilemedi! (Sonuç: %1)")).arg(result);
    Dialogs::error(this, QStringLiteral("Hata!!!"), text);
}

bool TVatoffInvoiceForm::saveWith(const QString &operation)
{
    const int result = GetVelstorService()->setInvoiceVatoff(SessionToken(), VatoffInvoice, operation);
    reportResult(result, false);
    return result == 0;
}

void TVatoffInvoiceForm::onSave()
{
    m_grid->commitOpenEditor();
    if (IsEmulated()) {
        VatoffInvoice.CustomerId = EmulatedCustomerId.toInt();
        VatoffInvoice.ShopId = EmulatedShopId.toInt();
    }
    if (!CheckValues())
        return;
    setValuesToRecord(&VatoffInvoice);
    if (!saveWith(isUpdate ? QStringLiteral("U") : QStringLiteral("S")))
        return;
    AnnounceSaved(QStringLiteral("Fatura ") + VatoffInvoice.InvoiceSerial + QLatin1Char(' ') + VatoffInvoice.InvoiceNo);
    if (CloseAfterSave)
        close();
    else
        SelfInitialize();
}

void TVatoffInvoiceForm::onDelete()
{
    m_grid->commitOpenEditor();
    if (IsEmulated()) {
        VatoffInvoice.CustomerId = EmulatedCustomerId.toInt();
        VatoffInvoice.ShopId = EmulatedShopId.toInt();
    }
    if (!isUpdate)
        return;
    if (Dialogs::question(this, kAttention, QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    setValuesToRecord(&VatoffInvoice);
    const int result = GetVelstorService()->setInvoiceVatoff(SessionToken(), VatoffInvoice, QStringLiteral("D"));
    reportResult(result, true);
    if (result != 0)
        return;
    if (CloseAfterSave)
        close();
    else
        SelfInitialize();
}

bool TVatoffInvoiceForm::loadInvoice(const QString &invoiceId)
{
    const TVatoffInvoice invoice = GetVelstorService()->getInvoiceVatoff(SessionToken(), invoiceId);
    if (invoice.InvoiceId.isEmpty()) {
        Dialogs::error(this, kAttention, QStringLiteral("Fatura bulunamadı!"));
        return false;
    }
    SelfInitialize();
    VatoffInvoice = invoice;
    getValuesFromRecord(&VatoffInvoice);
    isUpdate = true;
    m_loaded = recordOnScreen();
    return true;
}

void TVatoffInvoiceForm::onList()
{
    const QStringList row = pickRow(this, menuId(), [this](TLookUpForm &list) {
        list.LookUpType = lkVatoffInvoices;
        list.SearchColumn = 2;
        list.xWhereColumnID = -1;
        list.IsEmulated = IsEmulated();
        list.EmulatedCustomerId = EmulatedCustomerId;
        list.EmulatedShopId = EmulatedShopId;
        list.EmulatedCustomerName = EmulatedCustomerName;
        list.EmulatedShopName = EmulatedShopName;
    });
    if (!row.isEmpty())
        loadInvoice(row.first());
}

bool TVatoffInvoiceForm::openForApproval(const QString &invoiceId, bool locked)
{
    CloseAfterSave = true;
    keyAction(WindowKey::New)->setEnabled(false);
    keyAction(WindowKey::List)->setEnabled(false);
    keyAction(WindowKey::Print)->setEnabled(false);
    bool loaded = false;
    callService(this, [&] { loaded = loadInvoice(invoiceId); });
    const bool waiting = loaded && !locked && VatoffInvoice.InvoiceApproved.trimmed() == QLatin1String("B");
    keyAction(WindowKey::Save)->setEnabled(waiting);
    keyAction(WindowKey::Delete)->setEnabled(waiting);
    return loaded;
}

void TVatoffInvoiceForm::onPrint()
{
    m_grid->commitOpenEditor();
    if (!CheckValues())
        return;
    bool save = true;
    if (VatoffInvoice.InvoiceApproved == QLatin1String("E")) {
        Dialogs::error(this, kAttention, QStringLiteral("Fatura onaylanmıştır! Değişiklikler dikkate alımayacak!"));
        save = false;
    }
    if (save)
        save = requireRight(isUpdate ? RightKind::Update : RightKind::Append);

    TPrintLookUpForm forms(this);
    forms.PrintFormType = pfVatoffInvoice;
    forms.setForPrinting();
    if (forms.getLookUpData() < 0 || forms.exec() != QDialog::Accepted)
        return;
    const QString formId = forms.selectedPrintFormId().trimmed();
    if (formId.isEmpty())
        return;

    if (IsEmulated()) {
        VatoffInvoice.CustomerId = EmulatedCustomerId.toInt();
        VatoffInvoice.ShopId = EmulatedShopId.toInt();
    }
    setValuesToRecord(&VatoffInvoice);
    // The stationery prints names: those of the entries chosen now, not of
    // what the invoice held when it was read.
    auto chosenName = [](const RecordComboBox *combo) {
        return combo->currentRecord().isValid() ? combo->currentRecordAs<TDefinition>().xName : QString();
    };
    VatoffInvoice.NationCountry = chosenName(m_nationality);
    VatoffInvoice.CustomName = chosenName(m_custom);
    VatoffInvoice.DestinationCountry = chosenName(m_destination);
    VatoffInvoice.TransportCompanyName = chosenName(m_carrier);
    VatoffInvoice.TouristAgencyName = chosenName(m_agency);
    VatoffInvoice.InvoiceTotalLetters = InvoiceAmountToWords(VatoffInvoice.InvoiceTotal);
    VatoffInvoice.InvoiceGrandTotalLetters = InvoiceAmountToWords(VatoffInvoice.InvoiceGrandTotal);

    TPrintPreviewForm preview(this);
    preview.PrintFormType = pfVatoffInvoice;
    preview.CurrentPrintFormRecId = formId;
    preview.PrintPreviewSate = 1;
    preview.xVatoffInvoice = &VatoffInvoice;
    if (preview.exec() != QDialog::Accepted)
        return;

    const TUserSession *session = UserSession();
    const bool counts = session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
    if (isUpdate) {
        // The changes go in before the print is counted: a printed invoice
        // no longer takes changes.
        if (save && recordOnScreen() != m_loaded)
            save = saveWith(QStringLiteral("U"));
        if (counts) {
            ++VatoffInvoice.InvoicePrintedCount;
            VatoffInvoice.InvoicePrinted = QStringLiteral("E");
            GetVelstorService()->setPrintCountInvoiceVatoff(SessionToken(), VatoffInvoice);
        }
        if (save)
            m_loaded = recordOnScreen();
        return;
    }
    if (counts) {
        // A new invoice is stored with its first print.
        ++VatoffInvoice.InvoicePrintedCount;
        VatoffInvoice.InvoicePrinted = QStringLiteral("E");
    }
    if (save && saveWith(QStringLiteral("S")))
        SelfInitialize();
}

// --- line editing ----------------------------------------------------------------

bool TVatoffInvoiceForm::fillLineWithProduct(int row, int productId, const QString &code, int customerId)
{
    if (row < 0)
        return false;
    const TVatoffProduct product = GetVelstorService()->getVatoffProduct(SessionToken(), productId, code, customerId);
    if (product.ProductId <= 0)
        return false;
    R_Data line = m_lines->recordAt(row);
    line.ProductId = product.ProductId;
    line.ProductCode = product.ProductCode;
    line.ProductName = product.ProductName;
    line.ProductNameOrginal = product.ProductName;
    line.ProductShortName = product.ProductShortName;
    line.ProductGtip = product.ProductGtip;
    line.ProductUnitId = product.ProductUnitId;
    line.ProductUnitName = product.ProductUnitName;
    line.ProductVatRate = product.ProductVatRate;
    line.ProductSpecialVatRate = product.ProductSpecialVatRate;
    line.ProductNote.clear();
    m_noteEdit->clear();
    m_lines->setRecordAt(row, line);
    return true;
}

void TVatoffInvoiceForm::lineCommitted(int row, int column)
{
    callService(this, [&] {
        if (column == ColCode) {
            R_Data line = m_lines->recordAt(row);
            line.ProductCode = line.ProductCode.trimmed();
            m_lines->setRecordAt(row, line);
            if (!line.ProductCode.isEmpty())
                fillLineWithProduct(row, -1, line.ProductCode, IsEmulated() ? EmulatedCustomerId.toInt() : -1);
        }
    });
    Calculate();
}

void TVatoffInvoiceForm::lastCellEntered(int row)
{
    if (row == m_lines->rowCount() - 1)
        addLine();
    else
        m_grid->setCurrentCell(row + 1, ColCode);
}

void TVatoffInvoiceForm::addLine()
{
    m_grid->commitOpenEditor();
    const int row = m_lines->appendRecord(R_Data{});
    m_grid->setCurrentCell(row, ColCode);
    m_grid->setFocus();
}

void TVatoffInvoiceForm::deleteLine()
{
    m_grid->commitOpenEditor();
    if (Dialogs::question(this, kAttention, QStringLiteral("Aktif satırı silmek istediğinizden eminmisiniz?")) != QMessageBox::Yes)
        return;
    const int row = activeRow();
    if (m_lines->rowCount() <= 1) {
        resetLines();
    } else if (row >= 0) {
        m_lines->removeRecord(row);
        m_grid->setCurrentCell(qMax(0, row - 1), ColCode);
    }
    Calculate();
}

void TVatoffInvoiceForm::productList()
{
    m_grid->commitOpenEditor();
    const int row = activeRow();
    if (row < 0)
        return;
    const QStringList chosen = pickRow(this, menuId(), [this](TLookUpForm &list) {
        list.LookUpType = lkVatoffProducts;
        list.SearchColumn = 2;
        list.xWhereColumnID = -1;
        list.IsEmulated = IsEmulated();
        list.EmulatedCustomerId = EmulatedCustomerId;
    });
    if (chosen.isEmpty())
        return;
    fillLineWithProduct(row, chosen.first().toInt(), QString(), -1);
    Calculate();
    m_grid->setCurrentCell(row, ColQuantity);
}

void TVatoffInvoiceForm::shopList()
{
    if (!m_shopListAction->isEnabled())
        return;
    const QStringList chosen = pickRow(this, menuId(), [this](TLookUpForm &list) {
        list.LookUpType = lkCustomerShops;
        list.SearchColumn = 2;
        list.xWhereColumnID = -1;
        list.IsEmulated = IsEmulated();
        list.EmulatedCustomerId = EmulatedCustomerId;
        list.EmulatedShopId = EmulatedShopId;
        list.EmulatedCustomerName = EmulatedCustomerName;
        list.EmulatedShopName = EmulatedShopName;
    });
    if (chosen.size() < 5)
        return;
    VatoffInvoice.ShopId = chosen.at(0).toInt();
    VatoffInvoice.ShopName = chosen.at(4);
    m_shopPanel->setText(QStringLiteral("Şube: ") + VatoffInvoice.ShopName);
    if (IsEmulated()) {
        EmulatedShopId = chosen.at(0);
        EmulatedShopName = VatoffInvoice.ShopName;
    }
}

void TVatoffInvoiceForm::currencyCalculator()
{
    m_grid->commitOpenEditor();
    const int row = activeRow();
    if (m_invoiceDate->isEmpty()) {
        Dialogs::error(this, QStringLiteral("!!!"), QStringLiteral("Fatura Tarihi geçersiz!"));
        return;
    }
    TCurrencyCalculator calculator(this);
    calculator.xCurrencyDate = m_invoiceDate->date();
    calculator.copyCurrencies(m_currency);
    calculator.exec();
    if (calculator.xCurrencyValue > 0 && row >= 0) {
        R_Data line = m_lines->recordAt(row);
        // A price has four places; the calculator's product may have more.
        line.ProductUnitPrice = Decimal::fromDouble(calculator.xCurrencyValue, 4).toDouble();
        m_lines->setRecordAt(row, line);
    }
}

void TVatoffInvoiceForm::productNote()
{
    m_grid->commitOpenEditor();
    const int row = activeRow();
    if (row < 0)
        return;
    m_noteEdit->setText(m_lines->recordAt(row).ProductNote);
    m_notePanel->show();
    m_noteEdit->setFocus();
}

void TVatoffInvoiceForm::acceptNote()
{
    const int row = activeRow();
    if (row >= 0 && !m_lines->recordAt(row).ProductNameOrginal.isEmpty()) {
        R_Data line = m_lines->recordAt(row);
        line.ProductNote = m_noteEdit->text();
        line.ProductName = line.ProductNameOrginal + QLatin1Char(' ') + line.ProductNote;
        m_lines->setRecordAt(row, line);
    }
    m_notePanel->hide();
    m_grid->setFocus();
}

void TVatoffInvoiceForm::systemCalculator()
{
    for (const char *program : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Hesap makinesi bulunamadı!"));
}

// --- rates -------------------------------------------------------------------------

bool TVatoffInvoiceForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_invoiceDate && event->type() == QEvent::FocusOut)
        callService(this, [this] { showExchangeRates(); });
    return MdiChildWindow::eventFilter(watched, event);
}

void TVatoffInvoiceForm::showExchangeRates()
{
    const TUserSession *session = UserSession();
    const QDate date = m_invoiceDate->date();
    if (isUpdate || !date.isValid() || !session || !(session->UserType_CompanyAdmin || session->UserType_CompanyUser)) {
        m_ratesInfo->clear();
        return;
    }
    if (date > QDate::currentDate())
        return;
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // The currency of a code as this server defines it; the operator's own ids otherwise.
    auto rate = [&](const QString &code, int operatorId) {
        int currencyId = operatorId;
        for (int i = 0; i < m_currency->count(); ++i) {
            const TDefinition currency = m_currency->record(i).value<TDefinition>();
            if (currency.xCode.trimmed() == code)
                currencyId = currency.xID;
        }
        return turkish.toString(GetCurrencyRateValue(currencyId, date), 'f', 4);
    };
    m_ratesInfo->setText(turkish.toString(date, QLocale::ShortFormat) + QStringLiteral(" tarihindeki TCMB kurları: ")
                         + QStringLiteral("1 USD = ") + rate(QStringLiteral("USD"), 12) + QStringLiteral(" TL;  ")
                         + QStringLiteral("1 EUR = ") + rate(QStringLiteral("EUR"), 13) + QStringLiteral(" TL;  ")
                         + QStringLiteral("1 GBP = ") + rate(QStringLiteral("GBP"), 33771) + QStringLiteral(" TL"));
}

void TVatoffInvoiceForm::showPaymentRate()
{
    const QVariant key = m_currency->currentKey();
    if (!key.isValid())
        return;
    callService(this, [&] { m_currencyRate->setValue(GetCurrencyRateValue(key.toInt(), m_invoiceDate->date())); });
}
