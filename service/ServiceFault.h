#pragma once

// A read refused or a request that makes no sense: the dispatcher turns it
// into a SOAP fault or a REST {"error": ...} with this message. The store
// throws it too, so it stands apart from the dispatcher's header.

#include <QString>
#include <stdexcept>

class ServiceFault : public std::runtime_error
{
public:
    explicit ServiceFault(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
