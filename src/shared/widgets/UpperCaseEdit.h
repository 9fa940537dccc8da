#pragma once

#include <QLineEdit>

// Line edit that keeps its text in Turkish capitals (i → İ, ı → I), whether
// typed, pasted or set by the program.
class UpperCaseEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UpperCaseEdit(QWidget *parent = nullptr);

    static QString turkishUpper(const QString &text);

private:
    void forceUpperCase(const QString &text);
};
