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
