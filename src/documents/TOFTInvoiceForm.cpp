/*
 * Runs the special invoice window: three header groups (manufacturer invoice, buyer and special
 * invoice, exit customs declaration), an editable product grid over OFTInvoiceDocument's line
 * model, totals, and a status bar of manufacturer, quantity/weight and exchange-rate panels.
 * Header widgets are bound to record fields through RecordForm. setValuesToRecord and
 * getValuesFromRecord move data between the screen and m_doc.record(), and Calculate shows the
 * document's amounts. Whether the user is on the customs side decides which customs fields are
 * enabled, which customs values a save keeps, and whether printing is counted. loadChoices fills
 * the combos and resets the form before use. Save, delete and print each go through CheckValues
 * and the invoice's approved and printed flags.
 */
#include "TOFTInvoiceForm.h"

#include "AmountWords.h"
#include "ChoiceLists.h"
#include "InvoicePrinting.h"
#include "NumberFormat.h"
#include "RecordFormBinder.h"
#include "ServiceCall.h"
#include "TForm_DIIB.h"
#include "TLookUpForm.h"
#include "TPrintPreviewForm.h"
#include "TUserSession.h"
#include "VelstorCodes.h"
#include "VelstorEnums.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kAttention = QStringLiteral("Dikkat!!!");
const QString kMakerPanel = QStringLiteral("İmalatçı Ünvanı : ");

// True for a system admin or a custom officer. Without a session the user counts as company side.
bool onCustomsSide()
{
    const TUserSession *session = UserSession();
    return session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
}

// Gives an empty name when no definition is selected, so the name fields in setValuesToRecord are
// cleared for unchosen combos.
QString definitionName(const RecordComboBox *combo)
{
    return combo->currentRecord().isValid() ? combo->currentRecordAs<TDefinition>().xName : QString();
}

// Gives -1 when nothing is selected. refreshRate treats any value of 0 or less as no currency.
int definitionId(const RecordComboBox *combo)
{
    return combo->currentRecord().isValid() ? combo->currentRecordAs<TDefinition>().xID : -1;
}

} // namespace

TOFTInvoiceForm::TOFTInvoiceForm(const WindowRequest &request, QWidget *parent) : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TOFTInvoiceForm"));
    setWindowTitle(QStringLiteral("Qelt Özel Fatura"));
    // Read once here and handed to the document, so the role in force when the window opened
    // governs the whole session of this window.
    m_customsSide = onCustomsSide();
    m_doc.setCustomsSide(m_customsSide);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    buildHeader(layout);
    buildLines(layout);

    auto *bottom = new QHBoxLayout;
    const auto button = [this, bottom](const QString &text, const char *name, WindowKey key) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::TabFocus);
        bindButton(b, key);
        bottom->addWidget(b);
    };
    button(QStringLiteral("Yeni - F4"), "Button_New", WindowKey::New);
    button(QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save);
    button(QStringLiteral(" Listele - F8"), "Button_Lookup", WindowKey::List);
    button(QStringLiteral("Sil - F3"), "Button_Delete", WindowKey::Delete);
    button(QStringLiteral("Yazdır - F12"), "Button_Print", WindowKey::Print);
    // Unlike the others, the DİİB button is not bound to a WindowKey. It and its own F10 action
    // below both open showDIIB directly.
    auto *diib = new QPushButton(QStringLiteral("DİİB Bilgileri - F10"), this);
    diib->setObjectName(QStringLiteral("Button_DIIB"));
    diib->setFocusPolicy(Qt::TabFocus);
    bottom->addWidget(diib);
    button(QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close);
    lblDIIBVar = new QLabel(this);
    lblDIIBVar->setObjectName(QStringLiteral("lblDIIBVar"));
    bottom->addWidget(lblDIIBVar, 1);
    layout->addLayout(bottom);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    // The panels are used as: 0 for the manufacturer's title, 1 for quantity and weight totals, 2
    // for the exchange rate.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(m_panels[i], 1);
    }
    status->setSizeGripEnabled(false);
    layout->addWidget(status);

    // Created as a child dialog, which is why SelfInitialize skips its UpperCaseEdits and clears
    // it through clearValues instead.
    DIIBForm = new TForm_DIIB(this);
    auto *diibKey = new QAction(this);
    diibKey->setShortcut(Qt::Key_F10);
    // F10 answers only while focus is inside this window, so other open windows keep their own
    // F10.
    diibKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(diibKey);
    connect(diibKey, &QAction::triggered, this, &TOFTInvoiceForm::showDIIB);
    connect(diib, &QPushButton::clicked, this, &TOFTInvoiceForm::showDIIB);

    // Changing the currency or finishing either the special-invoice date or the
    // manufacturer-invoice date fetches the rate again and recalculates the totals.
    connect(ComboBox_Doviz, &QComboBox::activated, this, [this] { callService(this, [this] { refreshRate(); }); });
    for (DateEditEx *date : {Edit_OFTInvoiceDate, Edit_SupplierInvoiceDate})
        connect(date, &QDateEdit::editingFinished, this, [this] { callService(this, [this] { refreshRate(); }); });
    setFixedSize(1000, 720);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
}

