/*
 * Pays a tax-free refund back to a tourist's credit card. The operator picks a refund payment from
 * the list and enters the card, and Save sends the encoded card data to the service, after which
 * the history and the remaining amount are reloaded. loadPayment fills TaxfreePayment and sets
 * isRecordLoaded. refreshHistory reads that payment's card transactions into m_history and sums
 * the approved amounts into xTotalPayment, and remainingRefund, validationFailure and pay all work
 * from these two. SelfInitialize resets this state at start, on New, before each load and once
 * nothing remains to pay; the card fields are cleared after every request sent to the service.
 */
#include "TTaxfreeCreditCardPaymentForm.h"

#include "AppSettings.h"
#include "IVelstor.h"
#include "NumberFormat.h"
#include "RecordFormBinder.h"
#include "RestClient.h"
#include "ServiceCall.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "TextChecks.h"
#include "WhereLists.h"
#include "widgets/AmountEdit.h"
#include "widgets/ButtonRow.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <iterator>

namespace {

constexpr int kCardTransactionsDataSet = 5;
constexpr int kFirstShownHistoryColumn = 10;
const QString kAmountColumn = QStringLiteral("Ödeme Tutarı");
const QString kCountCaption = QStringLiteral("Bulunan İşlem Sayısı: ");
const QString kTotalCaption = QStringLiteral("Toplam Kasadan Çıkan: ");

// Encodes the UTF-8 bytes of the text, so "AB" becomes "QUI=".
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Overwrites a text that held card data before it is let go.
void wipe(QString &text)
{
    text.fill(QLatin1Char('0'));
    text.clear();
}

int numberOf(const QLineEdit *edit, bool *ok)
{
    return edit->text().trimmed().toInt(ok);
}

} // namespace

TTaxfreeCreditCardPaymentForm::TTaxfreeCreditCardPaymentForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TTaxfreeCreditCardPaymentForm"));
    setWindowTitle(QStringLiteral("Kredi Kartı İadesi"));
    buildControls();
    // Runs after buildControls because it writes to the widgets built there.
    SelfInitialize();
}

