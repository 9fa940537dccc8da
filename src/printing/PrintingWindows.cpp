/*
 * Ties the menu entries of three print-form kinds to openPrintDesign, which shows the list of
 * stored forms of that kind and then opens the designer on the chosen form or on a new one.
 */
#include "PrintingWindows.h"

#include "TPrintDesignForm.h"
#include "TPrintLookUpForm.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"

QWidget *openPrintDesign(const WindowRequest &request, int printFormType, QWidget *parent)
{
    QString formId;
    {
        TPrintLookUpForm list(parent);
        list.PrintFormType = printFormType;
        const int loaded = list.getLookUpData();
        // 0 shows the list; -1 skips the list and opens a new form; any other result ends the
        // flow.
        if (loaded == 0) {
            if (list.exec() != QDialog::Accepted)
                return nullptr;
            // A new form leaves formId empty, so the designer starts blank.
            if (!list.NewPrintForm) {
                formId = list.selectedPrintFormId();
                if (formId.trimmed().isEmpty())
                    return nullptr;
            }
        } else if (loaded != -1) {
            return nullptr; // the service failed; already reported
        }
    }
    auto *designer = new TPrintDesignForm(request, parent);
    designer->setPrintFormType(printFormType);
    // With the id and isUpdate set, the designer loads the stored form on its first show and saves
    // it back as an update.
    if (!formId.isEmpty()) {
        designer->CurrentPrintFormRecId = formId;
        designer->isUpdate = true;
    }
    return designer;
}

void registerPrintingWindows()
{
    for (const int kind : {pfSpecialInvoice, pfPurchaseInstruction, pfVatoffInvoice}) {
        // kind is captured by value, so each entry opens its own kind.
        registerWindow(menuForPrintFormKind(kind), [kind](const WindowRequest &request, QWidget *parent) {
            return openPrintDesign(request, kind, parent);
        });
    }
}
