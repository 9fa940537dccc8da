#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class RecordComboBox;

// "Tanımlama Ekranı": one window for the simple definitions of every kind;
// the kind decides the caption, the parameter labels and the parent choice.
class TForm_XDefinition : public MasterDataWindow
{
    Q_OBJECT
public:
    TForm_XDefinition(const WindowRequest &request, int kind, QWidget *parent = nullptr);

    int xDefinitionType() const { return m_kind; }
    const TDefinition &xDefinition() const { return m_definition; }

    void SelfInitialize() override;

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    bool parentChosen();
    bool requiredFilled();
    void pickCustomsGate();
    // The list of a kind (and parent), shown to choose from; nullopt when nothing was chosen.
    std::optional<TDefinition> chooseFromList(int kind, int seniorOwner);
    void storeResult(int result);

    int m_kind;
    TDefinition m_definition;
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditName = nullptr;
    QLineEdit *Commentary = nullptr;
    QLineEdit *X[5] = {};
    QLabel *L[5] = {};
    RecordComboBox *xChoose = nullptr;
    QLabel *LabelXChoose = nullptr;
    QToolButton *Button_GroupCode_Lookup = nullptr;
};
