#pragma once

#include <QLineEdit>

// Amount edit in Turkish number format ("1.234,56"). Shows the value formatted
// when it loses the focus; value() is 0 while empty.
class AmountEdit : public QLineEdit
{
    Q_OBJECT
    // The record-form binder and the grid editors move the number, not the text.
    Q_PROPERTY(double value READ value WRITE setValue USER true)
public:
    explicit AmountEdit(QWidget *parent = nullptr);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    void setGrouping(bool on);
    void setAllowNegative(bool on) { m_allowNegative = on; }

    double value() const;
    void setValue(double value);
    // False when the text is not a number in the accepted form.
    bool hasValidValue() const;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reformat();

    int m_decimals = 2;
    bool m_grouping = true;
    bool m_allowNegative = false;
};

// Whole numbers (counts, years): no decimals, no grouping.
class NumberEdit : public AmountEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);
};
