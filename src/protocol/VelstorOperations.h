#pragma once

// The operation table of IVelstor: names, argument names and types in wire
// order, and the result type. The client proxy, the service dispatcher and the
// WSDL writer all read it.

#include <QList>
#include <QMetaType>
#include <QString>

struct OperationArg
{
    const char *name;
    QMetaType type;
};

struct OperationInfo
{
    int number = 0; // 1..67, the interface's order
    const char *name = nullptr;
    QList<OperationArg> args;
    QMetaType result; // int, QString, bool, QByteArray (TByteSOAPArray), or a record/list type
};

extern const char *const kVelstorInterfaceNs; // "urn:VelstorIntf-IVelstor"
extern const char *const kVelstorTypesNs;     // "urn:VelstorIntf"
extern const char *const kVelstorSoapPath;    // "/velstor.dll/soap/IVelstor"
extern const char *const kVelstorWsdlPath;    // "/velstor.dll/wsdl/IVelstor"

const QList<OperationInfo> &velstorOperations();
const OperationInfo *findOperation(QStringView name);
