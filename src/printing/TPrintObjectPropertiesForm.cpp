/*
 * Edits one designer object's position and size as typed integers, and for texts and fields also
 * its font and alignment. The constructor builds four radio groups through choiceGroup, each
 * starting at its first choice. It then enables parts of the dialog by isText and characterMode.
 * setValues fills the edits from a LayoutRect and, for texts, the sample font and alignment radio.
 * OK runs takeValues, which parses the four numbers in order into Values and always closes as
 * Accepted, so callers must check each optional and complete. In character mode the pitch, style
 * and size radios set the sample font, and the font dialog is not offered.
 */
#include "TPrintObjectPropertiesForm.h"

#include "widgets/Dialogs.h"

#include <QButtonGroup>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLineEdit *numberEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // Nine characters keep any typed number inside int range: 999999999 is below 2147483647, and a
    // leading '-' leaves only eight digits.
    edit->setMaxLength(9);
    return edit;
}

// Radio index of an alignment: the groups read Left, Center, Right.
int alignmentRadio(int alignment)
{
    // Any alignment other than center or right maps to Left (0). For example, AlignRightText gives
    // radio 2.
    return alignment == AlignCenterText ? 1 : alignment == AlignRightText ? 2 : 0;
}

} // namespace

TPrintObjectPropertiesForm::TPrintObjectPropertiesForm(bool isText, bool characterMode, QWidget *parent)
    : ModalDialog(parent), m_isText(isText), m_characterMode(characterMode)
{
    setObjectName(QStringLiteral("TPrintObjectPropertiesForm"));
    setWindowTitle(QStringLiteral("Object Properities"));
    resize(500, 400);

    btnChangeFont = new QPushButton(QStringLiteral("Change Font"), this);
    btnChangeFont->setObjectName(QStringLiteral("btnChangeFont"));
    edtSample = new QLineEdit(QStringLiteral("Current Font"), this);
    edtSample->setObjectName(QStringLiteral("edtSample"));
    edtSample->setReadOnly(true);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    auto *currentValue = new QLabel(QStringLiteral("Current Value"), this);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    currentValue->setFont(bold);
    edtTop = numberEdit(this, "edtTop");
    edtLeft = numberEdit(this, "edtLeft");
    edtHeight = numberEdit(this, "edtHeight");
    edtWidth = numberEdit(this, "edtWidth");

    auto *alignment = choiceGroup("rgAlignment", QStringLiteral("Alignment"),
                                  {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, &m_alignment);
    auto *textFont = choiceGroup("rgTextFont", QStringLiteral("Text Font"),
                                 {QStringLiteral("10 CPI"), QStringLiteral("12 CPI"), QStringLiteral("15/17 CPI"),
                                  QStringLiteral("17/21 CPI")},
                                 &m_textFont);
    auto *textStyle = choiceGroup("rgTextStyle", QStringLiteral("Text Style"), {QStringLiteral("Normal"), QStringLiteral("Bold")},
                                  &m_textStyle);
    auto *textSize = choiceGroup("rgTextSize", QStringLiteral("Text Size"), {QStringLiteral("Normal"), QStringLiteral("Double")},
                                 &m_textSize);

    auto *ok = new QPushButton(QStringLiteral("Tamam"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("İptal"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    setEscapeButton(cancel);

    auto *geometry = new QFormLayout;
    geometry->addRow(QStringLiteral("Top"), edtTop);
    geometry->addRow(QStringLiteral("Left"), edtLeft);
    geometry->addRow(QStringLiteral("Height"), edtHeight);
    geometry->addRow(QStringLiteral("Width"), edtWidth);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(btnChangeFont);
    fontRow->addWidget(edtSample, 1);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(currentValue);
    valueRow->addWidget(edtValue, 1);
    auto *groups = new QGridLayout;
    groups->addWidget(alignment, 0, 0);
    groups->addWidget(textFont, 0, 1);
    groups->addWidget(textStyle, 1, 0);
    groups->addWidget(textSize, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fontRow);
    layout->addLayout(valueRow);
    layout->addLayout(geometry);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The pitch, style and size groups are enabled only for a text in character mode. A band gets
    // neither these groups nor the alignment and font controls.
    const bool characterText = isText && characterMode;
    textFont->setEnabled(characterText);
    textStyle->setEnabled(characterText);
    textSize->setEnabled(characterText);
    alignment->setEnabled(isText);
    btnChangeFont->setEnabled(isText);
    edtSample->setEnabled(isText);
    // The second edit is not used by any object.
    edtValue->clear();
    edtValue->setEnabled(false);

    connect(btnChangeFont, &QPushButton::clicked, this, [this] {
        // In character mode the button stays enabled for texts, but a click does nothing. In test
        // mode the modal font dialog is skipped.
        if (m_characterMode || Dialogs::testMode())
            return;
        bool ok = false;
        // Cancelling the font dialog keeps the previous sample font.
        const QFont chosen = QFontDialog::getFont(&ok, edtSample->font(), this);
        if (ok)
            edtSample->setFont(chosen);
    });
    // A click in any of the three character groups rebuilds the sample font from all three current
    // choices.
    for (QButtonGroup *group : {m_textFont, m_textStyle, m_textSize})
        connect(group, &QButtonGroup::idClicked, this, &TPrintObjectPropertiesForm::applyCharacterFont);
    connect(ok, &QPushButton::clicked, this, &TPrintObjectPropertiesForm::takeValues);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
}

QGroupBox *TPrintObjectPropertiesForm::choiceGroup(const char *name, const QString &title, const QStringList &choices,
                                                   QButtonGroup **group)
{
    auto *box = new QGroupBox(title, this);
    box->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < choices.size(); ++i) {
        auto *radio = new QRadioButton(choices.at(i), box);
        radio->setObjectName(QLatin1String(name) + QString::number(i));
        (*group)->addButton(radio, i);
        layout->addWidget(radio);
    }
    (*group)->button(0)->setChecked(true);
    return box;
}

void TPrintObjectPropertiesForm::setValues(const LayoutRect &rect, const QFont &font, int alignment)
{
    // For bands only the geometry is filled, so the sample font and the Left alignment stay at
    // their defaults.
    edtTop->setText(QString::number(rect.top));
    edtLeft->setText(QString::number(rect.left));
    edtHeight->setText(QString::number(rect.height));
    edtWidth->setText(QString::number(rect.width));
    if (m_isText) {
        edtSample->setFont(font);
        m_alignment->button(alignmentRadio(alignment))->setChecked(true);
    }
}

void TPrintObjectPropertiesForm::applyCharacterFont()
{
    // The pitch radio selects the point size: 10 CPI gives 11 pt, 12 CPI 10, 15/17 CPI 9 and 17/21
    // CPI 8. qBound keeps an id of -1 on the first entry.
    static const int pitchSizes[] = {11, 10, 9, 8};
    QFont font = edtSample->font();
    font.setPointSize(pitchSizes[qBound(0, m_textFont->checkedId(), 3)]);
    font.setBold(m_textStyle->checkedId() == 1);
    // "Double" size is shown as italic in the sample; "Bold" style sets bold.
    font.setItalic(m_textSize->checkedId() == 1);
    edtSample->setFont(font);
}

void TPrintObjectPropertiesForm::takeValues()
{
    // Values are reset so nothing from an earlier OK is left over.
    m_values = Values();
    const std::pair<QLineEdit *, std::optional<int> *> fields[] = {
        {edtTop, &m_values.top}, {edtLeft, &m_values.left}, {edtHeight, &m_values.height}, {edtWidth, &m_values.width}};
    for (const auto &[edit, value] : fields) {
        bool ok = false;
        // Trimming accepts " 12 ", while toInt rejects "", "12.5" and "1e3". Example: top "12" and
        // left "ab" give top 12, with left, height and width left as nullopt and complete false.
        const int number = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            // The values before this one are applied; this and the rest are not.
            Dialogs::error(this, QStringLiteral("Hata!!!"),
                           QStringLiteral("'%1' geçerli bir tamsayı değil.").arg(edit->text().left(20)));
            finish(QDialog::Accepted);
            return;
        }
        *value = number;
    }
    // complete is set only when all four numbers parsed, so font and alignment are taken only in
    // that case.
    m_values.complete = true;
    m_values.font = edtSample->font();
    const int radio = m_alignment->checkedId();
    // Radio 1 means Center and radio 2 means Right; any other id means Left.
    m_values.alignment = radio == 1 ? AlignCenterText : radio == 2 ? AlignRightText : AlignLeftText;
    finish(QDialog::Accepted);
}
