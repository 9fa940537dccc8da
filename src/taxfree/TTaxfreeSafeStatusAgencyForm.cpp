/*
 * A modal picker around the agency kind of the safe statement panel. The constructor lays out the
 * panel with a choose and a close button, wires the panel's refresh button to a query run through
 * callService, and fixes the safe when the session belongs to a payment agency user. A caller may
 * then call selectSafe before exec. choose, which is reached by the button, by a double click on
 * the grid or by F2, accepts only when the selected row has a non-empty payment id. The selected*
 * accessors read the current row of the panel's data set by column name.
 */
#include "TTaxfreeSafeStatusAgencyForm.h"

#include "SafeStatementPanel.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "widgets/ButtonRow.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TTaxfreeSafeStatusAgencyForm::TTaxfreeSafeStatusAgencyForm(QWidget *parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("TTaxfreeSafeStatusAgencyForm"));
    setWindowTitle(QStringLiteral("Taxfree Kasa Durumu"));
    m_statement = new SafeStatementPanel(SafeStatementPanel::Kind::Agency, this);
    Button_Save = new QPushButton(QStringLiteral("Seç - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    setEscapeButton(Button_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_statement, 1);
    layout->addLayout(rightAlignedButtons({Button_Save, Button_Close}));
    resize(900, 520);

    connect(m_statement->btnRefreshPage, &QPushButton::clicked, this,
            [this] { callService(this, [this] { m_statement->query(); }); });
    connect(Button_Save, &QPushButton::clicked, this, &TTaxfreeSafeStatusAgencyForm::choose);
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(m_statement->nxgridLookUp, &QAbstractItemView::doubleClicked, this, &TTaxfreeSafeStatusAgencyForm::choose);

    m_statement->initialize();
    // An agency user sees its own safe only, whoever opens the statement.
    const TUserSession *session = UserSession();
    // Other users get the safe list disabled and no safe fixed here, so the safe they see is the
    // one a later selectSafe call fixes.
    if (session && session->UserType_PaymentAgency)
        m_statement->fixSafe(session->LoginInfo.UserPaymentSafeId);
    else
        m_statement->AccountsPayableId->setEnabled(false);
}

void TTaxfreeSafeStatusAgencyForm::selectSafe(int safeId)
{
    const TUserSession *session = UserSession();
    // An agency user can never be moved off their own safe: a request for any other id is ignored,
    // which leaves the safe fixed in the constructor.
    if (session && session->UserType_PaymentAgency && safeId != session->LoginInfo.UserPaymentSafeId)
        return;
    m_statement->fixSafe(safeId);
}

QString TTaxfreeSafeStatusAgencyForm::selectedField(const QString &name) const
{
    const int row = m_statement->grid()->selectedRow();
    // Gives an empty string when the panel holds no data or the grid's row is outside the data
    // set, for example selected row 5 when the data set has 3 rows.
    if (!m_statement->isOpen() || row < 0 || row >= m_statement->table().rowCount())
        return {};
    return m_statement->table().value(row, name).toString();
}

bool TTaxfreeSafeStatusAgencyForm::hasSelection() const
{
    return !selectedPaymentId().isEmpty();
}

QString TTaxfreeSafeStatusAgencyForm::selectedPaymentId() const
{
    return selectedField(QStringLiteral("TaxfreePaymentId"));
}

QString TTaxfreeSafeStatusAgencyForm::selectedPaymentUser() const
{
    return selectedField(QStringLiteral("Ödemeyi Yapan"));
}

void TTaxfreeSafeStatusAgencyForm::choose()
{
    if (hasSelection())
        finish(QDialog::Accepted);
}

void TTaxfreeSafeStatusAgencyForm::keyPressEvent(QKeyEvent *event)
{
    // Only a bare F2 chooses. Modified F2 and all other keys go on to the base dialog.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        choose();
        return;
    }
    ModalDialog::keyPressEvent(event);
}
