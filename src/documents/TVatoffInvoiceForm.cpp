/*
 * Enters, changes, deletes, looks up and prints one Vatoff invoice held by m_document, a
 * VatoffInvoiceDocument whose record is the window's VatoffInvoice. Header and detail controls
 * carry the names of record properties, and RecordForm::toForm and fromForm move values between
 * them and the record; the product lines are edited in a RecordGrid over a DocumentLineModel that
 * reads and writes the document's own lines. The constructor builds the header, the two tabs, the
 * footer and the grid's menu, then fills the combos and calls SelfInitialize. Save, delete and
 * print each commit the open cell first, then go through CheckValues, which reads the form into
 * the record and asks the document to check it, before the document talks to the service. When the
 * window is emulated, each of those calls first has the document act for the emulated customer and
 * shop.
 */
#include "TVatoffInvoiceForm.h"

#include "AmountWords.h"
#include "SavedNotice.h"
#include "ChoiceLists.h"
#include "InvoicePrinting.h"
#include "DocumentLineModel.h"
#include "CurrencyRates.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "ServiceCall.h"
#include "TCurrencyCalculator.h"
#include "TLookUpForm.h"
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
#include <QHash>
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

// Dialog titles shared by the questions and warnings below: kAttention for confirmations and
// lookups that failed, kWarning for entry problems.
const QString kAttention = QStringLiteral("Dikkat!!!");
const QString kWarning = QStringLiteral("Uyarı");

// Object names matter here: noneForEmptyCombos uses a combo's name as a record property name, and
// CheckValues finds the control of an unreadable field with findChild by that name.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Returned as a plain QLineEdit so the callers can treat it like any other edit.
QLineEdit *upperEdit(QWidget *parent, const char *name)
{
    return named(new UpperCaseEdit(parent), name);
}

// Tab leaves the memo instead of typing a tab character, so the form's tab order still runs
// through it; the height cap keeps the header groups compact.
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
    // No focus, so Tab and clicks skip these boxes; only Calculate writes their text.
    auto *edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// The label of a row of the form: the buddy of its first control, so
// Alt+letter and screen readers find the control; each control of the row
// carries its own accessible name.
QLabel *caption(const QString &text, const QList<std::pair<QWidget *, QString>> &controls)
{
    auto *label = new QLabel(text);
    // With an empty list the label gets no buddy, but it is still returned for the layout.
    if (!controls.isEmpty())
        label->setBuddy(controls.first().first);
    for (const auto &[control, name] : controls)
        control->setAccessibleName(name);
    return label;
}

// Rounds to two places before converting to double, then formats with the Turkish locale, so
// 1234.567 becomes "1.234,57".
QString moneyText(Decimal amount)
{
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(amount.rounded(2).toDouble(), 'f', 2);
}

// Opens the list window set up by `setup` and loads its first page; the
// cells of the row the user confirmed, empty when none.
QStringList pickRow(QWidget *parent, int menuId, const std::function<void(TLookUpForm &)> &setup)
{
    // The menu id travels as the "tag" property; setup runs before getLookUpData so the lookup
    // type, search column and emulation fields are set when the first page is fetched.
    TLookUpForm list(parent);
    list.setProperty("tag", menuId);
    setup(list);
    // A negative getLookUpData result returns an empty list without ever showing the dialog, so
    // every caller treats a failed load exactly like a cancel.
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted)
        return {};
    const int row = list.selectedRow();
    if (row < 0)
        return {};
    // Every column is copied; the callers read the id from the first cell, and shopList also reads
    // the fifth.
    QStringList cells;
    for (int column = 0; column < list.grid()->columnCount(); ++column)
        cells.append(list.cellText(row, column));
    return cells;
}

} // namespace

// The wait cursor covers both building and the first loading, because fillChoiceLists and
// SelfInitialize fill combos from definition lists. The grid must exist before buildLineMenu
// attaches its actions, and the combos must be filled before SelfInitialize resets their
// selections.
TVatoffInvoiceForm::TVatoffInvoiceForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent), EmulatedCustomerId(request.EmulatedCustomerId),
      EmulatedShopId(request.EmulatedShopId), EmulatedCustomerName(request.EmulatedCustomerName),
      EmulatedShopName(request.EmulatedShopName), isUpdate(m_document.isUpdate()), VatoffInvoice(m_document.record())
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
    // The window gets a fixed size of at least 980 by 720, larger only when the layout's size hint
    // asks for more.
    setFixedSize(sizeHint().expandedTo(QSize(980, 720)));
    QApplication::restoreOverrideCursor();
}

TVatoffInvoiceForm::~TVatoffInvoiceForm()
{
    // Each record combo is emptied with ClearListWithObjects before the child widgets are
    // destroyed, the same call fillCarriers uses before it refills the carrier list.
    for (RecordComboBox *combo : findChildren<RecordComboBox *>())
        ClearListWithObjects(combo);
}

