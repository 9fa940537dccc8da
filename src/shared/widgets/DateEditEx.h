#pragma once

#include <QDateEdit>

// Date edit that can be empty ("no date"), shown dd.MM.yyyy. An empty edit
// gives a null date; setting a null date or one before 1900 empties it.
class DateEditEx : public QDateEdit
{
    Q_OBJECT
    // Shadows QDateEdit's property so the by-name mapping reads a null date when empty.
    Q_PROPERTY(QDate date READ date WRITE setDate USER true)
public:
    explicit DateEditEx(QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    bool isEmpty() const;
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    static bool isDateSeparator(const QString &text);

    bool m_typedInSection = false; // a digit went into the current section
};

// True when Text is a date in the user's format (or dd.MM.yyyy); otherwise shows
// "Geçersiz Tarih!" and returns false.
bool IsValidDateText(const QString &Text, QWidget *parent = nullptr);