void TOFTInvoiceForm::buildHeader(QVBoxLayout *layout)
{
    // Widgets created with a null field are named but not bound to any record field. The
    // total-value box is created that way and is filled only by Calculate.
    const auto bound = [this](QWidget *widget, const char *name, const char *field) {
        widget->setObjectName(QLatin1String(name));
        if (field)
            RecordForm::bindField(widget, field);
        return widget;
    };
    const auto upper = [&](const char *name, const char *field) {
        return static_cast<QLineEdit *>(bound(new UpperCaseEdit(this), name, field));
    };
    const auto number = [&](const char *name, const char *field) {
        QLineEdit *edit = upper(name, field);
        // Allows up to 15 digits and nothing else, so "12A" or a 16th digit is refused while
        // typing.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), edit));
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    const auto date = [&](const char *name, const char *field) {
        return static_cast<DateEditEx *>(bound(new DateEditEx(this), name, field));
    };
    const auto combo = [&](const char *name, const char *field) {
        return static_cast<RecordComboBox *>(bound(new RecordComboBox(this), name, field));
    };
    const auto group = [this](const QString &title) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(6, 4, 6, 4);
        return std::make_pair(box, grid);
    };
    // Without b, widget a spans two columns. With b, a and b sit side by side. When a customs list
    // is given, the label and both widgets join it (a twice when there is no b), so
    // enableCustomsFields can enable or disable the whole row.
    const auto row = [this](QGridLayout *grid, int r, int c, const QString &caption, QWidget *a, QWidget *b = nullptr,
                            QList<QWidget *> *customs = nullptr) {
        auto *label = new QLabel(caption, this);
        grid->addWidget(label, r, c);
        grid->addWidget(a, r, c + 1, 1, b ? 1 : 2);
        if (b)
            grid->addWidget(b, r, c + 2);
        if (customs)
            *customs << label << a << (b ? b : a);
    };

    auto [maker, makerGrid] = group(QStringLiteral("1. İmalatçı Fatura Bilgileri"));
    Edit_SupplierInvoiceDate = date("Edit_SupplierInvoiceDate", "IMALATCI_FATURA_TARIHI");
    row(makerGrid, 0, 0, QStringLiteral("Fatura Tarihi:"), Edit_SupplierInvoiceDate);
    row(makerGrid, 1, 0, QStringLiteral("Fatura Seri / No:"), upper("Edit_SupplierSerial", "IMALATCI_FATURA_SERISI"),
        number("Edit_SupplierInvoiceNo", "IMALATCI_FATURA_NUMARASI"));
    Edit_WaybillDate = date("Edit_WaybillDate", "IMALATCI_IRSALIYE_TARIHI");
    row(makerGrid, 2, 0, QStringLiteral("İrsaliye Tarihi:"), Edit_WaybillDate);
    row(makerGrid, 3, 0, QStringLiteral("İrsaliye Seri / No:"), upper("Edit_WaybillSerial", "IMALATCI_IRSALIYE_SERISI"),
        number("Edit_WaybillNo", "IMALATCI_IRSALIYE_NUMARASI"));
    row(makerGrid, 4, 0, QStringLiteral("Yan Sanayici:"), upper("Edit_SubsidiarySupplier", "YAN_SANAYICI"));
    ComboBox_CargoCompany = combo("ComboBox_CargoCompany", "KARGO_FIRMASI_ID");
    row(makerGrid, 5, 0, QStringLiteral("Kargo Adı:"), ComboBox_CargoCompany);
    row(makerGrid, 6, 0, QStringLiteral("Koli Sayısı / No:"), number("Edit_BoxCount", "KOLI_SAYISI"),
        upper("Edit_BoxNumber", "KOLI_NUMARASI"));

    // In this group the name, passport, special-invoice date and serial/number rows are
    // customs-side only. Nationality and the special note stay editable for everyone.
    auto [buyer, buyerGrid] = group(QStringLiteral("2. Alıcı && Özel Fatura Bilgileri"));
    row(buyerGrid, 0, 0, QStringLiteral("Adı Soyadı:"), upper("Edit_TouristNameSurname", "TURIST_ADI"), nullptr,
        &m_customsWidgets);
    ComboBox_TouristNationality = combo("ComboBox_TouristNationality", "UYRUK_ID");
    row(buyerGrid, 1, 0, QStringLiteral("Uyruğu:"), ComboBox_TouristNationality);
    row(buyerGrid, 2, 0, QStringLiteral("Pasaport No:"), upper("Edit_TouristPassportNo", "PASAPORT_NO"), nullptr,
        &m_customsWidgets);
    Edit_OFTInvoiceDate = date("Edit_OFTInvoiceDate", "FATURA_TARIHI");
    row(buyerGrid, 3, 0, QStringLiteral("Özel Fatura Tarihi:"), Edit_OFTInvoiceDate, nullptr, &m_customsWidgets);
    row(buyerGrid, 4, 0, QStringLiteral("Fatura Seri / No:"), upper("Edit_OFTInvoiceSerial", "FATURA_SERISI"),
        number("Edit_OFTInvoiceNo", "FATURA_NUMARASI"), &m_customsWidgets);
    row(buyerGrid, 5, 0, QStringLiteral("Özel Not:"), upper("Edit_SpecialNote", "OZEL_NOT"));

    auto [customs, customsGrid] = group(QStringLiteral("3. Çıkış Gümrük Beyanı"));
    ComboBox_DeclaredBy = combo("ComboBox_DeclaredBy", "BEYANDA_BULUNAN_ID");
    row(customsGrid, 0, 0, QStringLiteral("Beyanda Bulunan:"), ComboBox_DeclaredBy, nullptr, &m_customsWidgets);
    ComboBox_ExportCountry = combo("ComboBox_ExportCountry", "ESYANIN_GIDECEGI_ULKE_ID");
    row(customsGrid, 1, 0, QStringLiteral("Eşyanın Gideceği Ülke:"), ComboBox_ExportCountry, nullptr, &m_customsWidgets);
    Edit_TotalInvoiceValue = static_cast<AmountEdit *>(bound(new AmountEdit(this), "Edit_TotalInvoiceValue", nullptr));
    Edit_TotalInvoiceValue->setReadOnly(true);
    ComboBox_Doviz = combo("ComboBox_Doviz", "FATURA_DOVIZ_ID");
    row(customsGrid, 2, 0, QStringLiteral("Eşyanın Kıymeti:"), Edit_TotalInvoiceValue, ComboBox_Doviz);
    Edit_DeclarationDate = date("Edit_DeclarationDate", "BEYAN_TARIHI");
    row(customsGrid, 3, 0, QStringLiteral("Beyan Tarihi:"), Edit_DeclarationDate, nullptr, &m_customsWidgets);
    ComboBox_CustomGate = combo("ComboBox_CustomGate", "GUMRUK_KAPISI_ID");
    row(customsGrid, 4, 0, QStringLiteral("Gümrük Kapısı:"), ComboBox_CustomGate, nullptr, &m_customsWidgets);
    // Approval date and number are read-only. A customs user's approval number still reaches
    // setValuesToRecord, where it marks the invoice approved.
    Edit_CustomApprovalDate = date("Edit_CustomApprovalDate", "ONAY_TARIHI");
    Edit_CustomApprovalDate->setReadOnly(true);
    Edit_CustomApprovalNo = upper("Edit_CustomApprovalNo", "ONAY_NO");
    Edit_CustomApprovalNo->setReadOnly(true);
    row(customsGrid, 5, 0, QStringLiteral("Onay Tarihi / No:"), Edit_CustomApprovalDate, Edit_CustomApprovalNo,
        &m_customsWidgets);

    auto *groups = new QHBoxLayout;
    groups->addWidget(maker);
    groups->addWidget(buyer);
    groups->addWidget(customs);
    layout->addLayout(groups);
}

