/*
 * Builds a dialog of two authorisation number and date pairs and ten line rows (line number,
 * sequence number, weight), with each edit tied by RecordForm::bindField to a TOFTInvoice field
 * whose name the code makes from a prefix and the row number. showInvoice and clearValues push a
 * record into the edits, and readInto pulls the edits back into a record. Each weight edit's
 * textChanged recomputes the read-only total, and both push methods recompute it once more after
 * loading.
 */
#include "TForm_DIIB.h"

#include "Money.h"
#include "RecordFormBinder.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/UpperCaseEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_DIIB::TForm_DIIB(QWidget *parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("TForm_DIIB"));
    setWindowTitle(QStringLiteral("DIIB Bilgileri Girişi"));
    auto *grid = new QGridLayout;
    // Names the widget, registers its field binding and hands the same widget back, so one call
    // can go straight into addWidget.
    const auto bound = [this](QWidget *widget, const QString &name, const char *field) {
        widget->setObjectName(name);
        RecordForm::bindField(widget, field);
        return widget;
    };
    static const char *const numbers[] = {"DIIB1_NO", "DIIB2_NO"};
    static const char *const dates[] = {"DIIB1_TARIH", "DIIB2_TARIH"};
    // Rows 0 and 1 hold the two authorisations: the label goes in column 0, the number spans
    // columns 1 and 2, and the date goes in column 3.
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("%1. DIIB No / Tarih:").arg(i + 1), this), i, 0);
        grid->addWidget(bound(new UpperCaseEdit(this), QStringLiteral("Edit_%1DIIBNo").arg(i + 1), numbers[i]), i, 1, 1, 2);
        grid->addWidget(bound(new DateEditEx(this), QStringLiteral("Edit_%1DIIBDate").arg(i + 1), dates[i]), i, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("Satır No"), this), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("DIIB Sıra No"), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ağırlık (KG)"), this), 2, 3);
    // The ten line rows take grid rows 3 to 12, below the heading row 2; the total sits on row 13.
    for (int i = 0; i < 10; ++i) {
        const int row = 3 + i;
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), this), row, 0);
        // Field names are the prefix plus the 1-based row number, so i = 0 binds SATIR_NO1,
        // DIIB_SIRA_NO1 and AGIRLIK1, and i = 9 binds the names ending in 10.
        grid->addWidget(bound(new UpperCaseEdit(this), QStringLiteral("Edit_LineNo%1").arg(i + 1), (QByteArray("SATIR_NO") + QByteArray::number(i + 1)).constData()),
                        row, 1);
        grid->addWidget(bound(new UpperCaseEdit(this), QStringLiteral("Edit_DIIB%1").arg(i + 1), (QByteArray("DIIB_SIRA_NO") + QByteArray::number(i + 1)).constData()),
                        row, 2);
        // The weight edits are kept in m_weights so that sumWeights can read all ten without
        // looking them up by name.
        m_weights[i] = new AmountEdit(this);
        grid->addWidget(bound(m_weights[i], QStringLiteral("Edit_Weight%1").arg(i + 1), (QByteArray("AGIRLIK") + QByteArray::number(i + 1)).constData()), row, 3);
        connect(m_weights[i], &QLineEdit::textChanged, this, &TForm_DIIB::sumWeights);
    }
    Edit_WeightTotal = new AmountEdit(this);
    Edit_WeightTotal->setObjectName(QStringLiteral("Edit_WeightTotal"));
    // The total is bound to no record field and only sumWeights writes it, so readInto never
    // carries it into the invoice.
    Edit_WeightTotal->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Toplam:"), this), 13, 2, Qt::AlignRight);
    grid->addWidget(Edit_WeightTotal, 13, 3);

    auto *ok = new QPushButton(QStringLiteral("Tamam"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    setEscapeButton(ok);
    connect(ok, &QPushButton::clicked, this, [this] { finish(QDialog::Accepted); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Starting from a blank record means the dialog opens with empty texts and dates and a total
    // of 0.
    clearValues();
}

void TForm_DIIB::sumWeights()
{
    // Each weight is rounded to two places as a Decimal before it is added, so 10.25 and 4.5 sum
    // to exactly 14.75 before the single conversion back to double.
    Decimal total;
    for (AmountEdit *weight : m_weights)
        total += Decimal::fromDouble(weight->value(), 2);
    Edit_WeightTotal->setValue(total.toDouble());
}

void TForm_DIIB::clearValues()
{
    TOFTInvoice blank;
    // The two dates are set to null QDates explicitly so that the record handed to toForm carries
    // no date.
    blank.DIIB1_TARIH = QDate();
    blank.DIIB2_TARIH = QDate();
    RecordForm::toForm(blank, this);
    // The date edits are cleared after toForm, so they end up empty whatever toForm wrote into
    // them.
    for (auto *date : findChildren<DateEditEx *>())
        date->clear();
    sumWeights();
}

void TForm_DIIB::showInvoice(const TOFTInvoice &invoice)
{
    RecordForm::toForm(invoice, this);
    // The total is recomputed from the loaded weights in case loading changed the edits without a
    // textChanged for each of them.
    sumWeights();
}

void TForm_DIIB::readInto(TOFTInvoice &invoice) const
{
    RecordForm::fromForm(const_cast<TForm_DIIB *>(this), invoice);
}

QString TForm_DIIB::firstNumber() const
{
    return findChild<QLineEdit *>(QStringLiteral("Edit_1DIIBNo"))->text().trimmed();
}
