#pragma once

// Client proxy of the IVelstor SOAP service: one synchronous method per
// operation, in the interface's order (VelstorProxy, generated from the
// contract). Failures raise VelstorError.

#include "VelstorProxy.h"

#include <QObject>
#include <QPointer>
#include <memory>

class IVelstor : public VelstorProxy
{
public:
    // endpoint: SOAP endpoint used for the calls; wsdlUrl: where the service
    // description was taken from (empty when built without it).
    explicit IVelstor(const QString &endpoint, const QString &wsdlUrl = {},
                      QObject *transport = nullptr);

    QString endpoint() const { return m_client.endpoint(); }
    QString wsdlUrl() const { return m_wsdlUrl; }
    QObject *transport() const { return m_transport; }

    // The operations are VelstorProxy's, generated from the contract.

private:
    QString m_wsdlUrl;
    QPointer<QObject> m_transport; // caller's; calls still use a fresh connection each
};

// Callers take a fresh proxy right before each operation and drop it after.
// Empty Address → the default endpoint of the configured service host (or its
// WSDL location when UseWSDL is set).
std::shared_ptr<IVelstor> GetVelstorService(bool UseWSDL = false, const QString &Address = {},
                                            QObject *Transport = nullptr);
