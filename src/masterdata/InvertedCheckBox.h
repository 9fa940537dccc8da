#pragma once

#include <QCheckBox>

// A check box that says the opposite of its field: "Hesap Devredışı" ticked
// means UserEnabled 0. The record-form binder moves the field's value.
class InvertedCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool fieldValue READ fieldValue WRITE setFieldValue USER true)
public:
    explicit InvertedCheckBox(const QString &text, QWidget *parent = nullptr) : QCheckBox(text, parent) {}

    bool fieldValue() const { return !isChecked(); }
    void setFieldValue(bool value) { setChecked(!value); }
};