void TVatoffInvoiceForm::buildHeader(QVBoxLayout *layout)
{
    auto *groups = new QHBoxLayout;

    auto *invoiceGroup = named(new QGroupBox(QStringLiteral("1. Vatoff Fatura Bilgileri"), this), "GroupInvoice");
    auto *invoiceGrid = new QGridLayout(invoiceGroup);
    m_invoiceDate = named(new DateEditEx(invoiceGroup), "InvoiceDate");
    // Its focus-out reaches eventFilter, which shows the day's exchange rates for the date just
    // entered.
    m_invoiceDate->installEventFilter(this);
    m_serial = upperEdit(invoiceGroup, "InvoiceSerial");
    m_serial->setMaximumWidth(60);
    m_invoiceNo = named(new NumberEdit(invoiceGroup), "InvoiceNo");
    // At most nine digits for the invoice number.
    m_invoiceNo->setMaxLength(9);
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(m_serial);
    serialRow->addWidget(m_invoiceNo, 1);
    auto *reference = upperEdit(invoiceGroup, "ReferenceNo");
    auto *rfid = upperEdit(invoiceGroup, "RFIDId");
    auto *representer = upperEdit(invoiceGroup, "Representer");
    auto *note = memo(invoiceGroup, "Note");
    invoiceGrid->addWidget(caption(QStringLiteral("Tarih:"), {{m_invoiceDate, QStringLiteral("Fatura Tarihi")}}), 0, 0);
    invoiceGrid->addWidget(m_invoiceDate, 0, 1);
    invoiceGrid->addWidget(caption(QStringLiteral("Seri / No:"),
                                   {{m_serial, QStringLiteral("Fatura Seri")}, {m_invoiceNo, QStringLiteral("Fatura No")}}),
                           1, 0);
    invoiceGrid->addLayout(serialRow, 1, 1);
    invoiceGrid->addWidget(caption(QStringLiteral("Referans No:"), {{reference, QStringLiteral("Referans No")}}), 2, 0);
    invoiceGrid->addWidget(reference, 2, 1);
    invoiceGrid->addWidget(caption(QStringLiteral("RFID ID:"), {{rfid, QStringLiteral("RFID ID")}}), 3, 0);
    invoiceGrid->addWidget(rfid, 3, 1);
    invoiceGrid->addWidget(caption(QStringLiteral("Plasiyer:"), {{representer, QStringLiteral("Plasiyer")}}), 4, 0);
    invoiceGrid->addWidget(representer, 4, 1);
    invoiceGrid->addWidget(caption(QStringLiteral("Not:"), {{note, QStringLiteral("Not")}}), 5, 0);
    invoiceGrid->addWidget(note, 5, 1);
    groups->addWidget(invoiceGroup);

    auto *touristGroup = named(new QGroupBox(QStringLiteral("2. Turist  Bilgileri"), this), "GroupTourist");
    auto *touristGrid = new QGridLayout(touristGroup);
    m_touristName = upperEdit(touristGroup, "TouristNameSurname");
    m_nationality = named(new RecordComboBox(touristGroup), "TouristNationalityId");
    // touristRows and touristNames run in parallel by index: a row added to one needs its
    // accessible name at the same place in the other.
    const QList<std::pair<QString, QWidget *>> touristRows{
        {QStringLiteral("Adı Soyadı:"), m_touristName},
        {QStringLiteral("Uyruğu:"), m_nationality},
        {QStringLiteral("Pasaport No:"), upperEdit(touristGroup, "TouristPassportId")},
        {QStringLiteral("Adres:"), upperEdit(touristGroup, "TouristAdress")},
        {QStringLiteral("Tel:"), upperEdit(touristGroup, "TouristTelephone")},
        {QStringLiteral("Hotel"), upperEdit(touristGroup, "TouristHotelName")}};
    const QStringList touristNames{QStringLiteral("Turist Adı Soyadı"), QStringLiteral("Uyruğu"), QStringLiteral("Pasaport No"),
                                   QStringLiteral("Adres"), QStringLiteral("Tel"), QStringLiteral("Hotel")};
    for (int row = 0; row < touristRows.size(); ++row) {
        QWidget *control = touristRows.at(row).second;
        touristGrid->addWidget(caption(touristRows.at(row).first, {{control, touristNames.at(row)}}), row, 0);
        touristGrid->addWidget(control, row, 1);
    }
    groups->addWidget(touristGroup);

    auto *exitGroup = named(new QGroupBox(QStringLiteral("3. Turist Çıkış Bilgileri"), this), "GroupExit");
    auto *exitGrid = new QGridLayout(exitGroup);
    // Created as the group reads, row by row: Tab follows the creation order.
    m_custom = named(new RecordComboBox(exitGroup), "CustomId");
    m_destination = named(new RecordComboBox(exitGroup), "DestinationCountryId");
    auto *city = upperEdit(exitGroup, "DestinationCityName");
    m_leavingDate = named(new DateEditEx(exitGroup), "LeavingDate");
    m_leavingTime = named(new QTimeEdit(exitGroup), "LeavingTime");
    m_leavingTime->setDisplayFormat(QStringLiteral("HH:mm"));
    // The index of this combo, 0 to 2, chooses the carrier definition kind in fillCarriers; the
    // entries and that table must stay in the same order.
    m_transportType = named(new IndexComboBox({QStringLiteral("HAVAYOLU"), QStringLiteral("DENIZYOLU"), QStringLiteral("KARAYOLU")},
                                              exitGroup),
                            "TransportTypeId");
    m_carrier = named(new RecordComboBox(exitGroup), "TransportCompanyId");
    auto *journey = upperEdit(exitGroup, "TransportCompanyJourneyNo");
    m_agency = named(new RecordComboBox(exitGroup), "TouristAgencyId");
    auto *guide = upperEdit(exitGroup, "TouristGuideName");
    // Two controls sharing a row with equal stretch.
    auto pair = [](QWidget *left, QWidget *right) {
        auto *row = new QHBoxLayout;
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        return row;
    };
    exitGrid->addWidget(caption(QStringLiteral("Çıkış Kapısı:"), {{m_custom, QStringLiteral("Çıkış Kapısı")}}), 0, 0);
    exitGrid->addWidget(m_custom, 0, 1);
    exitGrid->addWidget(caption(QStringLiteral("Gideceği Ülke / Şehir:"),
                                {{m_destination, QStringLiteral("Gideceği Ülke")}, {city, QStringLiteral("Gideceği Şehir")}}),
                        1, 0);
    exitGrid->addLayout(pair(m_destination, city), 1, 1);
    exitGrid->addWidget(caption(QStringLiteral("Çıkış Tarihi / Saati:"),
                                {{m_leavingDate, QStringLiteral("Çıkış Tarihi")}, {m_leavingTime, QStringLiteral("Çıkış Saati")}}),
                        2, 0);
    exitGrid->addLayout(pair(m_leavingDate, m_leavingTime), 2, 1);
    exitGrid->addWidget(caption(QStringLiteral("Ulaşım Şekli:"), {{m_transportType, QStringLiteral("Ulaşım Şekli")}}), 3, 0);
    exitGrid->addWidget(m_transportType, 3, 1);
    exitGrid->addWidget(caption(QStringLiteral("Firma / Sefer No:"),
                                {{m_carrier, QStringLiteral("Firma")}, {journey, QStringLiteral("Sefer No")}}),
                        4, 0);
    exitGrid->addLayout(pair(m_carrier, journey), 4, 1);
    exitGrid->addWidget(caption(QStringLiteral("Acente / Rehber:"), {{m_agency, QStringLiteral("Acente")}, {guide, QStringLiteral("Rehber")}}),
                        5, 0);
    exitGrid->addLayout(pair(m_agency, guide), 5, 1);
    groups->addWidget(exitGroup);
    layout->addLayout(groups);

    // The carriers follow the transport type, also when the binder sets it.
    connect(m_transportType, &QComboBox::currentIndexChanged, this, [this] { fillCarriers(); });
}

