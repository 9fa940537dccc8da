#include "TextChecks.h"

#include <algorithm>

namespace {

enum class EmailState { Start, LocalAtom, QuotedText, QuotedPair, AfterQuote, LocalDot, LabelStart, DomainLabel, Hyphen };

bool isAtomChar(char16_t c)
{
    if (c < 33 || c > 255 || c == 127)
        return false;
    // The double quote opens a quoted local part, so it is no atom character.
    static const QString excluded = QStringLiteral(" \"(),./:;<>@[\\]");
    return !excluded.contains(QChar(c));
}

bool isAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Next state, or false when the pair is not accepted.
bool step(EmailState &state, char16_t c, int &labels)
{
    using S = EmailState;
    switch (state) {
    case S::Start:
        if (isAtomChar(c)) { state = S::LocalAtom; return true; }
        if (c == '"') { state = S::QuotedText; return true; }
        return false;
    case S::LocalAtom:
        if (c == '@') { state = S::LabelStart; return true; }
        if (c == '.') { state = S::LocalDot; return true; }
        if (isAtomChar(c)) return true;
        return false;
    case S::QuotedText:
        if (c == '\\') { state = S::QuotedPair; return true; }
        if (c == '"') { state = S::AfterQuote; return true; }
        return c <= 255 && c != 13;
    case S::QuotedPair:
        state = S::QuotedText;
        return true;
    case S::AfterQuote:
        if (c == '@') { state = S::LabelStart; return true; }
        if (c == '.') { state = S::LocalDot; return true; }
        return false;
    case S::LocalDot:
        if (isAtomChar(c)) { state = S::LocalAtom; return true; }
        if (c == '"') { state = S::QuotedText; return true; }
        return false;
    case S::LabelStart:
        if (isAsciiLetter(c)) { state = S::DomainLabel; return true; }
        return false;
    case S::DomainLabel:
        if (c == '.') { state = S::LabelStart; ++labels; return true; }
        if (c == '-') { state = S::Hyphen; return true; }
        return isAsciiLetter(c) || isAsciiDigit(c);
    case S::Hyphen:
        if (isAsciiLetter(c) || isAsciiDigit(c)) { state = S::DomainLabel; return true; }
        return c == '-';
    }
    return false;
}

} // namespace

bool IsValidEmail(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    EmailState state = EmailState::Start;
    int labels = 1;
    for (const QChar ch : Text) {
        if (!step(state, ch.unicode(), labels))
            return false;
    }
    return state == EmailState::DomainLabel && labels >= 2;
}

QString PasswordRuleViolation(const QString &Password)
{
    if (Password.size() <= 8)
        return QStringLiteral("Şifre minimum 9 karakter uzunluğunda olmalı");
    const bool hasDigit = std::any_of(Password.begin(), Password.end(), [](QChar c) { return isAsciiDigit(c.unicode()); });
    if (!hasDigit)
        return QStringLiteral("Şifre en az 1 rakam içermeli");
    static const QString specials = QStringLiteral("!,#%&*@");
    const bool hasSpecial = std::any_of(Password.begin(), Password.end(), [](QChar c) { return specials.contains(c); });
    if (!hasSpecial)
        return QStringLiteral("Şifre belirli karakterlerden en az birini içermeli: !,#,%,&,*,@");
    return {};
}

bool CheckPasswordRules(const QString &Password, QString *Message)
{
    const QString violation = PasswordRuleViolation(Password);
    if (Message)
        *Message = violation;
    return violation.isEmpty();
}

QString ApprovalStatusText(const QString &Code)
{
    if (Code == QLatin1String("E"))
        return QStringLiteral("Onaylı");
    if (Code == QLatin1String("H"))
        return QStringLiteral("Onaylanmadı");
    if (Code == QLatin1String("B"))
        return QStringLiteral("Onay Bekliyor");
    return QStringLiteral("Durum Belirsiz");
}

bool isValidCardNumber(const QString &digits)
{
    if (digits.size() != 16)
        return false;
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        const char16_t c = digits.at(15 - i).unicode();
        if (!isAsciiDigit(c))
            return false;
        int d = c - u'0';
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

QString maskedCardNumber(const QString &digits)
{
    return QStringLiteral("**** **** **** ") + digits.right(4);
}
