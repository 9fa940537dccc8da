/*
 * These are the text rules of the forms. An address is walked character by character through a
 * small state machine, and passwords are checked rule by rule in a fixed order. Approval codes
 * become Turkish labels, and card numbers are Luhn-checked and masked. Turkish text is
 * upper-cased, and it is ordered by a weight computed for each character. The functions keep no
 * state between calls; only their static strings are built once.
 */
#include "TextChecks.h"

#include "Flags.h"

#include <algorithm>

namespace {

// The local part is atoms joined by single dots, or quoted texts. LabelStart waits for the first
// letter of a domain label, and Hyphen follows one or more hyphens inside a label.
enum class EmailState { Start, LocalAtom, QuotedText, QuotedPair, AfterQuote, LocalDot, LabelStart, DomainLabel, Hyphen };

bool isAtomChar(char16_t c)
{
    // Control characters, DEL, space and anything above Latin-1 are refused. Latin-1 letters such
    // as ü count as atom characters.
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
    // labels counts the dots seen in the domain. IsValidEmail starts it at 1, so it equals the
    // number of labels.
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
        // Inside quotes, any Latin-1 character except CR is taken as is, including '@' and space.
        // A backslash makes the next character literal, whatever it is.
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
        // A label must begin with an ASCII letter, so a domain made only of digits is refused.
        if (isAsciiLetter(c)) { state = S::DomainLabel; return true; }
        return false;
    case S::DomainLabel:
        if (c == '.') { state = S::LabelStart; ++labels; return true; }
        if (c == '-') { state = S::Hyphen; return true; }
        return isAsciiLetter(c) || isAsciiDigit(c);
    case S::Hyphen:
        if (isAsciiLetter(c) || isAsciiDigit(c)) { state = S::DomainLabel; return true; }
        // Consecutive hyphens are allowed. Ending on one leaves the state at Hyphen, which the
        // final check refuses, so a label cannot end with '-'.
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
    // Only the first failed rule's text is returned. The length counts UTF-16 units, so 9 units is
    // the minimum.
    if (Password.size() <= 8)
        return QStringLiteral("Şifre minimum 9 karakter uzunluğunda olmalı");
    const bool hasDigit = std::any_of(Password.begin(), Password.end(), [](QChar c) { return isAsciiDigit(c.unicode()); });
    if (!hasDigit)
        return QStringLiteral("Şifre en az 1 rakam içermeli");
    // The comma is itself one of the accepted special characters.
    static const QString specials = QStringLiteral("!,#%&*@");
    const bool hasSpecial = std::any_of(Password.begin(), Password.end(), [](QChar c) { return specials.contains(c); });
    if (!hasSpecial)
        return QStringLiteral("Şifre belirli karakterlerden en az birini içermeli: !,#,%,&,*,@");
    return {};
}

bool CheckPasswordRules(const QString &Password, QString *Message)
{
    const QString violation = PasswordRuleViolation(Password);
    // Message may be null. When it is given, it is set even on success, to an empty text.
    if (Message)
        *Message = violation;
    return violation.isEmpty();
}

QString ApprovalStatusText(const QString &Code)
{
    // Any other code, an empty one included, falls through to the undetermined label.
    if (Code == Approval::Approved)
        return QStringLiteral("Onaylı");
    if (Code == Approval::Rejected)
        return QStringLiteral("Onaylanmadı");
    if (Code == Approval::Pending)
        return QStringLiteral("Onay Bekliyor");
    return QStringLiteral("Durum Belirsiz");
}

bool isValidCardNumber(const QString &digits)
{
    if (digits.size() != 16)
        return false;
    int sum = 0;
    // The walk starts at the rightmost digit: i=0 is the check digit and every odd i is doubled.
    // For example, a 7 at i=1 becomes 14, minus 9 gives 5.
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
    // The length is not checked here; a text shorter than four characters gives fewer trailing
    // characters.
    return QStringLiteral("**** **** **** ") + digits.right(4);
}

QString TurkishUpper(const QString &Text)
{
    // Dotted i is the one letter whose capital differs from the default mapping.
    QString result = Text;
    result.replace(QLatin1Char('i'), QChar(0x0130));
    return result.toUpper();
}

namespace {

// Position of a letter in the Turkish alphabet (with Q, W, X where Latin has
// them), or -1.
int turkishLetterRank(QChar capital)
{
    // A letter's rank is its index in this string. Weights are spaced by four so that a letter
    // with a diacritic can sit at rank*4+1, just after its base letter.
    static const QString alphabet = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPQRSŞTUÜVWXYZ");
    return int(alphabet.indexOf(capital));
}

int collationWeight(QChar ch)
{
    QChar capital = ch;
    if (ch == QLatin1Char('i'))
        capital = QChar(0x0130);
    else if (ch.isLower())
        capital = ch.toUpper();
    const int rank = turkishLetterRank(capital);
    // For example, ç capitalises to Ç, rank 3, weight 0x10000+12. Â decomposes to A plus a
    // combining mark, rank 0, weight 0x10000+1.
    if (rank >= 0)
        return 0x10000 + rank * 4;
    // Other letters (Â, Î, Û, foreign ones) with the base letter they carry,
    // just after it; everything else by code point, before all letters.
    const QString base = QString(capital).normalized(QString::NormalizationForm_D);
    if (base.size() > 1) {
        const int baseRank = turkishLetterRank(base.at(0));
        if (baseRank >= 0)
            return 0x10000 + baseRank * 4 + 1;
    }
    // Unranked letters come after the whole alphabet, by code point. Other characters keep a code
    // point below 0x10000, so digits and signs come first.
    return ch.isLetter() ? 0x20000 + capital.unicode() : capital.unicode();
}

} // namespace

int CompareTurkish(QStringView A, QStringView B)
{
    // Weights are compared over the common length, so a text that is a prefix of the other sorts
    // first.
    const qsizetype n = qMin(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int a = collationWeight(A.at(i));
        const int b = collationWeight(B.at(i));
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (A.size() != B.size())
        return A.size() < B.size() ? -1 : 1;
    // "Ali" and "ALİ" have equal weights and length. They fall back to a code-point comparison, so
    // distinct texts never compare equal.
    return A.compare(B);
}