void TVatoffInvoiceForm::buildLines(QTabWidget *tabs)
{
    auto *page = named(new QWidget(tabs), "TabProducts");
    auto *pageLayout = new QVBoxLayout(page);
    // The model holds no lines of its own: the getter hands it a reference to the document's
    // lines, and each grid edit is written back through setLine, so the document stays the only
    // copy.
    m_lines = new DocumentLineModel<R_Data>([this] { return std::cref(m_document.lines()); },
                                            [this](int row, const R_Data &line) { m_document.setLine(row, line); }, this);
    m_grid = named(new RecordGrid(page), "TableProducts");
    m_grid->setRecordModel(m_lines);
    m_grid->setLineEditing(true);
    // Only the code, quantity and unit price columns take edits; the code is limited to five
    // characters.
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
    // addXGridColumn returns the next free column index, so each call places its column right
    // after the previous one and the order of the calls fixes the grid's column positions.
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
    // A committed cell triggers product lookup and totals; Enter in the last column moves on or
    // adds a line.
    connect(m_grid, &RecordGrid::cellCommitted, this, &TVatoffInvoiceForm::lineCommitted);
    connect(m_grid, &RecordGrid::enterInLastColumn, this, &TVatoffInvoiceForm::lastCellEntered);
    pageLayout->addWidget(m_grid);

    // The note of the active line, edited in a small panel.
    m_notePanel = named(new QFrame(page), "ProductNotePanel");
    // The cast reaches QFrame::setFrameShape on the panel that was just created as a QFrame.
    static_cast<QFrame *>(m_notePanel)->setFrameShape(QFrame::StyledPanel);
    auto *noteRow = new QHBoxLayout(m_notePanel);
    m_noteEdit = upperEdit(m_notePanel, "ProductNote");
    auto *noteOk = named(new QPushButton(QStringLiteral("OK"), m_notePanel), "Button_NoteOK");
    noteRow->addWidget(caption(QStringLiteral("Ürün notu:"), {{m_noteEdit, QStringLiteral("Ürün notu")}}));
    noteRow->addWidget(m_noteEdit, 1);
    noteRow->addWidget(noteOk);
    // Both the OK button and Enter in the note edit store the note and close the panel.
    connect(noteOk, &QPushButton::clicked, this, &TVatoffInvoiceForm::acceptNote);
    connect(m_noteEdit, &QLineEdit::returnPressed, this, &TVatoffInvoiceForm::acceptNote);
    // Hidden until productNote opens it for the active line.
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
    // The rate shows four decimals and is read-only: only showPaymentRate writes it.
    m_currencyRate->setDecimals(4);
    m_currencyRate->setReadOnly(true);
    m_paymentType = named(new RecordComboBox(payment), "PaymentId");
    auto *add = named(new QPushButton(QStringLiteral("Ekle"), payment), "Button_AddPayment");
    // Payments are kept by the service as they were given; this window does not enter them.
    add->setEnabled(false);
    // Each label text doubles as its control's accessible name.
    const QList<std::pair<QString, QWidget *>> paymentRows{{QStringLiteral("Ödeme Miktarı"), m_paymentAmount},
                                                           {QStringLiteral("Para Birimi"), m_currency},
                                                           {QStringLiteral("Döviz Kuru"), m_currencyRate},
                                                           {QStringLiteral("Ödeme Şekli"), m_paymentType}};
    for (int row = 0; row < paymentRows.size(); ++row) {
        const auto &[text, control] = paymentRows.at(row);
        paymentGrid->addWidget(caption(text, {{control, text}}), row, 0);
        paymentGrid->addWidget(control, row, 1);
    }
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
    // The payments grid spans rows 0 to 4 of the third column, beside the four entry rows and the
    // button.
    paymentGrid->addWidget(paymentsGrid, 0, 2, 5, 1);
    // activated fires only on the user's choice, not when SelfInitialize or the binder sets the
    // index, so resetting the form asks the service for no rate.
    connect(m_currency, &QComboBox::activated, this, &TVatoffInvoiceForm::showPaymentRate);
    pageLayout->addWidget(payment, 2);

    auto *right = new QVBoxLayout;
    auto *customs = named(new QGroupBox(QStringLiteral("Gümrük Bilgileri"), page), "GroupCustoms");
    auto *customsGrid = new QGridLayout(customs);
    m_approved = named(new QLineEdit(customs), "InvoiceApproved");
    m_approved->setReadOnly(true);
    // The record stores B, E or H; the box shows their texts. openForApproval tests for B and
    // onPrint for E.
    RecordForm::setValueTexts(m_approved, {{QStringLiteral("B"), QStringLiteral("Onay Bekliyor")},
                                           {QStringLiteral("E"), QStringLiteral("Onaylı")},
                                           {QStringLiteral("H"), QStringLiteral("Onaylanmadı")}});
    m_approveDate = named(new DateEditEx(customs), "InvoiceApproveDate");
    auto *approveNo = upperEdit(customs, "InvoiceApproveNo");
    auto *approveStatus = memo(customs, "InvoiceApproveStatus");
    // Customs fill these; the clerk reads them.
    QPalette info = customs->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));
    // Disabled as well as tinted, so none of them can be edited in this window.
    for (QWidget *field : std::initializer_list<QWidget *>{m_approved, m_approveDate, approveNo, approveStatus}) {
        field->setPalette(info);
        field->setEnabled(false);
    }
    auto *approveRow = new QHBoxLayout;
    approveRow->addWidget(m_approveDate);
    approveRow->addWidget(approveNo);
    customsGrid->addWidget(caption(QStringLiteral("Onay Durumu"), {{m_approved, QStringLiteral("Onay Durumu")}}), 0, 0);
    customsGrid->addWidget(m_approved, 0, 1);
    customsGrid->addWidget(caption(QStringLiteral("Onay Tarihi / No"),
                                   {{m_approveDate, QStringLiteral("Onay Tarihi")}, {approveNo, QStringLiteral("Onay No")}}),
                           1, 0);
    customsGrid->addLayout(approveRow, 1, 1);
    customsGrid->addWidget(caption(QStringLiteral("Onay Durumu Açıklaması"), {{approveStatus, QStringLiteral("Onay Durumu Açıklaması")}}),
                           2, 0);
    customsGrid->addWidget(approveStatus, 2, 1);
    right->addWidget(customs);
    auto *explanation = named(new QGroupBox(QStringLiteral("Fatura Açıklama"), page), "GroupInvoiceNote");
    auto *explanationLayout = new QVBoxLayout(explanation);
    auto *invoiceNote = memo(explanation, "InvoiceNote");
    invoiceNote->setMaximumHeight(90);
    invoiceNote->setAccessibleName(QStringLiteral("Fatura Açıklama"));
    explanationLayout->addWidget(invoiceNote);
    right->addWidget(explanation);
    pageLayout->addLayout(right, 1);
    tabs->addTab(page, QStringLiteral("Detaylar"));
}

