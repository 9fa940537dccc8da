#pragma once

#include <QString>

// Address check of the user and customer forms: a local part of atoms or a
// quoted text, "@", and at least two domain labels that begin with a letter.
bool IsValidEmail(const QString &Text);

// Password rules of the login and user forms, and of the service that keeps
// the passwords: the text of the first rule broken, empty when none is.
QString PasswordRuleViolation(const QString &Password);
// The same as a check; on failure Message receives the text to show.
bool CheckPasswordRules(const QString &Password, QString *Message);

// "E" → "Onaylı", "H" → "Onaylanmadı", "B" → "Onay Bekliyor", else "Durum Belirsiz".
QString ApprovalStatusText(const QString &Code);

// Card numbers of card refunds: 16 digits passing the Luhn check (from the
// right every second digit doubled, the digits summed, divisible by 10).
bool isValidCardNumber(const QString &digits);
// "**** **** **** 1234": the only form in which a card number is shown or kept.
QString maskedCardNumber(const QString &digits);

// Turkish capitals: i → İ and ı → I, the rest as Unicode upper-cases them.
QString TurkishUpper(const QString &Text);

// Order of names as a Turkish reader expects it (and as the real server's
// Turkish collation sorts): A B C Ç D E F G Ğ H I İ J … O Ö … S Ş … U Ü …,
// letter case ignored; digits and signs before letters. Equal texts by these
// rules fall back to their code points, so the order is total. <0, 0, >0.
int CompareTurkish(QStringView A, QStringView B);