void TOFTInvoiceForm::buildLines(QVBoxLayout *layout)
{
    // The grid edits m_doc.lines() directly, so committed cells are already in the document when
    // Calculate runs.
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("TableProducts"));
    m_grid->setRecordModel(&m_doc.lines());
    m_grid->setLineEditing(true);
    connect(m_grid, &RecordGrid::cellCommitted, this, &TOFTInvoiceForm::lineCommitted);
    // Pressing Enter in the last column of the last row appends a new line. On any other row it
    // moves to the next row's code column.
    connect(m_grid, &RecordGrid::enterInLastColumn, this, [this](int row) {
        if (row == m_doc.lines().rowCount() - 1)
            Table_AddLine();
        else
            m_grid->setCurrentCell(row + 1, OFTInvoiceDocument::ColCode);
    });
    // Each action lives on the grid, fires only while the grid has focus, and shows in its
    // right-click menu. The member slot runs inside callService like the other service-backed
    // handlers.
    const auto add = [this](const QString &text, const char *name, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, m_grid);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, slot] { callService(this, [this, slot] { (this->*slot)(); }); });
        m_grid->addAction(action);
    };
    add(QStringLiteral("Satır Ekle"), "M_AddLine", Qt::Key_F5, &TOFTInvoiceForm::Table_AddLine);
    add(QStringLiteral("Satır Sil"), "M_DeleteLine", Qt::Key_F6, &TOFTInvoiceForm::Table_DeleteLine);
    add(QStringLiteral("Ürün Listesi"), "M_ProductList", Qt::Key_F7, &TOFTInvoiceForm::productList);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_grid, 1);

    auto *totals = new QHBoxLayout;
    totals->addStretch();
    const auto total = [this, totals](const QString &caption, const char *name) {
        auto *edit = new AmountEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        totals->addWidget(new QLabel(caption, this));
        totals->addWidget(edit);
        return edit;
    };
    Edit_SubTotal = total(QStringLiteral("Matrah:"), "Edit_SubTotal");
    Edit_VATTotal = total(QStringLiteral("KDV Toplamı:"), "Edit_VATTotal");
    Edit_GrandTotal = total(QStringLiteral("Genel Toplam"), "Edit_GrandTotal");
    layout->addLayout(totals);
}

