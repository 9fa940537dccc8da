/*
 * Builds IVelstor proxies for the configured service host. With UseWSDL the proxy records a WSDL
 * location and sends its calls to a SOAP endpoint derived beside it; otherwise the address is the
 * endpoint itself. An empty Address falls back to protocolConfig().serviceUrl plus the fixed path.
 */
#include "IVelstor.h"

#include "ProtocolConfig.h"

#include <QUrl>

namespace {

// The service description and the SOAP endpoint live on the same host; calls
// always go to the endpoint.
QString soapEndpointBeside(const QString &wsdlUrl)
{
    QUrl url(wsdlUrl);
    url.setPath(QString::fromLatin1(kVelstorSoapPath));
    // Query and fragment are cleared as well, so a WSDL URL ending in ?wsdl does not carry that
    // query onto the endpoint.
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

} // namespace

IVelstor::IVelstor(const QString &endpoint, const QString &wsdlUrl, QObject *transport)
    : VelstorProxy(endpoint), m_wsdlUrl(wsdlUrl), m_transport(transport)
{
}

std::shared_ptr<IVelstor> GetVelstorService(bool UseWSDL, const QString &Address,
                                            QObject *Transport)
{
    const QString host = protocolConfig().serviceUrl;
    if (UseWSDL) {
        const QString wsdl =
            Address.isEmpty() ? host + QString::fromLatin1(kVelstorWsdlPath) : Address;
        return std::make_shared<IVelstor>(soapEndpointBeside(wsdl), wsdl, Transport);
    }
    const QString endpoint =
        Address.isEmpty() ? host + QString::fromLatin1(kVelstorSoapPath) : Address;
    return std::make_shared<IVelstor>(endpoint, QString(), Transport);
}
