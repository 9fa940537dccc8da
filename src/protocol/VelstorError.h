#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the service channels: transport failures, SOAP faults,
// REST errors and answers we cannot read all arrive as this, with a message
// a user can read.
class VelstorError : public std::runtime_error
{
public:
    enum class Kind { Transport, Fault, BadAnswer, SessionExpired, Refused };

    VelstorError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};
