/*
 * A single window that edits the simple definitions of any kind. The kind's settings supply the
 * caption, the five parameter labels, an optional parent kind and whether the customs-gate picker
 * is shown. The edits and the parent choice are bound to TDefinition fields through RecordForm.
 * Save merges the form into m_definition, delete sends m_definition as loaded, and list replaces
 * it with a definition chosen from TxDefinitionListForm, filtered by the chosen parent. A
 * successful store resets the window through SelfInitialize.
 */
#include "TForm_XDefinition.h"

#include "ChoiceLists.h"
#include "DefinitionKinds.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "StyleLookupButton.h"
#include "TUserSession.h"
#include "TxDefinitionListForm.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TForm_XDefinition::TForm_XDefinition(const WindowRequest &request, int kind, QWidget *parent)
    : MasterDataWindow(request, parent), m_kind(kind)
{
    // The settings are read once here. Only m_kind is kept for the service calls.
    const DefinitionKindSettings settings = definitionKindSettings(kind);
    setObjectName(QStringLiteral("TForm_XDefinition"));
    setWindowTitle(settings.caption);
    resize(444, 422);

    // Each edit is an upper-case box with a minimum width, bound to its TDefinition field.
    const auto edit = [this](const char *name, const char *field) {
        auto *e = new UpperCaseEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(180);
        RecordForm::bindField(e, field);
        return e;
    };
    EditCode = edit("EditCode", "xCode");
    EditName = edit("EditName", "xName");
    Commentary = edit("Commentary", "Commentary");
    static const char *const fields[5] = {"x1", "x2", "x3", "x4", "x5"};
    for (int i = 0; i < 5; ++i) {
        // The qPrintable buffer lives until the end of this statement, which is long enough
        // because edit copies the name into the object name at once.
        X[i] = edit(qPrintable(QStringLiteral("X%1").arg(i + 1)), fields[i]);
        L[i] = new QLabel(settings.labels[i], this);
        L[i]->setObjectName(QStringLiteral("L%1").arg(i + 1));
        // The buddy lets a label's shortcut move focus to its box.
        L[i]->setBuddy(X[i]);
    }
    xChoose = new RecordComboBox(this);
    xChoose->setObjectName(QStringLiteral("xChoose"));
    RecordForm::bindField(xChoose, "Owner");
    LabelXChoose = new QLabel(settings.parentKind >= 0 ? settings.parentCaption + QLatin1Char(':')
                                                        : QStringLiteral("Seçiniz:"),
                              this);
    LabelXChoose->setObjectName(QStringLiteral("LabelXChoose"));
    // A negative parentKind means the kind has no parent. The parent choice then stays disabled
    // and empty, and its label reads "Seçiniz:".
    const bool hasParent = settings.parentKind >= 0;
    xChoose->setEnabled(hasParent);
    LabelXChoose->setEnabled(hasParent);
    Button_GroupCode_Lookup = new QToolButton(this);
    Button_GroupCode_Lookup->setObjectName(QStringLiteral("Button_GroupCode_Lookup"));
    StyleLookupButton(Button_GroupCode_Lookup);
    // The customs-gate button is only shown for kinds whose settings ask for it.
    Button_GroupCode_Lookup->setVisible(settings.customsPicker);
    Button_GroupCode_Lookup->setToolTip(QStringLiteral("Gümrük kapısı seç"));

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows); // the long parameter labels sit above their boxes
    form->addRow(LabelXChoose, xChoose);
    form->addRow(QStringLiteral("Kodu:"), EditCode);
    form->addRow(QStringLiteral("Adı:"), EditName);
    for (int i = 0; i < 5; ++i) {
        // The fourth parameter carries the customs-gate button, because pickCustomsGate writes the
        // chosen gate into X[3].
        if (i == 3) {
            auto *row = new QHBoxLayout;
            row->addWidget(X[i], 1);
            row->addWidget(Button_GroupCode_Lookup);
            form->addRow(L[i], row);
        } else {
            form->addRow(L[i], X[i]);
        }
    }
    form->addRow(QStringLiteral("Açıklama:"), Commentary);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(standardButtons());

    connect(Button_GroupCode_Lookup, &QToolButton::clicked, this, &TForm_XDefinition::pickCustomsGate);

    if (hasParent)
        FillDefinitionList(xChoose, settings.parentKind, -1);
    SelfInitialize();
}