QLineEdit *TTaxfreeCreditCardPaymentForm::addReadOnlyEdit(const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

void TTaxfreeCreditCardPaymentForm::buildControls()
{
    InvoiceDate = new DateEditEx(this);
    InvoiceDate->setObjectName(QStringLiteral("InvoiceDate"));
    InvoiceDate->setReadOnly(true);
    InvoiceSerial = addReadOnlyEdit("InvoiceSerial");
    InvoiceSerial->setMaximumWidth(60);
    InvoiceNo = addReadOnlyEdit("InvoiceNo");
    TouristNameSurname = addReadOnlyEdit("TouristNameSurname");
    TouristPassportId = addReadOnlyEdit("TouristPassportId");
    CurrencyTotal = new AmountEdit(this);
    CurrencyTotal->setObjectName(QStringLiteral("CurrencyTotal"));
    CurrencyTotal->setDecimals(2);
    CurrencyTotal->setReadOnly(true);
    // The window shows the refund in lira, not the payment's foreign amount.
    RecordForm::bindField(CurrencyTotal, "ReturnTotal");

    auto *serialAndNo = new QHBoxLayout;
    serialAndNo->addWidget(InvoiceSerial);
    serialAndNo->addWidget(new QLabel(QStringLiteral("/"), this));
    serialAndNo->addWidget(InvoiceNo, 1);
    auto *payment = new QFormLayout;
    payment->addRow(QStringLiteral("Fatura Tarihi:"), InvoiceDate);
    payment->addRow(QStringLiteral("Fatura Seri / No:"), serialAndNo);
    payment->addRow(QStringLiteral("Turist Adı Soyadı:"), TouristNameSurname);
    payment->addRow(QStringLiteral("Pasaport No:"), TouristPassportId);
    payment->addRow(QStringLiteral("İade Tutarı (TL):"), CurrencyTotal);

    CardHolder = new UpperCaseEdit(this);
    CardHolder->setObjectName(QStringLiteral("CardHolder"));
    auto *cardNumber = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *group = new QLineEdit(this);
        group->setObjectName(QStringLiteral("CreditCardOctet%1").arg(i + 1));
        // Each group takes exactly four digits, so the four groups give the 16 characters that
        // cardDigits joins.
        group->setInputMask(QStringLiteral("0000;_"));
        group->setMaximumWidth(60);
        // Nobody reads a card number off the screen or the clipboard.
        group->setContextMenuPolicy(Qt::NoContextMenu);
        CreditCardOctet[i] = group;
        cardNumber->addWidget(group);
    }
    cardNumber->addStretch();
    CreditCardMonth = new QLineEdit(this);
    CreditCardMonth->setObjectName(QStringLiteral("CreditCardMonth"));
    CreditCardYear = new QLineEdit(this);
    CreditCardYear->setObjectName(QStringLiteral("CreditCardYear"));
    auto *expiry = new QHBoxLayout;
    for (QLineEdit *edit : {CreditCardMonth, CreditCardYear}) {
        edit->setInputMask(QStringLiteral("00;_"));
        edit->setMaximumWidth(40);
    }
    expiry->addWidget(CreditCardMonth);
    // Only two digits are entered after a fixed "- 20", so 27 stands for 2027.
    expiry->addWidget(new QLabel(QStringLiteral("- 20"), this));
    expiry->addWidget(CreditCardYear);
    expiry->addStretch();
    auto *card = new QFormLayout;
    card->addRow(QStringLiteral("Kredi Kartı Sahibi"), CardHolder);
    card->addRow(QStringLiteral("Kredi Kartı Numarası"), cardNumber);
    card->addRow(QStringLiteral("Geçerlilik (Ay/Yıl)"), expiry);

    auto *top = new QHBoxLayout;
    top->addLayout(payment, 1);
    top->addLayout(card, 1);

    nxgridLookUp = new RecordGrid(this);
    nxgridLookUp->setObjectName(QStringLiteral("nxgridLookUp"));
    nxgridLookUp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    nxgridLookUp->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid shows m_history itself, so the clear and loadData calls in refreshHistory change
    // what it shows.
    nxgridLookUp->showMemTable(&m_history);
    QPalette info = nxgridLookUp->palette();
    // The tooltip background marks the history as read-only information, unlike the card fields.
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    nxgridLookUp->setPalette(info);
    btnRefreshPage = new QToolButton(this);
    btnRefreshPage->setObjectName(QStringLiteral("btnRefreshPage"));
    btnRefreshPage->setText(QStringLiteral("Yenile"));
    auto *historyBox = new QGroupBox(QStringLiteral("İşlem Tarihçesi"), this);
    auto *historyLayout = new QVBoxLayout(historyBox);
    historyLayout->addWidget(btnRefreshPage, 0, Qt::AlignLeft);
    historyLayout->addWidget(nxgridLookUp, 1);

    MemoInfo = new QPlainTextEdit(this);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    auto *detailBox = new QGroupBox(QStringLiteral("İşlem Detayı"), this);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->addWidget(MemoInfo);

    auto *lower = new QHBoxLayout;
    lower->addWidget(historyBox, 3);
    lower->addWidget(detailBox, 2);

    Button_Save = new QPushButton(QStringLiteral("Kaydet - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_New = new QPushButton(QStringLiteral("Yeni - F4"), this);
    Button_New->setObjectName(QStringLiteral("Button_New"));
    Button_List = new QPushButton(QStringLiteral(" Listele - F8"), this);
    Button_List->setObjectName(QStringLiteral("Button_List"));
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    bindButton(Button_Save, WindowKey::Save);
    bindButton(Button_New, WindowKey::New);
    bindButton(Button_List, WindowKey::List);
    bindButton(Button_Close, WindowKey::Close);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    m_countPanel = new QLabel(StatusBar);
    m_countPanel->setObjectName(QStringLiteral("CountPanel"));
    m_totalPanel = new QLabel(StatusBar);
    m_totalPanel->setObjectName(QStringLiteral("TotalPanel"));
    StatusBar->addWidget(m_countPanel, 1);
    StatusBar->addWidget(m_totalPanel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lower, 1);
    layout->addLayout(rightAlignedButtons({Button_Save, Button_New, Button_List, Button_Close}));
    layout->addWidget(StatusBar);
    resize(980, 560);

    connect(btnRefreshPage, &QToolButton::clicked, this, [this] { callService(this, [this] { refreshHistory(); }); });
    // The detail panel follows the selected history row.
    connect(nxgridLookUp, &RecordGrid::rowSelectionChanged, this, &TTaxfreeCreditCardPaymentForm::showTransactionDetail);
}

void TTaxfreeCreditCardPaymentForm::showEvent(QShowEvent *event)
{
    MdiChildWindow::showEvent(event);
    // Focus is set after the base show, so the cursor lands in the card holder field each time the
    // window appears.
    CardHolder->setFocus();
}

void TTaxfreeCreditCardPaymentForm::SelfInitialize()
{
    // Clearing the flag first makes any later refreshHistory do nothing until a payment is loaded
    // again.
    isRecordLoaded = false;
    TaxfreePayment = TTaxfreePayment();
    xTotalPayment = Decimal();
    InvoiceDate->setDate(QDate());
    for (QLineEdit *edit : {InvoiceSerial, InvoiceNo, TouristNameSurname, TouristPassportId, CardHolder})
        edit->clear();
    CurrencyTotal->setValue(0);
    clearCardData();
    MemoInfo->clear();
    m_history.clear();
    m_countPanel->setText(kCountCaption + QStringLiteral("0"));
    m_totalPanel->setText(kTotalCaption + QStringLiteral("0 TL"));
}

void TTaxfreeCreditCardPaymentForm::clearCardData()
{
    // The fields are set to zeros rather than emptied; a month of 00 then fails the 1–12 check
    // until the operator types a real month.
    for (QLineEdit *group : CreditCardOctet)
        group->setText(QStringLiteral("0000"));
    CreditCardMonth->setText(QStringLiteral("00"));
    CreditCardYear->setText(QStringLiteral("00"));
}

void TTaxfreeCreditCardPaymentForm::onNew()
{
    SelfInitialize();
    CardHolder->setFocus();
}

void TTaxfreeCreditCardPaymentForm::onList()
{
    // The payments are the refund entry's records: its look-up right decides.
    const TUserSession *session = UserSession();
    // A missing session is treated the same as a missing right.
    if (!session || !session->hasRight(MenuId::TaxfreeRefundEntry, RightKind::Lookup)) {
        Dialogs::error(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Kayıtları görme yetkiniz yok!"));
        return;
    }
    TLookUpForm list(this);
    list.setProperty("tag", menuId());
    list.LookUpType = lkTaxfreePayments;
    list.SearchColumn = 14;
    list.xWhereColumnID = 10; // refunds, not fund transfers
    list.xWhereCondition = QStringLiteral("1");
    // Only payments whose AccountsPayableId equals the card refund point from the settings are
    // listed.
    AddWhereRecord(list.xWhereList, QStringLiteral("TP.AccountsPayableId"), QStringLiteral("="), QStringLiteral("STRING"),
                   appSettings().cardRefundPoint());
    // A negative result from the look-up load ends here without showing the list; cancelling the
    // list also returns.
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted)
        return;
    const int row = list.selectedRow();
    if (row < 0)
        return;
    const QString paymentId = list.cellText(row, 0);
    // The form is reset before loading, so if getTaxfreePayment throws, no earlier payment's data
    // or history is left on screen.
    SelfInitialize();
    loadPayment(paymentId);
}

void TTaxfreeCreditCardPaymentForm::loadPayment(const QString &paymentId)
{
    TaxfreePayment = GetVelstorService()->getTaxfreePayment(SessionToken(), paymentId);
    // The flag is set only after the service returns; a throw leaves it false, and validation then
    // asks for an invoice.
    isRecordLoaded = true;
    RecordForm::toForm(TaxfreePayment, this);
    // The history is read at once, so xTotalPayment counts earlier card payments before any new
    // one is attempted.
    refreshHistory();
}

void TTaxfreeCreditCardPaymentForm::refreshHistory()
{
    if (!isRecordLoaded)
        return;
    m_history.clear();
    TListParams params;
    AddWhereItem(params.WhereItems, QStringLiteral("TaxfreePaymentId"), QStringLiteral("="), QStringLiteral("STRING"),
                 TaxfreePayment.TaxfreePaymentId);
    TServerMethodsClient client(SessionRestConnection());
    const QList<TMemTableData> answer = client.GetDataSet(SessionToken(), kCardTransactionsDataSet, params);
    // An empty answer loads an empty table, which clears the grid.
    m_history.loadData(answer.isEmpty() ? TMemTableData() : answer.first());
    formatHistoryGrid();

    Decimal approved;
    for (int row = 0; row < m_history.rowCount(); ++row) {
        const Decimal amount = Decimal::fromDouble(m_history.value(row, kAmountColumn).toDouble());
        // Only positive Approved amounts count: rows of 500 Approved, 300 Declined and 200
        // Approved give 700.
        if (amount > Decimal() && m_history.value(row, QStringLiteral("Response")).toString() == QLatin1String("Approved"))
            approved += amount;
    }
    xTotalPayment = approved;
    m_countPanel->setText(kCountCaption + QString::number(m_history.rowCount()));
    m_totalPanel->setText(kTotalCaption + FormatNumberMask(xTotalPayment.toDouble(), QStringLiteral("#,###.##")) + QStringLiteral(" TL"));
    // The newest attempt is the one the operator wants to read.
    if (m_history.rowCount() > 0)
        nxgridLookUp->selectRow(m_history.rowCount() - 1);
    // Called even when there are no rows, so the detail from an earlier payment is cleared.
    showTransactionDetail();
}

void TTaxfreeCreditCardPaymentForm::formatHistoryGrid()
{
    static const int widths[] = {120, 80, 170, 80, 80};
    for (int column = 0; column < m_history.columnCount(); ++column) {
        // Columns 0 to 9 are hidden. Columns 10 to 14 get the widths 120, 80, 170, 80 and 80,
        // raised to the content or header hint when either is larger, and later columns keep their
        // default width.
        nxgridLookUp->setColumnHidden(column, column < kFirstShownHistoryColumn);
        const int shown = column - kFirstShownHistoryColumn;
        if (shown >= 0 && shown < int(std::size(widths)))
            nxgridLookUp->setColumnWidth(column, std::max({widths[shown], static_cast<QAbstractItemView *>(nxgridLookUp)->sizeHintForColumn(column),
                                                          nxgridLookUp->horizontalHeader()->sectionSizeHint(column)}));
    }
    const int amount = m_history.fieldByName(kAmountColumn);
    // fieldByName gives -1 when the column is absent, and then no number format is set.
    if (amount >= 0)
        nxgridLookUp->setColumnFormat(amount, GridColumnKind::Number, QStringLiteral("#,##0.00"));
}

QString TTaxfreeCreditCardPaymentForm::responseText(const QString &response)
{
    if (response == QLatin1String("Approved"))
        return QStringLiteral("Onaylandı");
    if (response == QLatin1String("Error"))
        return QStringLiteral("Hata Alındı");
    if (response == QLatin1String("Declined"))
        return QStringLiteral("Reddedildi");
    // An unknown response gives an empty text, so the memo line shows only its caption.
    return {};
}

void TTaxfreeCreditCardPaymentForm::showTransactionDetail()
{
    MemoInfo->clear();
    const int row = nxgridLookUp->selectedRow();
    // This guards against a selection that is left over after the table was cleared or reloaded.
    if (row < 0 || row >= m_history.rowCount())
        return;
    auto field = [&](const char *name) { return m_history.value(row, QLatin1String(name)).toString(); };
    const QString response = field("Response");
    QStringList lines{QStringLiteral("İşlem Sonucu: ") + responseText(response),
                      QStringLiteral("Banka İşlem No: ") + field("BankPaymentId")};
    // Approved adds the authorisation code, Declined adds the error and host messages, and Error
    // adds only the error message. Every response except Error also gets the card brand and
    // issuer.
    if (response == QLatin1String("Approved"))
        lines << QStringLiteral("Otorizasyon Kodu: ") + field("AuthorizeCode");
    if (response == QLatin1String("Error") || response == QLatin1String("Declined"))
        lines << QStringLiteral("Hata Mesajı: ") + field("ErrorMessage");
    if (response == QLatin1String("Declined"))
        lines << QStringLiteral("Sistem Mesajı: ") + field("HostMessage");
    if (response != QLatin1String("Error"))
        lines << QStringLiteral("Kart Markası: ") + field("CardBrand") << QStringLiteral("Veren Kurum: ") + field("CardIssuer");
    MemoInfo->setPlainText(lines.join(QLatin1Char('\n')));
}

Decimal TTaxfreeCreditCardPaymentForm::remainingRefund() const
{
    const Decimal remaining = Decimal::fromDouble(TaxfreePayment.ReturnTotal) - xTotalPayment;
    // A ReturnTotal of 1000 with 700 already paid leaves 300; if 1200 was paid, the result is 0,
    // never negative.
    return remaining.isNegative() ? Decimal() : remaining;
}

QString TTaxfreeCreditCardPaymentForm::cardDigits() const
{
    QString digits;
    for (const QLineEdit *group : CreditCardOctet)
        digits += group->text();
    return digits;
}

QString TTaxfreeCreditCardPaymentForm::validationFailure() const
{
    if (!isRecordLoaded)
        return QStringLiteral("İadesi yapılacak faturayı seçiniz!");
    if (CardHolder->text().trimmed().isEmpty())
        return QStringLiteral("Kredi kartı sahibi girilmelidir!");
    QString digits = cardDigits();
    const bool validCard = isValidCardNumber(digits);
    // The joined digits are wiped right after the check, before any of the returns below.
    wipe(digits);
    if (!validCard)
        return QStringLiteral("Kredi kartı numarası geçerli formatta değil!");
    bool ok = false;
    const int month = numberOf(CreditCardMonth, &ok);
    if (!ok || month < 1 || month > 12)
        return QStringLiteral("Geçerlilik Ay değeri hatalı!");
    const int year = numberOf(CreditCardYear, &ok);
    // The mask allows at most two digits, so this rejects only 00 or an empty field.
    if (!ok || year <= 0)
        return QStringLiteral("Geçerlilik Yıl değeri hatalı!");
    // A zero remainder means approved payments already cover the refund, so a new one is refused.
    if (remainingRefund().isZero())
        return QStringLiteral("İade daha önce gerçekleştirilmiştir!");
    return {};
}

TTaxfreeCreditCardPaymentForm::StatusArguments TTaxfreeCreditCardPaymentForm::encodeStatusArguments(
    const QString &cardDigits, int month, int year, const QString &amountText, const QString &holder)
{
    // The amount as shown ("1.250,25") becomes "1250.25": grouping dots would
    // otherwise turn into decimal points.
    QString amount = amountText.trimmed();
    amount.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    StatusArguments a;
    // The expiry is the month without padding, ".20" and the two-digit year: month 3 with year 7
    // gives "3.2007" before encoding.
    a.StatusCode = base64(QStringLiteral("%1.20%2").arg(month).arg(year % 100, 2, 10, QLatin1Char('0')));
    a.StatusMessage = base64(cardDigits);
    a.StatusValue = base64(amount);
    a.Owner = base64(holder);
    return a;
}

QString TTaxfreeCreditCardPaymentForm::resultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("İşlem başarı ile tamamlandı!");
    case 1: return QStringLiteral("Kullanıcı yetkili değil!");
    case 2: return QStringLiteral("Banka ile haberleşme hatası!");
    case 3: return QStringLiteral("Geçersiz kaynaktan yapılan istek");
    case -1: return QStringLiteral("Sebebi bilinmeyen hata");
    // Any other code gives an empty text, and pay then shows no dialog for a failure.
    default: return {};
    }
}