void TVatoffInvoiceForm::buildFooter(QVBoxLayout *layout)
{
    auto *totals = new QHBoxLayout;
    // Filled by showExchangeRates and cleared by SelfInitialize.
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
    // The buttons take no focus and are not auto-default, so a click leaves the caret in the grid
    // or field and Enter in a field presses none of them; bindButton ties each button to its
    // window key, whose function key the caption names.
    auto button = [this, buttons](const QString &caption, const char *name, WindowKey key) {
        auto *b = named(new QPushButton(caption, this), name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bindButton(b, key);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    // Save and Delete are kept in members; the other buttons are reached only through their window
    // keys.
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
    // Each action belongs to the grid and its shortcut works only while focus is in the grid or
    // its cell editor, so F5 to F10 elsewhere in the window do nothing here. Each slot runs inside
    // callService, like the other calls in this file that may reach the service.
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
    // No shortcut: reached from the grid's context menu only.
    add(QStringLiteral("Ürün Notu"), "M_ProductNote", {}, &TVatoffInvoiceForm::productNote);
    add(QStringLiteral("Hesap Makinesi"), "M_Calculator", {}, &TVatoffInvoiceForm::systemCalculator);
    // Kept so applyEmulation can disable it for company users and shopList can refuse when
    // disabled.
    m_shopListAction = add(QStringLiteral("Şube Listesi"), "M_ShopList", Qt::Key_F9, &TVatoffInvoiceForm::shopList);
    // The actions added above form the grid's right-click menu.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TVatoffInvoiceForm::fillChoiceLists()
{
    // -1 fills every entry of a definition kind, as the currency fallback below shows.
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
    // Indexed by the transport type's combo index: 0 air, 1 sea, 2 road definitions.
    static const int kinds[] = {tdHavaYolu, tdDenizYolu, tdKaraYolu};
    ClearListWithObjects(m_carrier);
    const int type = m_transportType->currentIndex();
    // With no type chosen (index -1, as after SelfInitialize) the carrier list stays empty.
    if (type >= 0 && type < 3)
        FillDefinitionList(m_carrier, kinds[type], -1);
    // No carrier is preselected after the list changes, so a change of type always leaves the
    // carrier to be chosen again.
    m_carrier->setCurrentIndex(-1);
}

// --- state -----------------------------------------------------------------

int TVatoffInvoiceForm::SelfInitialize()
{
    // Puts the window back to a blank new invoice: first tab, empty controls, no combo selection,
    // one cleared document, zero totals.
    m_tabs->setCurrentIndex(0);
    m_invoiceDate->clear();
    m_leavingDate->clear();
    m_approveDate->clear();
    m_leavingTime->setTime(QTime(0, 0));
    // Line edits inside spin boxes, such as those of date and amount edits, are skipped; those
    // controls are reset through their own clear and setValue calls.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->clear();
    }
    for (QPlainTextEdit *edit : findChildren<QPlainTextEdit *>())
        edit->clear();
    // Resetting the transport type runs fillCarriers through the signal; the carrier list is
    // emptied again right after anyway.
    for (QComboBox *combo : findChildren<QComboBox *>())
        combo->setCurrentIndex(-1);
    ClearListWithObjects(m_carrier);
    m_invoiceNo->setValue(0);
    m_paymentAmount->setValue(0);
    m_currencyRate->setValue(0);
    m_ratesInfo->clear();
    m_approved->clear();
    m_notePanel->hide();
    // Fields found unreadable on the last read are forgotten together with what was typed.
    m_unreadable.clear();
    applyEmulation();
    // The document is cleared inside replacing so the grid model resets around the change instead
    // of reading lines that are gone.
    m_lines->replacing([this] { m_document.clear(); });
    m_grid->setCurrentCell(0, ColCode);
    Calculate();
    // During construction the window is not shown yet, so focus is set only on later resets.
    if (isVisible())
        m_invoiceDate->setFocus();
    // Always returns 0.
    return 0;
}

void TVatoffInvoiceForm::applyEmulation()
{
    // A company user sees their company and shop and loses the shop list; a company admin sees the
    // company and keeps the shop list; an emulated window shows the emulated customer and shop
    // instead. With no session both panels show empty names and the shop list stays enabled.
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

// -1 for a null record; otherwise the record becomes the document's blank invoice and 0 is
// returned.
int TVatoffInvoiceForm::clearInvoiceRecord(TVatoffInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    *xInvoiceRec = VatoffInvoiceDocument::blankInvoice();
    return 0;
}

// Record fields this window does not take from a control: ids, the printed names set in onPrint,
// print counters, customer and shop, the totals and their words, and the line and payment lists
// written by the document.
QStringList TVatoffInvoiceForm::unboundInvoiceFields()
{
    return {QStringLiteral("InvoiceId"), QStringLiteral("NationCountry"), QStringLiteral("CustomName"),
            QStringLiteral("DestinationCountry"), QStringLiteral("TransportCompanyCode"), QStringLiteral("TransportCompanyName"),
            QStringLiteral("TouristAgencyCode"), QStringLiteral("TouristAgencyName"), QStringLiteral("InvoicePrinted"),
            QStringLiteral("InvoicePrintedCount"), QStringLiteral("InvoicePrintedBy"), QStringLiteral("InvoicePrintDate"),
            QStringLiteral("CustomerId"), QStringLiteral("CustomerName"), QStringLiteral("ShopId"), QStringLiteral("ShopName"),
            QStringLiteral("CustomerAssistentId"), QStringLiteral("CustomerAssistentName"), QStringLiteral("InvoiceTotal"),
            QStringLiteral("InvoiceVatTotal"), QStringLiteral("InvoiceGrandTotal"), QStringLiteral("InvoiceTotalLetters"),
            QStringLiteral("InvoiceGrandTotalLetters"), QStringLiteral("InvoiceProducts"), QStringLiteral("InvoicePayments")};
}

const QList<R_Data> &TVatoffInvoiceForm::TableData() const
{
    // The document's lines, the same list the grid model reads.
    return m_document.lines();
}

int TVatoffInvoiceForm::activeRow() const
{
    // -1 when the grid has no current row or its row lies past the document's lines, so callers
    // can index the lines without further checks.
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_document.lines().size() ? row : -1;
}

// --- amounts ---------------------------------------------------------------

void TVatoffInvoiceForm::Calculate()
{
    // Tells the model that line values may have changed, so computed cells such as the line total
    // repaint, before the totals are read from the document.
    m_lines->linesChanged();
    const VatoffTotals &totals = m_document.totals();
    m_subTotal->setText(moneyText(totals.subTotal));
    m_vatTotal->setText(moneyText(totals.vatTotal));
    m_grandTotal->setText(moneyText(totals.grandTotal()));
}

// --- record and form ---------------------------------------------------------

int TVatoffInvoiceForm::getValuesFromRecord(const TVatoffInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    const TVatoffInvoice shown = *xInvoiceRec; // may be the document's own
    // The record is replaced inside replacing because its lines come with it and the grid must
    // reset.
    m_lines->replacing([&] { m_document.setRecord(shown); });
    RecordForm::toForm(VatoffInvoice, this);
    // The panels show the customer and shop stored on the invoice, not those of the session.
    showCompanyPanels(VatoffInvoice.CustomerName, VatoffInvoice.ShopName);
    // Values just shown from a record read back cleanly, so no earlier unreadable field stays
    // pending.
    m_unreadable.clear();
    Calculate();
    return 0;
}

void TVatoffInvoiceForm::noneForEmptyCombos(TVatoffInvoice &record) const
{
    // Each listed combo with nothing chosen writes -1 into the record property of the same name as
    // the combo, so m_custom with no selection sets CustomId to -1. The combo's object name must
    // stay equal to the property name for this to reach the right field.
    for (RecordComboBox *combo : {m_nationality, m_custom, m_destination, m_carrier, m_agency}) {
        if (combo->currentIndex() < 0) {
            const int field = TVatoffInvoice::staticMetaObject.indexOfProperty(qPrintable(combo->objectName()));
            TVatoffInvoice::staticMetaObject.property(field).writeOnGadget(&record, -1);
        }
    }
}

// -1 for a null record, otherwise 0 whatever was read. fromForm lists the controls whose text
// could not be read as a number; after the empty combos are set to -1, the document adds its lines
// and totals to the same record.
int TVatoffInvoiceForm::setValuesToRecord(TVatoffInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    QStringList unreadable;
    RecordForm::fromForm(this, *xInvoiceRec, &unreadable);
    noneForEmptyCombos(*xInvoiceRec);
    m_document.writeLinesAndTotals(*xInvoiceRec);
    // Only a read into the window's own record replaces m_unreadable, so filling another record
    // leaves the window's pending problems as they were.
    if (xInvoiceRec == &VatoffInvoice)
        m_unreadable = unreadable;
    return 0;
}

// --- checks ------------------------------------------------------------------

void TVatoffInvoiceForm::showProblem(const DocumentCheck &problem)
{
    // A problem with a line number belongs to the grid: "Miktar" goes to the quantity cell, "Birim
    // Fiyat" to the unit price cell and any other field to the code cell of that line.
    if (problem.line >= 0) {
        const int column = problem.field == QLatin1String("Miktar")        ? ColQuantity
                           : problem.field == QLatin1String("Birim Fiyat") ? ColUnitPrice
                                                                            : ColCode;
        m_grid->setCurrentCell(problem.line, column);
        m_grid->setFocus();
    } else {
        // Header problems are found by field caption; a caption not in this table moves no focus,
        // but the message is still shown.
        const QHash<QString, QWidget *> controls{{QStringLiteral("Fatura Tarihi"), m_invoiceDate},
                                                 {QStringLiteral("Fatura Seri"), m_serial},
                                                 {QStringLiteral("Fatura No"), m_invoiceNo},
                                                 {QStringLiteral("Turist Adı Soyadı"), m_touristName},
                                                 {QStringLiteral("Uyruğu"), m_nationality},
                                                 {QStringLiteral("Gümrük Kapısı"), m_custom}};
        if (QWidget *control = controls.value(problem.field))
            control->setFocus();
    }
    Dialogs::warning(this, kWarning, problem.message);
}

bool TVatoffInvoiceForm::CheckValues()
{
    // The form is read into the record first, so the document checks exactly what is on screen.
    setValuesToRecord(&VatoffInvoice);
    if (!m_unreadable.isEmpty()) {
        // What was typed stays for the clerk to correct; nothing is sent.
        QWidget *control = findChild<QWidget *>(m_unreadable.first());
        // The message names the control by its accessible name, or by its object name when the
        // control is missing or has none.
        const QString caption = control && !control->accessibleName().isEmpty() ? control->accessibleName() : m_unreadable.first();
        if (control)
            control->setFocus();
        Dialogs::warning(this, kWarning, QStringLiteral("Geçersiz sayı: ") + caption);
        return false;
    }
    const TUserSession *session = UserSession();
    // A shop is required unless the user is a company user; with no session it is not required.
    m_document.setShopRequired(session && !session->UserType_CompanyUser);
    const DocumentCheck problem = m_document.check();
    if (problem.ok())
        return true;
    showProblem(problem);
    return false;
}

// --- keys ----------------------------------------------------------------------

void TVatoffInvoiceForm::onNew()
{
    // A new invoice is the same blank state the window starts with.
    SelfInitialize();
}

void TVatoffInvoiceForm::reportResult(const DocumentResult &result)
{
    // Only failures are shown; success is announced by the caller.
    if (!result.ok())
        Dialogs::error(this, QStringLiteral("Hata!!!"), result.text);
}

bool TVatoffInvoiceForm::save()
{
    const DocumentResult result = m_document.save();
    reportResult(result);
    return result.ok();
}

void TVatoffInvoiceForm::onSave()
{
    // A cell still being edited is committed so its value is in the document before the checks.
    m_grid->commitOpenEditor();
    // The emulated ids are kept as text and turned into numbers here; text that is not a number
    // becomes 0.
    if (IsEmulated())
        m_document.actFor(EmulatedCustomerId.toInt(), EmulatedShopId.toInt());
    // Saving happens only after every check passes, and a failed save stops here after its error
    // was shown.
    if (!CheckValues() || !save())
        return;
    AnnounceSaved(QStringLiteral("Fatura ") + VatoffInvoice.InvoiceSerial + QLatin1Char(' ') + VatoffInvoice.InvoiceNo);
    // CloseAfterSave is set by openForApproval, so an invoice opened from the approval grid closes
    // once saved.
    if (CloseAfterSave)
        close();
    else
        SelfInitialize();
}

void TVatoffInvoiceForm::onDelete()
{
    m_grid->commitOpenEditor();
    if (IsEmulated())
        m_document.actFor(EmulatedCustomerId.toInt(), EmulatedShopId.toInt());
    // A new invoice has nothing stored to delete, so the key does nothing.
    if (!isUpdate)
        return;
    if (Dialogs::question(this, kAttention, QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    // The record is refreshed from the form before the document removes it.
    setValuesToRecord(&VatoffInvoice);
    const DocumentResult result = m_document.remove();
    reportResult(result);
    if (!result.ok())
        return;
    if (CloseAfterSave)
        close();
    else
        SelfInitialize();
}

bool TVatoffInvoiceForm::loadInvoice(const QString &invoiceId)
{
    // The window is reset first, so a failed lookup leaves a blank new invoice and not the
    // previous one.
    SelfInitialize();
    bool found = false;
    // Loading replaces the lines, hence the model reset around it.
    m_lines->replacing([&] { found = m_document.load(invoiceId); });
    if (!found) {
        Dialogs::error(this, kAttention, QStringLiteral("Fatura bulunamadı!"));
        return false;
    }
    getValuesFromRecord(&VatoffInvoice);
    // What the window shows, read back in its own forms, is the invoice as
    // loaded: only the clerk's changes count as changes.
    setValuesToRecord(&VatoffInvoice);
    // The state kept here is what changedSinceLoad in onPrint compares with.
    m_document.keepAsLoaded();
    return true;
}

void TVatoffInvoiceForm::onList()
{
    // The list searches on its third column; the first cell of the chosen row is the invoice id
    // passed to loadInvoice.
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
    // From the approval grid the window serves one invoice: saving or deleting closes it, and New,
    // List and Print are off.
    CloseAfterSave = true;
    keyAction(WindowKey::New)->setEnabled(false);
    keyAction(WindowKey::List)->setEnabled(false);
    keyAction(WindowKey::Print)->setEnabled(false);
    bool loaded = false;
    callService(this, [&] { loaded = loadInvoice(invoiceId); });
    // Save and Delete stay usable only for an invoice that loaded, is not locked and still waits
    // for approval; "E" or "H", or a failed load, leaves both disabled. The stored code is trimmed
    // before the comparison.
    const bool waiting = loaded && !locked && VatoffInvoice.InvoiceApproved.trimmed() == QLatin1String("B");
    keyAction(WindowKey::Save)->setEnabled(waiting);
    keyAction(WindowKey::Delete)->setEnabled(waiting);
    return loaded;
}

void TVatoffInvoiceForm::onPrint()
{
    m_grid->commitOpenEditor();
    // Printing checks the form like saving does; a problem stops before any dialog.
    if (!CheckValues())
        return;
    // Whether the print may also store the changes, asked with the approval state and whether the
    // invoice is stored. The local name hides the save method, so the calls below use
    // this->save().
    bool save = printMayStoreChanges(this, VatoffInvoice.InvoiceApproved == QLatin1String("E"), isUpdate);

    const QString formId = choosePrintForm(this, pfVatoffInvoice);
    // An empty form id means the user chose no stationery and nothing is printed.
    if (formId.isEmpty())
        return;

    if (IsEmulated())
        m_document.actFor(EmulatedCustomerId.toInt(), EmulatedShopId.toInt());
    // The record is read again because the dialogs above may have changed focus or values; this
    // also writes the totals that the amounts in words below use.
    setValuesToRecord(&VatoffInvoice);
    const bool changed = m_document.changedSinceLoad();
    // The stationery prints names: those of the entries chosen now, not of
    // what the invoice held when it was read.
    auto chosenName = [](const RecordComboBox *combo) {
        // A combo with no valid current record prints an empty name.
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
    // Anything but acceptance of the preview ends here with nothing stored or counted.
    if (preview.exec() != QDialog::Accepted)
        return;

    const TUserSession *session = UserSession();
    // Only system admins and customs officers make a print count; others print without changing
    // the counter.
    const bool counts = session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
    if (isUpdate) {
        // The changes go in before the print is counted: a printed invoice
        // no longer takes changes.
        if (save && changed)
            save = this->save();
        if (counts) {
            m_document.countPrint();
            m_document.sendPrintCount();
        }
        if (save)
            m_document.keepAsLoaded();
        return;
    }
    if (counts)
        m_document.countPrint(); // a new invoice is stored with its first print
    // A new invoice is stored only when allowed, and the window resets only after the save
    // succeeded.
    if (save && this->save())
        SelfInitialize();
}

// --- line editing ----------------------------------------------------------------

void TVatoffInvoiceForm::lineCommitted(int row, int column)
{
    // For the code column the code the grid edit wrote into the line is handed back to the
    // document through setLineCode; a non-empty code is then looked up as a product, for the
    // emulated customer when emulated and -1 otherwise. A successful fill empties the note editor.
    if (column == ColCode) {
        m_document.setLineCode(row, m_document.lines().value(row).ProductCode);
        const QString code = m_document.lines().value(row).ProductCode;
        if (!code.isEmpty()) {
            callService(this, [&] {
                if (m_document.fillLineWithProduct(row, -1, code, IsEmulated() ? EmulatedCustomerId.toInt() : -1))
                    m_noteEdit->clear();
            });
        }
    }
    // Totals refresh after every committed cell, whatever the column.
    Calculate();
}

void TVatoffInvoiceForm::lastCellEntered(int row)
{
    // Enter in the last column of the last line appends a new line; on any other line it moves to
    // the code cell of the next one.
    if (row == m_document.lines().size() - 1)
        addLine();
    else
        m_grid->setCurrentCell(row + 1, ColCode);
}

void TVatoffInvoiceForm::addLine()
{
    // The open cell is committed first so its value is in the line before the grid changes.
    m_grid->commitOpenEditor();
    int row = 0;
    // appendLine returns the new row's index, and appending lets the model insert that row.
    m_lines->appending([&] { row = m_document.appendLine(); });
    m_grid->setCurrentCell(row, ColCode);
    m_grid->setFocus();
}

void TVatoffInvoiceForm::deleteLine()
{
    m_grid->commitOpenEditor();
    if (Dialogs::question(this, kAttention, QStringLiteral("Aktif satırı silmek istediğinizden eminmisiniz?")) != QMessageBox::Yes)
        return;
    const int row = activeRow();
    if (m_document.lines().size() <= 1) {
        m_document.removeLine(0); // the only line is emptied
        m_grid->setCurrentCell(0, ColCode);
    } else if (row >= 0) {
        m_lines->removing(row, [&] { m_document.removeLine(row); });
        // The cursor goes to the row above the removed one, or stays on row 0: removing row 3
        // leaves it on row 2, removing row 0 on row 0.
        m_grid->setCurrentCell(qMax(0, row - 1), ColCode);
    }
    // Totals refresh whichever branch ran, even when nothing was removed.
    Calculate();
}

void TVatoffInvoiceForm::productList()
{
    m_grid->commitOpenEditor();
    const int row = activeRow();
    // Without an active line there is nothing to fill, so the list is not opened.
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
    // The first cell of the chosen row is the product id; the line is filled by id with no code
    // and no customer.
    if (m_document.fillLineWithProduct(row, chosen.first().toInt(), QString(), -1))
        m_noteEdit->clear();
    Calculate();
    // The cursor moves on to the quantity, the next value the clerk enters.
    m_grid->setCurrentCell(row, ColQuantity);
}

void TVatoffInvoiceForm::shopList()
{
    // Also reached by a direct call, so the disabled state is checked here too.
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
    // The chosen row must have at least five cells: the shop id is read from the first and the
    // shop name from the fifth.
    if (chosen.size() < 5)
        return;
    VatoffInvoice.ShopId = chosen.at(0).toInt();
    VatoffInvoice.ShopName = chosen.at(4);
    m_shopPanel->setText(QStringLiteral("Şube: ") + VatoffInvoice.ShopName);
    // An emulated window also takes the chosen shop as its emulated shop, so later actFor calls
    // act for it.
    if (IsEmulated()) {
        EmulatedShopId = chosen.at(0);
        EmulatedShopName = VatoffInvoice.ShopName;
    }
}

void TVatoffInvoiceForm::currencyCalculator()
{
    m_grid->commitOpenEditor();
    const int row = activeRow();
    // The calculator converts at the invoice date's rate, so an empty date stops before it opens.
    if (m_invoiceDate->isEmpty()) {
        Dialogs::error(this, QStringLiteral("!!!"), QStringLiteral("Fatura Tarihi geçersiz!"));
        return;
    }
    TCurrencyCalculator calculator(this);
    calculator.xCurrencyDate = m_invoiceDate->date();
    calculator.copyCurrencies(m_currency);
    calculator.exec();
    // The result is applied only when positive and when a line was active before the calculator
    // opened; otherwise the calculator is just a look-up.
    if (calculator.xCurrencyValue > 0 && row >= 0) {
        // A price has four places; the calculator's product may have more.
        m_document.setLinePrice(row, calculator.xCurrencyValue);
        m_lines->linesChanged();
    }
}

void TVatoffInvoiceForm::productNote()
{
    m_grid->commitOpenEditor();
    const int row = activeRow();
    if (row < 0)
        return;
    // The panel opens with the active line's current note.
    m_noteEdit->setText(m_document.lines().at(row).ProductNote);
    m_notePanel->show();
    m_noteEdit->setFocus();
}

void TVatoffInvoiceForm::acceptNote()
{
    // The note goes to the line active when it is accepted; with none it is dropped, and the panel
    // closes either way.
    const int row = activeRow();
    if (row >= 0) {
        m_document.setLineNote(row, m_noteEdit->text());
        m_lines->linesChanged();
    }
    m_notePanel->hide();
    m_grid->setFocus();
}

void TVatoffInvoiceForm::systemCalculator()
{
    // The first of these programs that is found on the path and starts wins; the message shows
    // only when none did.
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
    // Leaving the invoice date shows that day's exchange rates; the event is always passed on to
    // the base class.
    if (watched == m_invoiceDate && event->type() == QEvent::FocusOut)
        callService(this, [this] { showExchangeRates(); });
    return MdiChildWindow::eventFilter(watched, event);
}

void TVatoffInvoiceForm::showExchangeRates()
{
    const TUserSession *session = UserSession();
    const QDate date = m_invoiceDate->date();
    // Rates are shown only for a new invoice with a valid date, to a company admin or company
    // user; in every other case the line is cleared.
    if (isUpdate || !date.isValid() || !session || !(session->UserType_CompanyAdmin || session->UserType_CompanyUser)) {
        m_ratesInfo->clear();
        return;
    }
    // A date in the future returns without clearing, so the rates shown before stay on screen.
    if (date > QDate::currentDate())
        return;
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // The currency of a code as this server defines it; the operator's own ids otherwise.
    auto rate = [&](const QString &code, int operatorId) {
        int currencyId = operatorId;
        // When several currencies share a code the last one in the combo wins; codes are compared
        // trimmed.
        for (int i = 0; i < m_currency->count(); ++i) {
            const TDefinition currency = m_currency->record(i).value<TDefinition>();
            if (currency.xCode.trimmed() == code)
                currencyId = currency.xID;
        }
        // The rate is shown with four decimals in Turkish format.
        return turkish.toString(GetCurrencyRateValue(currencyId, date), 'f', 4);
    };
    // The line reads the date in short Turkish format, then one rate each for USD, EUR and GBP.
    m_ratesInfo->setText(turkish.toString(date, QLocale::ShortFormat) + QStringLiteral(" tarihindeki TCMB kurları: ")
                         + QStringLiteral("1 USD = ") + rate(QStringLiteral("USD"), 12) + QStringLiteral(" TL;  ")
                         + QStringLiteral("1 EUR = ") + rate(QStringLiteral("EUR"), 13) + QStringLiteral(" TL;  ")
                         + QStringLiteral("1 GBP = ") + rate(QStringLiteral("GBP"), 33771) + QStringLiteral(" TL"));
}

void TVatoffInvoiceForm::showPaymentRate()
{
    const QVariant key = m_currency->currentKey();
    // No currency chosen: the rate box keeps its value.
    if (!key.isValid())
        return;
    // The rate is that of the chosen currency on the invoice date.
    callService(this, [&] { m_currencyRate->setValue(GetCurrencyRateValue(key.toInt(), m_invoiceDate->date())); });
}