void TOFTInvoiceForm::loadChoices()
{
    FillDefinitionList(ComboBox_DeclaredBy, tdBeyandaBulunan, -1);
    // Currencies are first filled with filter 1. Only if that yields none are they filled again
    // with -1, as the comment below says.
    FillDefinitionList(ComboBox_Doviz, tdDoviz, 1);
    // A server that files no currency under 1 offers all of them.
    if (ComboBox_Doviz->count() == 0)
        FillDefinitionList(ComboBox_Doviz, tdDoviz, -1);
    FillDefinitionList(ComboBox_CargoCompany, tdKargoFirmasi, -1);
    FillDefinitionList(ComboBox_CustomGate, tdGumruk, -1);
    FillDefinitionList(ComboBox_ExportCountry, tdUlke, -1);
    // The nationality list copies the country entries together with their records instead of
    // fetching countries a second time.
    for (int i = 0; i < ComboBox_ExportCountry->count(); ++i)
        ComboBox_TouristNationality->addRecord(ComboBox_ExportCountry->itemText(i), ComboBox_ExportCountry->record(i));
    SelfInitialize();
}

void TOFTInvoiceForm::enableCustomsFields()
{
    for (QWidget *widget : m_customsWidgets)
        widget->setEnabled(m_customsSide);
}

