/*
 * Small tool dialog that multiplies a typed amount by the rate of the chosen currency on
 * xCurrencyDate. The rate is fetched from the service only when the user activates a currency
 * entry. Typing re-runs convert() with the last fetched rate, while choosing a currency fetches a
 * new rate and then converts. Aktar, F2 and the title-bar close accept and keep the x-fields.
 * Kapat, which is also the escape button, clears them all and rejects.
 */
#include "TCurrencyCalculator.h"

#include "CurrencyRates.h"
#include "Money.h"
#include "NumberFormat.h"
#include "ServiceCall.h"
#include "VelstorRecords.h"
#include "widgets/AmountEdit.h"
#include "widgets/RecordComboBox.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TCurrencyCalculator::TCurrencyCalculator(QWidget *parent)
    : ModalDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TCurrencyCalculator"));
    setWindowTitle(QStringLiteral("Döviz Hesap Makinesi"));
    PaymentAmount = new AmountEdit(this);
    PaymentAmount->setObjectName(QStringLiteral("PaymentAmount"));
    PaymentAmount->setDecimals(2);
    CurrencyId = new RecordComboBox(this);
    CurrencyId->setObjectName(QStringLiteral("CurrencyId"));
    CurrencyRate = new AmountEdit(this);
    CurrencyRate->setObjectName(QStringLiteral("CurrencyRate"));
    CurrencyRate->setDecimals(4);
    // The lira result is for display only: it is read-only and left out of the focus chain.
    CurrencyRate->setReadOnly(true);
    CurrencyRate->setFocusPolicy(Qt::NoFocus);
    Button_Save = new QPushButton(QStringLiteral("Aktar - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("Kapat - ESC"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    setEscapeButton(Button_Close);
    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    // The status label shows the rate fetched for the chosen currency.
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    statusBar->addWidget(m_status, 1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tutar"), PaymentAmount);
    form->addRow(QStringLiteral("Para Birimi"), CurrencyId);
    form->addRow(QStringLiteral("TL Karşılığı"), CurrencyRate);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    resize(273, 104);
    // Starts at 0 so the result is not blank before any currency is chosen.
    CurrencyRate->setValue(0.0);

    // textChanged fires on every keystroke, so the result follows the typing.
    connect(PaymentAmount, &QLineEdit::textChanged, this, &TCurrencyCalculator::convert);
    // activated fires only on a user choice, not on setCurrentIndex, so the resets to -1 below
    // fetch no rate.
    connect(CurrencyId, &QComboBox::activated, this, &TCurrencyCalculator::chooseCurrency);
    connect(Button_Save, &QPushButton::clicked, this, &TCurrencyCalculator::transfer);
    connect(Button_Close, &QPushButton::clicked, this, &TCurrencyCalculator::cancel);
}

void TCurrencyCalculator::copyCurrencies(const QComboBox *from)
{
    CurrencyId->clear();
    // Copies each entry's text and UserRole data; chooseCurrency later needs that data to hold a
    // TDefinition.
    for (int i = 0; i < from->count(); ++i)
        CurrencyId->addRecord(from->itemText(i), from->itemData(i, Qt::UserRole));
    // Index -1 leaves no currency chosen, so the user must pick one before any rate is fetched.
    CurrencyId->setCurrentIndex(-1);
}

void TCurrencyCalculator::addCurrency(const QString &text, const TDefinition &currency)
{
    CurrencyId->addRecord(text, currency);
    CurrencyId->setCurrentIndex(-1);
}

void TCurrencyCalculator::chooseCurrency(int index)
{
    const QVariant record = CurrencyId->record(index);
    // Entries without a TDefinition are ignored and keep the previous currency and rate.
    if (!record.canConvert<TDefinition>())
        return;
    const TDefinition currency = record.value<TDefinition>();
    xCurrencyId = currency.xID;
    xCurrencyCode = currency.xCode;
    // Reset before the call, so a failed fetch converts at 0 rather than at the previous
    // currency's rate.
    xCurrencyRate = 0.0;
    // callService reports a failure itself; the status text and conversion still run afterwards
    // with whatever rate it left.
    callService(this, [this] { xCurrencyRate = GetCurrencyRateValue(xCurrencyId, xCurrencyDate); });
    m_status->setText(QStringLiteral("1 %1 = %2 TL").arg(xCurrencyCode, FormatNumberMask(xCurrencyRate, QStringLiteral("#,##0.0000"))));
    convert();
}

void TCurrencyCalculator::convert()
{
    // Exact decimal product: 2 places of the amount times the rate's places.
    const Decimal amount = Decimal::fromDouble(PaymentAmount->value(), 2);
    // Example: amount 100.00 at rate 32.123456 gives 3212.3456 before the conversion to double.
    const Decimal rate = Decimal::fromDouble(xCurrencyRate, 6);
    xCurrencyValue = (amount * rate).toDouble();
    CurrencyRate->setValue(xCurrencyValue);
}

void TCurrencyCalculator::transfer()
{
    // Accepting leaves every x-field as it is, so the opener reads xCurrencyValue.
    finish(QDialog::Accepted);
}

void TCurrencyCalculator::cancel()
{
    // Clearing sets xCurrencyValue to 0, which the opener reads as nothing to take.
    xCurrencyValue = 0.0;
    xCurrencyRate = 0.0;
    xCurrencyCode.clear();
    xCurrencyId = -1;
    // The date is reset as well, so the opener must set xCurrencyDate again before reusing the
    // dialog.
    xCurrencyDate = QDate(1899, 12, 30);
    finish(QDialog::Rejected);
}

void TCurrencyCalculator::keyPressEvent(QKeyEvent *event)
{
    // Only F2 with no modifier counts. click() emits clicked, so transfer runs exactly as it does
    // for a mouse click.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        Button_Save->click();
        return;
    }
    ModalDialog::keyPressEvent(event);
}

void TCurrencyCalculator::closeEvent(QCloseEvent *event)
{
    // The title bar's close keeps the converted amount, as "Aktar" does.
    if (!isFinishing()) {
        // A close that is not part of finishing is refused and turned into an accept; one that
        // comes from finishing passes to the base class.
        event->ignore();
        transfer();
        return;
    }
    ModalDialog::closeEvent(event);
}
