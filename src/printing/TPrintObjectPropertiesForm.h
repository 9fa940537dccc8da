#pragma once

// "Object Properities" of the designer: position and size typed as numbers,
// and for texts and fields the font, style and alignment. Graphic mode
// takes any font; the character modes offer the printer's pitches.

#include "ModalDialog.h"
#include "PrintLayout.h"

#include <QFont>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TPrintObjectPropertiesForm : public ModalDialog
{
    Q_OBJECT
public:
    // isText: a fixed text or field (else a band). characterMode: print mode 1 or 2.
    TPrintObjectPropertiesForm(bool isText, bool characterMode, QWidget *parent = nullptr);

    void setValues(const LayoutRect &rect, const QFont &font, int alignment);

    // After OK: the values in the order top, left, height, width, as far as
    // they were integers (the rest stay nullopt), and the chosen font and alignment.
    struct Values
    {
        std::optional<int> top, left, height, width;
        bool complete = false; // all four were integers: font and alignment apply too
        QFont font;
        int alignment = AlignLeftText;
    };
    Values values() const { return m_values; }

private:
    void takeValues();
    void applyCharacterFont();
    QGroupBox *choiceGroup(const char *name, const QString &title, const QStringList &choices, QButtonGroup **group);

    bool m_isText;
    bool m_characterMode;
    QLineEdit *edtSample = nullptr;
    QLineEdit *edtValue = nullptr;
    QLineEdit *edtTop = nullptr;
    QLineEdit *edtLeft = nullptr;
    QLineEdit *edtHeight = nullptr;
    QLineEdit *edtWidth = nullptr;
    QPushButton *btnChangeFont = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QButtonGroup *m_textFont = nullptr;
    QButtonGroup *m_textStyle = nullptr;
    QButtonGroup *m_textSize = nullptr;
    Values m_values;
};