int TOFTInvoiceForm::SelfInitialize()
{
    // Order matters here. The document is cleared before the emulated FATURA_FIRMA_ID is set, so
    // that id survives. Every UpperCaseEdit outside the DİİB dialog is emptied, because that
    // dialog is cleared through its own clearValues. The combos are unselected first, and only
    // then are country and nationality preselected to "RUSYA FEDERASYONU" when that entry exists.
    m_doc.clear();
    for (DateEditEx *date : {Edit_OFTInvoiceDate, Edit_SupplierInvoiceDate, Edit_WaybillDate, Edit_CustomApprovalDate,
                             Edit_DeclarationDate})
        date->clear();
    for (QLineEdit *edit : findChildren<UpperCaseEdit *>()) {
        if (!DIIBForm || !DIIBForm->isAncestorOf(edit))
            edit->clear();
    }
    for (RecordComboBox *combo : {ComboBox_CargoCompany, ComboBox_TouristNationality, ComboBox_DeclaredBy,
                                  ComboBox_ExportCountry, ComboBox_Doviz, ComboBox_CustomGate})
        combo->setCurrentIndex(-1);
    enableCustomsFields();
    const TUserSession *session = UserSession();
    m_panels[0]->setText(kMakerPanel + (session ? session->LoginInfo.UserCompanyName : QString()));
    if (IsEmulated()) {
        // A user of no company writes the invoice of the manufacturer chosen on opening.
        m_doc.record().FATURA_FIRMA_ID = request().EmulatedCustomerId.toInt();
        m_panels[0]->setText(kMakerPanel + request().EmulatedCustomerName);
    }
    // Placeholder text until showRatePanel writes the real currency and rate.
    m_panels[2]->setText(QStringLiteral("1 USD = 0.0000 TL"));
    lblDIIBVar->clear();
    DIIBForm->clearValues();
    Calculate();
    for (RecordComboBox *combo : {ComboBox_ExportCountry, ComboBox_TouristNationality}) {
        const int russia = combo->findText(QStringLiteral("RUSYA FEDERASYONU"));
        if (russia >= 0)
            combo->setCurrentIndex(russia);
    }
    if (isVisible())
        Edit_SupplierInvoiceDate->setFocus();
    return 0;
}

// Recomputes the document, then writes its amounts into the read-only edits and the
// quantity/weight panel. The goods value shown in the customs group comes from the document as
// well, not from a bound field.
void TOFTInvoiceForm::Calculate()
{
    m_doc.calculate();
    const OFTInvoiceAmounts &a = m_doc.amounts();
    Edit_SubTotal->setValue(a.subTotal.toDouble());
    Edit_VATTotal->setValue(a.vatTotal.toDouble());
    Edit_GrandTotal->setValue(a.grandTotal.toDouble());
    Edit_TotalInvoiceValue->setValue(m_doc.goodsValue().toDouble());
    m_panels[1]->setText(QStringLiteral("Toplam Miktar: ")
                         + FormatNumberMask(a.totalQuantity.toDouble(), QStringLiteral("#,##0.00"))
                         + QStringLiteral(" Toplam Ağırlık: ")
                         + FormatNumberMask(a.totalWeight.toDouble(), QStringLiteral("#,##0.00")));
}

void TOFTInvoiceForm::showRatePanel()
{
    // Falls back to "USD" as the label when no currency is chosen. The rate shown is the
    // document's, with four decimals.
    const QString code = ComboBox_Doviz->currentRecord().isValid() ? ComboBox_Doviz->currentRecordAs<TDefinition>().xCode
                                                                    : QStringLiteral("USD");
    m_panels[2]->setText(QStringLiteral("1 ") + code + QStringLiteral(" = ")
                         + FormatNumberMask(m_doc.rate().toDouble(), QStringLiteral("#,##0.0000")) + QStringLiteral(" TL"));
}

void TOFTInvoiceForm::refreshRate()
{
    // Does nothing until a currency is chosen. Otherwise the screen is copied into the record
    // first, so the rate lookup works from the dates and currency currently shown.
    const int currency = definitionId(ComboBox_Doviz);
    if (currency <= 0)
        return;
    setValuesToRecord(&m_doc.record());
    m_doc.setRate(m_doc.rateOn(currency));
    showRatePanel();
    Calculate();
}

int TOFTInvoiceForm::getValuesFromRecord(const TOFTInvoice *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    // After the fields are filled, the DİİB dialog and label, the manufacturer panel (from the
    // record's stored title), the totals and the rate panel are all refreshed from the same
    // record.
    RecordForm::toForm(*xInvoiceRec, this);
    DIIBForm->showInvoice(*xInvoiceRec);
    showDIIBLabel();
    m_panels[0]->setText(kMakerPanel + xInvoiceRec->FATURA_FIRMA_UNVANI);
    Calculate();
    showRatePanel();
    return 0;
}