void TTaxfreeCreditCardPaymentForm::onSave()
{
    // A second "Kaydet" while the bank is asked must not pay again: the key
    // (and its button) stays off until this one is answered.
    if (m_paying)
        return;
    m_paying = true;
    keyAction(WindowKey::Save)->setEnabled(false);
    // The guard restores the flag and the key when pay() returns or throws, so a failed call never
    // leaves Save disabled.
    const auto release = qScopeGuard([this] {
        m_paying = false;
        keyAction(WindowKey::Save)->setEnabled(true);
    });
    pay();
}

void TTaxfreeCreditCardPaymentForm::pay()
{
    const QString failure = validationFailure();
    if (!failure.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), failure);
        return;
    }
    // What is still owed is paid; a refund part-paid before is not paid in full again.
    const QString amountText = FormatTurkishNumber(remainingRefund().toDouble(), 2);
    if (Dialogs::question(this, QStringLiteral("Dikkat!!!"),
                          amountText + QStringLiteral(" TL ilgili kredi kartına ödeme yapılacaktır, işlem birdaha geri alınamaz eminmisiniz?"))
        != QMessageBox::Yes)
        return;

    TVelstorResult result;
    {
        QString digits = cardDigits();
        // The mask admits only digits, so toInt needs no trimming here.
        StatusArguments arguments = encodeStatusArguments(digits, CreditCardMonth->text().toInt(), CreditCardYear->text().toInt(),
                                                          amountText, CardHolder->text().trimmed());
        // Whatever the call does, the card number leaves the window with it.
        const auto forget = qScopeGuard([&] {
            wipe(digits);
            wipe(arguments.StatusMessage);
            clearCardData();
        });
        // The call sits in the inner scope, so the wipe runs as soon as it returns or throws.
        result = GetVelstorService()->setTaxfreeStatus(SessionToken(), TaxfreePayment.TaxfreePaymentId, arguments.StatusCode,
                                                       arguments.StatusMessage, arguments.StatusValue, arguments.Owner);
    }
    const QString text = resultText(result.ResultCode);
    // The service's own words say which check or which bank answer it was.
    const QString detail = result.ResultMessage.trimmed();
    // The service's message is added on a second line only when it is non-empty and differs from
    // the text for the code.
    const QString shown = detail.isEmpty() || detail == text ? text : text + QLatin1Char('\n') + detail;
    if (result.ResultCode == 0)
        Dialogs::information(this, QStringLiteral("Bilgi"), shown);
    else if (!text.isEmpty())
        Dialogs::error(this, QStringLiteral("Hata!!!"), shown);
    // The history is reloaded after any answer, so xTotalPayment includes this payment; once
    // nothing remains, the form is reset for the next refund.
    refreshHistory();
    if (remainingRefund().isZero())
        SelfInitialize();
}
