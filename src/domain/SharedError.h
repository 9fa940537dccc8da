#pragma once

#include <QString>
#include <stdexcept>

// Failure of a local helper (a file, a damaged archive) with a text for the user.
class SharedError : public std::runtime_error
{
public:
    explicit SharedError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