int TOFTInvoiceForm::setValuesToRecord(TOFTInvoice *r)
{
    if (!r)
        return -1;
    // Commits a half-typed grid cell so it is part of the record being built.
    m_grid->commitOpenEditor();
    // An empty date box is no date, whatever the record held.
    for (QDate *date : {&r->FATURA_TARIHI, &r->IMALATCI_FATURA_TARIHI, &r->IMALATCI_IRSALIYE_TARIHI, &r->BEYAN_TARIHI,
                        &r->ONAY_TARIHI})
        *date = QDate();
    // Taken after the dates are reset but before the ids are reset, so `before` still holds the
    // customs ids as they were when this call began.
    const TOFTInvoice before = *r;
    // An unchosen combo names no definition.
    for (int *id : {&r->KARGO_FIRMASI_ID, &r->UYRUK_ID, &r->BEYANDA_BULUNAN_ID, &r->ESYANIN_GIDECEGI_ULKE_ID,
                    &r->GUMRUK_KAPISI_ID, &r->FATURA_DOVIZ_ID})
        *id = -1;
    RecordForm::fromForm(this, *r);
    DIIBForm->readInto(*r);
    // A company-side user's disabled customs combos never overwrite the stored declaration. A
    // customs user who has filled the approval number marks the invoice approved.
    if (!m_customsSide) {
        // The customs part is not the company's; only a chosen nationality goes.
        r->BEYANDA_BULUNAN_ID = before.BEYANDA_BULUNAN_ID;
        r->ESYANIN_GIDECEGI_ULKE_ID = before.ESYANIN_GIDECEGI_ULKE_ID;
        r->GUMRUK_KAPISI_ID = before.GUMRUK_KAPISI_ID;
    } else if (!Edit_CustomApprovalNo->text().trimmed().isEmpty()) {
        r->ONAYLANDI = QStringLiteral("E");
    }
    r->UYRUK_ULKE = definitionName(ComboBox_TouristNationality);
    r->KARGO_ADI = definitionName(ComboBox_CargoCompany);
    r->BEYANDA_BULUNAN_ADI = definitionName(ComboBox_DeclaredBy);
    r->ESYANIN_GIDECEGI_ULKE = definitionName(ComboBox_ExportCountry);
    r->GUMRUK_KAPISI = definitionName(ComboBox_CustomGate);
    // With no currency chosen the previous currency code stays in the record.
    if (ComboBox_Doviz->currentRecord().isValid())
        r->FATURA_DOVIZ_KODU = ComboBox_Doviz->currentRecordAs<TDefinition>().xCode;
    // Lines are copied only into the document's own record. Any other record passed in gets header
    // fields only.
    if (r == &m_doc.record())
        m_doc.linesToRecord();
    return 0;
}

void TOFTInvoiceForm::showProblem(const DocumentCheck &problem)
{
    // A problem in the lines puts the grid cursor on the offending cell. Currency and waybill-date
    // problems focus their controls. Other problems only show the warning.
    if (m_doc.problemRow() >= 0) {
        m_grid->setCurrentCell(m_doc.problemRow(), m_doc.problemColumn());
        m_grid->setFocus();
    } else if (problem.field == QLatin1String("Döviz")) {
        ComboBox_Doviz->setFocus();
    } else if (problem.field.contains(QLatin1String("İrsaliye Tarihi"))) {
        Edit_WaybillDate->setFocus();
    }
    Dialogs::warning(this, kAttention, problem.message);
}

bool TOFTInvoiceForm::CheckValues()
{
    setValuesToRecord(&m_doc.record());
    const DocumentCheck problem = m_doc.check();
    if (problem.ok())
        return true;
    showProblem(problem);
    return false;
}

void TOFTInvoiceForm::Table_Clear()
{
    m_doc.clearLines();
    Calculate();
}

void TOFTInvoiceForm::Table_AddLine()
{
    // The open editor is committed before appending, so its text lands in its own row and not in
    // the new one.
    m_grid->commitOpenEditor();
    const int row = m_doc.lines().appendRecord(OFTInvoiceLine{});
    m_grid->setCurrentCell(row, OFTInvoiceDocument::ColCode);
    m_grid->setFocus();
}

void TOFTInvoiceForm::Table_DeleteLine()
{
    m_grid->commitOpenEditor();
    if (Dialogs::question(this, kAttention, QStringLiteral("Aktif satırı silmek istediğinizden eminmisiniz?"))
        != QMessageBox::Yes)
        return;
    const int row = m_grid->currentRow();
    // With one row (or none) left, deleting clears all lines instead of removing a row. Otherwise
    // the current row is removed only if one is selected.
    if (m_doc.lines().rowCount() <= 1)
        m_doc.clearLines();
    else if (row >= 0)
        m_doc.lines().removeRecord(row);
    Calculate();
}

