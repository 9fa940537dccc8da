#pragma once

#include "ModalDialog.h"

#include <QString>

class QPushButton;
class SafeStatementPanel;

// The safe statement of a payment agency, shown modally by the agency refund
// window as its picker of saved payments. The safe is fixed: the caller's
// choice, and for an agency user always the user's own safe.
//
//     TTaxfreeSafeStatusAgencyForm picker(this);
//     picker.selectSafe(xAccountsPayableId);
//     if (picker.exec() == QDialog::Accepted && picker.hasSelection()) {
//         const QString id = picker.selectedPaymentId();
//         const QString owner = picker.selectedPaymentUser();
//     }
class TTaxfreeSafeStatusAgencyForm : public ModalDialog
{
    Q_OBJECT
public:
    explicit TTaxfreeSafeStatusAgencyForm(QWidget *parent = nullptr);

    // SelectDefinitionById on the safe list; the list stays disabled.
    void selectSafe(int safeId);

    // The current row's "TaxfreePaymentId" and "Ödemeyi Yapan"; empty without a row.
    bool hasSelection() const;
    QString selectedPaymentId() const;
    QString selectedPaymentUser() const;

    SafeStatementPanel *statement() const { return m_statement; }

    // "Seç - F2": accepts when a row is chosen.
    void choose();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString selectedField(const QString &name) const;

    SafeStatementPanel *m_statement = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
};
