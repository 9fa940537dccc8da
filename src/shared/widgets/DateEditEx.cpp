#include "DateEditEx.h"

#include "DateUtils.h"
#include "Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The bottom of the range stands for "no date" and is shown as blank.
const QDate kEmptyDate(1899, 12, 30);
} // namespace

DateEditEx::DateEditEx(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    QDateEdit::setDate(kEmptyDate);
}

QDate DateEditEx::date() const
{
    const QDate value = QDateEdit::date();
    return value <= kEmptyDate ? QDate() : RealDateOrNull(value);
}

void DateEditEx::setDate(const QDate &date)
{
    if (IsNoDate(date))
        QDateEdit::setDate(kEmptyDate);
    else
        QDateEdit::setDate(date);
}

bool DateEditEx::isEmpty() const { return !date().isValid(); }

void DateEditEx::clear() { QDateEdit::setDate(kEmptyDate); }

void DateEditEx::keyPressEvent(QKeyEvent *event)
{
    // Tab leaves an empty edit like any other field: the toolkit keeps the
    // focus while the blank "no date" text shows, which traps keyboard entry.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back);
        event->accept();
        return;
    }
    // Delete or Backspace on the whole text empties the date.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        (lineEdit()->selectedText() == lineEdit()->text() || isEmpty())) {
        clear();
        event->accept();
        return;
    }
    // Typing into an empty edit fills the sections from the day on. They start at
    // 1 January of a leap year so that any day and month can be typed before the
    // year: from today's date a 31 or a 29.02 would be cut to the month's end.
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        QDateEdit::setDate(QDate(2000, 1, 1));
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    // A typed separator closes the section being typed. The toolkit moves on by
    // itself once a section cannot take another digit ("15" in the day), and a
    // separator typed then would skip the month: swallow it in a section that
    // has no digit of its own yet.
    if (isDateSeparator(event->text())) {
        if (m_typedInSection)
            setSelectedSection(sectionAt(qMin(currentSectionIndex() + 1, sectionCount() - 1)));
        m_typedInSection = false;
        event->accept();
        return;
    }
    const int sectionBefore = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    const bool digit = !event->text().isEmpty() && event->text().at(0).isDigit();
    m_typedInSection = digit && currentSectionIndex() == sectionBefore;
}

bool DateEditEx::isDateSeparator(const QString &text)
{
    return text == QLatin1String(".") || text == QLatin1String(",") || text == QLatin1String("/") ||
           text == QLatin1String("-");
}

void DateEditEx::focusInEvent(QFocusEvent *event)
{
    m_typedInSection = false;
    QDateEdit::focusInEvent(event);
}

void DateEditEx::mousePressEvent(QMouseEvent *event)
{
    m_typedInSection = false;
    QDateEdit::mousePressEvent(event);
}

bool IsValidDateText(const QString &Text, QWidget *parent)
{
    if (DateFromText(Text).isValid())
        return true;
    Dialogs::error(parent, QStringLiteral("Hata!!!"), QStringLiteral("Geçersiz Tarih!"));
    return false;
}