void TOFTInvoiceForm::lineCommitted(int row, int column)
{
    // Only a committed product code triggers the product fetch, and a blank code is skipped. Every
    // column commit recalculates the totals, so changes to quantity or price show at once.
    if (column == OFTInvoiceDocument::ColCode) {
        callService(this, [&] {
            OFTInvoiceLine line = m_doc.lines().recordAt(row);
            const QString code = line.UrunKodu.trimmed();
            if (code.isEmpty())
                return;
            if (!m_doc.fillLineWithProduct(row, -1, code))
                Dialogs::warning(this, kAttention, QStringLiteral("Ürün bulunamadı: ") + code);
        });
    }
    Calculate();
}

void TOFTInvoiceForm::productList()
{
    m_grid->commitOpenEditor();
    // With no current row, the product goes into row 0. Cell 0 of the picked row is the product
    // id, and the code argument is left empty so the id is used. The cursor then moves to
    // quantity.
    const int row = qMax(0, m_grid->currentRow());
    const auto cells = pickLookUpRow(this, lkOFTProducts);
    if (!cells)
        return;
    m_doc.fillLineWithProduct(row, cells->value(0).toInt(), QString());
    Calculate();
    m_grid->setCurrentCell(row, OFTInvoiceDocument::ColQuantity);
}

void TOFTInvoiceForm::showDIIB()
{
    // The DİİB label is refreshed only when the dialog is accepted.
    if (DIIBForm->exec() == QDialog::Accepted)
        showDIIBLabel();
}

void TOFTInvoiceForm::showDIIBLabel()
{
    lblDIIBVar->clear();
    if (!DIIBForm->firstNumber().isEmpty())
        lblDIIBVar->setText(QStringLiteral("1. DİİB No: ") + DIIBForm->firstNumber());
}

// Passes for a stored invoice, or one that already names a manufacturer. Otherwise a user with no
// company must pick a customer: cell 0 is its id and cell 2 its title. Cancelling, or picking an
// id of 0 or less, blocks the save.
bool TOFTInvoiceForm::ensureManufacturer()
{
    TOFTInvoice &r = m_doc.record();
    if (m_doc.isUpdate() || r.FATURA_FIRMA_ID > 0)
        return true;
    const TUserSession *session = UserSession();
    if (session && (session->UserType_CompanyAdmin || session->UserType_CompanyUser))
        return true; // the service takes the user's own company
    // A user of no company names the manufacturer whose invoice this is.
    const auto cells = pickLookUpRow(this, lkCustomers);
    if (!cells)
        return false;
    r.FATURA_FIRMA_ID = cells->value(0).toInt();
    r.FATURA_FIRMA_UNVANI = cells->value(2);
    m_panels[0]->setText(kMakerPanel + r.FATURA_FIRMA_UNVANI);
    return r.FATURA_FIRMA_ID > 0;
}

void TOFTInvoiceForm::onNew()
{
    SelfInitialize();
}

bool TOFTInvoiceForm::storeWith()
{
    // A successful save clears the whole form for the next invoice.
    const DocumentResult result = m_doc.save();
    if (!result.ok()) {
        // What the clerk typed stays for a correction.
        Dialogs::error(this, kAttention, result.text);
        return false;
    }
    SelfInitialize();
    return true;
}

void TOFTInvoiceForm::onSave()
{
    // The rate is refreshed first, so a currency or date changed without leaving the field still
    // sets the stored rate.
    refreshRate();
    if (!CheckValues())
        return;
    // The approved and printed checks read m_doc.loaded(), the state as loaded from the service.
    // So when a customs user types the approval number, ONAYLANDI becomes "E" only in the record,
    // and that save still goes through. A new invoice is refused to custom officers.
    if (m_doc.isUpdate()) {
        if (m_doc.loaded().ONAYLANDI == QLatin1String("E")) {
            Dialogs::error(this, kAttention, QStringLiteral("Fatura onaylanmıştır! Güncellenemez!"));
            return;
        }
        if (m_doc.loaded().FATURA_YAZDIRILDIHARF == QLatin1String("E")) {
            Dialogs::error(this, kAttention, QStringLiteral("Fatura yazdırılmıştır! Güncellenemez!"));
            return;
        }
    } else if (UserSession() && UserSession()->UserType_CustomOfficer) {
        Dialogs::error(this, kAttention, QStringLiteral("Gümrük sorumlusunun yeni fatura kaydetme yetkiniz yoktur!"));
        return;
    }
    if (!ensureManufacturer())
        return;
    storeWith();
}

