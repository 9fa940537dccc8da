#pragma once

#include <QByteArray>
#include <QString>

// The service description of IVelstor (RPC/encoded), generated from the
// operation table and the wire-type registry so that it cannot drift from
// what the codec sends. soapAddress is the endpoint written into the port.
QByteArray buildWsdl(const QString &soapAddress);

// The SOAP encoding schema the description imports, served by the service at
// kSoapEncodingSchemaPath (kSoapEncodingSchemaFile beside the description).
extern const char *const kSoapEncodingSchemaPath;
extern const char *const kSoapEncodingSchemaFile;
QByteArray soapEncodingSchema();
