/*
 * Provides the steps both invoice windows share before printing: deciding whether the print may
 * save the window's changes, and letting the user pick a print form of the invoice's kind.
 */
#include "InvoicePrinting.h"

#include "MdiChildWindow.h"
#include "TPrintLookUpForm.h"
#include "widgets/Dialogs.h"

bool printMayStoreChanges(MdiChildWindow *window, bool approved, bool update)
{
    // An approved invoice is refused without consulting the user's rights.
    if (approved) {
        Dialogs::error(window, QStringLiteral("Dikkat!!!"),
                       QStringLiteral("Fatura onaylanmıştır! Değişiklikler dikkate alımayacak!"));
        return false;
    }
    return window->requireRight(update ? RightKind::Update : RightKind::Append);
}

QString choosePrintForm(QWidget *parent, PrintFormKind kind)
{
    TPrintLookUpForm forms(parent);
    forms.PrintFormType = kind;
    forms.setForPrinting();
    // When the form lookup returns a negative result, the dialog is never shown and the result is
    // empty.
    if (forms.getLookUpData() < 0 || forms.exec() != QDialog::Accepted)
        return {};
    return forms.selectedPrintFormId().trimmed();
}