void TOFTInvoiceForm::onDelete()
{
    if (!m_doc.isUpdate())
        return;
    // Unlike onSave, the flags are read from the working record as it was last loaded or copied
    // from the screen, before this call refreshes it.
    const TOFTInvoice &r = m_doc.record();
    if (r.ONAYLANDI == QLatin1String("E")) {
        Dialogs::error(this, kAttention, QStringLiteral("Fatura onaylanmıştır! Silinemez!"));
        return;
    }
    if (r.FATURA_YAZDIRILDIHARF == QLatin1String("E")) {
        Dialogs::error(this, kAttention, QStringLiteral("Fatura yazdırılmıştır! Silinemez!"));
        return;
    }
    if (Dialogs::question(this, kAttention, QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    setValuesToRecord(&m_doc.record());
    const DocumentResult result = m_doc.remove();
    if (!result.ok()) {
        Dialogs::error(this, kAttention, result.text);
        return;
    }
    SelfInitialize();
}

void TOFTInvoiceForm::onList()
{
    TLookUpForm list(this);
    list.LookUpType = lkOFTInvoices;
    // Built directly rather than through pickLookUpRow so the lookup can start on search column 5.
    // A failed fetch, a cancel or no selected row all leave the form as it is.
    list.SearchColumn = 5;
    list.xWhereColumnID = -1;
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted || list.selectedRow() < 0)
        return;
    openInvoice(list.cellText(list.selectedRow(), 0));
}

bool TOFTInvoiceForm::openInvoice(const QString &id)
{
    // Cleared first, so a failed load returns false with an empty form.
    SelfInitialize();
    if (!m_doc.load(id))
        return false;
    getValuesFromRecord(&m_doc.record());
    return true;
}

void TOFTInvoiceForm::onPrint()
{
    m_grid->commitOpenEditor();
    if (!CheckValues())
        return;
    // printMayStoreChanges, given the approved flag and whether the invoice is stored, decides
    // whether changes may be saved along with the print. Only a storing print needs a
    // manufacturer.
    const bool save = printMayStoreChanges(this, m_doc.record().ONAYLANDI == QLatin1String("E"), m_doc.isUpdate());
    if (save && !ensureManufacturer())
        return;

    const QString formId = choosePrintForm(this, pfSpecialInvoice);
    if (formId.isEmpty())
        return;

    TOFTInvoice &r = m_doc.record();
    // The amounts in words are written into the record only for the preview, which prints straight
    // from m_doc's record through the pointer.
    r.FATURA_MATRAHI_YAZI_ILE = InvoiceAmountToWords(r.FATURA_MATRAHI);
    r.FATURA_TOPLAMI_YAZI_ILE = InvoiceAmountToWords(r.FATURA_GENEL_TOPLAMI);
    TPrintPreviewForm preview(this);
    preview.PrintFormType = pfSpecialInvoice;
    preview.CurrentPrintFormRecId = formId;
    preview.PrintPreviewSate = 1;
    preview.xOFTInvoice = &r;
    if (preview.exec() != QDialog::Accepted)
        return;

    // If the preview is cancelled, nothing is saved or counted. The id is copied first because
    // openInvoice clears the document before reloading it from the service, which shows the stored
    // state and print count.
    if (m_doc.isUpdate()) {
        const QString id = m_doc.record().ID;
        // Changes go in before the print is counted: a printed invoice takes none.
        if (save && m_doc.loaded().FATURA_YAZDIRILDIHARF != QLatin1String("E") && m_doc.changedSinceLoad()) {
            const DocumentResult result = m_doc.save();
            if (!result.ok()) {
                Dialogs::error(this, kAttention, result.text);
                return;
            }
        }
        if (m_customsSide)
            m_doc.countPrint();
        openInvoice(id);
        return;
    }
    // A new invoice printed on the customs side gets its print count and printed flag before
    // storing, so it is saved already marked as printed. Without permission to save, these marks
    // stay only in the form.
    if (m_customsSide) {
        // A new invoice is stored as printed when the customs side printed it.
        ++r.FATURA_YAZDIRILDI;
        r.FATURA_YAZDIRILDIHARF = QStringLiteral("E");
    }
    if (save)
        storeWith();
}