void TForm_XDefinition::SelfInitialize()
{
    RecordStateIsUpdate = false;
    m_definition = TDefinition{};
    // An xID of -1 marks a record that has not been loaded, and an Owner of -1 means no parent is
    // chosen.
    m_definition.xID = -1;
    m_definition.Owner = -1;
    RecordForm::toForm(m_definition, this); // empties the edits and the parent choice
    if (isVisible())
        EditCode->setFocus();
}

// Passes when the kind has no parent (the choice is disabled) or when a parent is chosen.
// Otherwise it focuses the choice and shows an error.
bool TForm_XDefinition::parentChosen()
{
    if (!xChoose->isEnabled() || xChoose->currentRecord().isValid())
        return true;
    xChoose->setFocus();
    Dialogs::error(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Lütfen seçim yapınız!"));
    return false;
}

// The values are trimmed, so a box holding only spaces counts as empty.
bool TForm_XDefinition::requiredFilled()
{
    // The name wins the focus when both are empty.
    QWidget *empty = EditName->text().trimmed().isEmpty() ? EditName
                     : EditCode->text().trimmed().isEmpty() ? EditCode
                                                            : nullptr;
    if (!empty)
        return true;
    warnRequired(empty);
    return false;
}

void TForm_XDefinition::storeResult(int result)
{
    if (acceptResult(result))
        SelfInitialize();
}

void TForm_XDefinition::onSave()
{
    // The parent is checked before the code and name, so a missing parent is reported first.
    if (!parentChosen() || !requiredFilled())
        return;
    // Copying m_definition keeps the fields that are not bound here, such as xID, so a loaded
    // record is saved under its own key.
    TDefinition record = m_definition;
    RecordForm::fromForm(this, record);
    const int result = GetVelstorService()->setDefinition(SessionToken(), TDefinitionType(m_kind), record, saveOperation());
    if (result == ResultCode::Ok)
        m_definition = record;
    storeResult(result);
}

void TForm_XDefinition::onDelete()
{
    // Delete does not check the parent. It needs the code and name filled and a record loaded
    // through the list.
    if (!requiredFilled() || !requireLoadedRecord() || !confirmDelete())
        return;
    storeResult(GetVelstorService()->setDefinition(SessionToken(), TDefinitionType(m_kind), m_definition,
                                                   QStringLiteral("D")));
}

// query() returns the number of matching rows. A negative count ends the choice silently, zero
// tells the user that no records exist, and any other count opens the list as a dialog.
std::optional<TDefinition> TForm_XDefinition::chooseFromList(int kind, int seniorOwner)
{
    TxDefinitionListForm list(this);
    list.DefinitionType = kind;
    list.SeniorOwner = seniorOwner;
    const int rows = list.query();
    if (rows < 0)
        return std::nullopt;
    if (rows == 0) {
        Dialogs::error(this, QStringLiteral("Dikkat!!!"),
                       QStringLiteral("Daha önce oluşturulmuş bir kayıt mevcut değildir!"));
        return std::nullopt;
    }
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    return list.chosenDefinition();
}

void TForm_XDefinition::onList()
{
    if (!parentChosen())
        return;
    // The parent's key filters the list. A kind without a parent passes -1.
    const auto chosen = chooseFromList(m_kind, xChoose->isEnabled() ? xChoose->currentKey().toInt() : -1);
    if (!chosen)
        return;
    m_definition = *chosen;
    RecordForm::toForm(m_definition, this);
    // Marks the window as editing the chosen definition, so the save operation and the delete
    // checks treat it as loaded.
    RecordStateIsUpdate = true;
}

void TForm_XDefinition::pickCustomsGate()
{
    // Choosing a gate needs the Lookup right.
    if (!requireRight(RightKind::Lookup))
        return;
    if (const auto gate = chooseFromList(tdGumruk, -1))
        X[3]->setText(QString::number(gate->xID));
}
