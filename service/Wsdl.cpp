/*
 * Generates the service description of the SOAP interface in one pass of a QXmlStreamWriter. It
 * writes the schema types from the wire-type registry, one request and one response message per
 * operation, the port type, the RPC/encoded binding and the single service port. xmlTypeOf is the
 * one mapping from a meta type to a schema type name, and record fields, list elements, arguments
 * and results all go through it. A type registered in the wire registry is therefore always
 * referenced under the ns1 prefix. The encoding schema that the description imports is returned as
 * fixed text and served separately; the import points at it by file name.
 */
#include "Wsdl.h"

#include "VelstorOperations.h"
#include "WireTypes.h"

#include <QDate>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QXmlStreamWriter>

namespace {

// buildWsdl binds each of these namespaces to a prefix. Prefixes written literally into attribute
// values (xs:, ns1:, tns:, soapenc:) resolve only through those bindings, so renaming a prefix
// means changing it in both places.
const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kEncNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kTnsNs = QStringLiteral("http://tempuri.org/");

// Qualified schema type of a field, argument or result.
QString xmlTypeOf(QMetaType type)
{
    // A registered wire name wins over the built-in mapping, so a registered type is never emitted
    // as a plain xs type. A type that is neither registered nor listed below falls to xs:anyType.
    // Example: an int property gives xs:int, and a registered record gives ns1: followed by its
    // wire name.
    const QString wireName = wire::wireNameOf(type);
    if (!wireName.isEmpty())
        return QStringLiteral("ns1:") + wireName;
    switch (type.id()) {
    case QMetaType::Int: return QStringLiteral("xs:int");
    case QMetaType::LongLong: return QStringLiteral("xs:long");
    case QMetaType::Double: return QStringLiteral("xs:double");
    case QMetaType::Bool: return QStringLiteral("xs:boolean");
    case QMetaType::QString: return QStringLiteral("xs:string");
    case QMetaType::QDate: return QStringLiteral("xs:date");
    case QMetaType::QTime: return QStringLiteral("xs:time");
    case QMetaType::QDateTime: return QStringLiteral("xs:dateTime");
    case QMetaType::QByteArray: return QStringLiteral("xs:base64Binary");
    default: return QStringLiteral("xs:anyType");
    }
}

// Emits the enum as a restriction of xs:string with one enumeration facet per key. The keys are
// found by looking up the wire name as an enumerator of the type's meta object.
void writeEnum(QXmlStreamWriter &w, QMetaType type, const QString &wireName)
{
    w.writeStartElement(kXsdNs, QStringLiteral("simpleType"));
    w.writeAttribute(QStringLiteral("name"), wireName);
    w.writeStartElement(kXsdNs, QStringLiteral("restriction"));
    w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
    if (const QMetaObject *mo = type.metaObject()) {
        const int index = mo->indexOfEnumerator(wireName.toLatin1().constData());
        // If the type has no meta object, or no enumerator is registered under the wire name, the
        // restriction is written with no facets and admits any string.
        if (index >= 0) {
            const QMetaEnum me = mo->enumerator(index);
            for (int i = 0; i < me.keyCount(); ++i) {
                w.writeEmptyElement(kXsdNs, QStringLiteral("enumeration"));
                w.writeAttribute(QStringLiteral("value"), QString::fromLatin1(me.key(i)));
            }
        }
    }
    w.writeEndElement();
    w.writeEndElement();
}

void writeRecord(QXmlStreamWriter &w, const wire::RecordInfo &record)
{
    w.writeStartElement(kXsdNs, QStringLiteral("complexType"));
    w.writeAttribute(QStringLiteral("name"), record.wireName);
    w.writeStartElement(kXsdNs, QStringLiteral("sequence"));
    const QMetaObject *mo = record.meta;
    // Starting at propertyOffset lists only the properties declared by this record's own meta
    // object, not those of a base. Each element is written with minOccurs 0, so a message that
    // omits a field still matches the schema.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        w.writeEmptyElement(kXsdNs, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), QString::fromLatin1(property.name()));
        w.writeAttribute(QStringLiteral("type"), xmlTypeOf(property.metaType()));
        w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    }
    w.writeEndElement();
    w.writeEndElement();
}

// A list is written as a SOAP-encoded array: a restriction of soapenc:Array whose arrayType
// attribute, in the WSDL namespace, names the element type with [] appended. For example, a list
// of strings gives xs:string[].
void writeList(QXmlStreamWriter &w, const wire::ListInfo &list)
{
    w.writeStartElement(kXsdNs, QStringLiteral("complexType"));
    w.writeAttribute(QStringLiteral("name"), list.wireName);
    w.writeStartElement(kXsdNs, QStringLiteral("complexContent"));
    w.writeStartElement(kXsdNs, QStringLiteral("restriction"));
    w.writeAttribute(QStringLiteral("base"), QStringLiteral("soapenc:Array"));
    w.writeEmptyElement(kXsdNs, QStringLiteral("sequence"));
    w.writeEmptyElement(kXsdNs, QStringLiteral("attribute"));
    w.writeAttribute(QStringLiteral("ref"), QStringLiteral("soapenc:arrayType"));
    // The element type goes through xmlTypeOf, so a list of registered records is typed as an ns1
    // name followed by [].
    w.writeAttribute(kWsdlNs, QStringLiteral("arrayType"), xmlTypeOf(list.elementType) + QStringLiteral("[]"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

// Message names are the operation name plus Request or Response. The portType in buildWsdl refers
// to them under tns: with the same suffixes, so the two must change together.
void writeMessages(QXmlStreamWriter &w, const OperationInfo &op)
{
    const QString name = QString::fromLatin1(op.name);
    w.writeStartElement(kWsdlNs, QStringLiteral("message"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Request"));
    for (const OperationArg &arg : op.args) {
        w.writeEmptyElement(kWsdlNs, QStringLiteral("part"));
        w.writeAttribute(QStringLiteral("name"), QString::fromLatin1(arg.name));
        w.writeAttribute(QStringLiteral("type"), xmlTypeOf(arg.type));
    }
    w.writeEndElement();
    w.writeStartElement(kWsdlNs, QStringLiteral("message"));
    w.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Response"));
    // The response always has exactly one part, named return, carrying the operation's result
    // type.
    w.writeEmptyElement(kWsdlNs, QStringLiteral("part"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("return"));
    w.writeAttribute(QStringLiteral("type"), xmlTypeOf(op.result));
    w.writeEndElement();
}

// Every operation uses the same encoded body for both directions, under the interface namespace,
// so one helper writes both input and output.
void writeEncodedBody(QXmlStreamWriter &w, const QString &direction)
{
    w.writeStartElement(kWsdlNs, direction);
    w.writeEmptyElement(kSoapNs, QStringLiteral("body"));
    w.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
    w.writeAttribute(QStringLiteral("encodingStyle"), kEncNs);
    w.writeAttribute(QStringLiteral("namespace"), QString::fromLatin1(kVelstorInterfaceNs));
    w.writeEndElement();
}

} // namespace

// Sections are written in WSDL order: types, messages, portType, binding, service. Nesting is
// closed by hand, so each writeStartElement here needs a matching writeEndElement in reverse
// order.
QByteArray buildWsdl(const QString &soapAddress)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // All six prefixes are declared before the root element is opened. The schema types and the
    // attribute values below rely on exactly these prefix names.
    w.writeNamespace(kWsdlNs, QStringLiteral("wsdl"));
    w.writeNamespace(kXsdNs, QStringLiteral("xs"));
    w.writeNamespace(kSoapNs, QStringLiteral("soap"));
    w.writeNamespace(kEncNs, QStringLiteral("soapenc"));
    w.writeNamespace(QString::fromLatin1(kVelstorTypesNs), QStringLiteral("ns1"));
    w.writeNamespace(kTnsNs, QStringLiteral("tns"));
    w.writeStartElement(kWsdlNs, QStringLiteral("definitions"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("IVelstorservice"));
    w.writeAttribute(QStringLiteral("targetNamespace"), kTnsNs);

    w.writeStartElement(kWsdlNs, QStringLiteral("types"));
    w.writeStartElement(kXsdNs, QStringLiteral("schema"));
    w.writeAttribute(QStringLiteral("targetNamespace"), QString::fromLatin1(kVelstorTypesNs));
    // The soapenc namespace is imported because list types restrict soapenc:Array and refer to
    // soapenc:arrayType.
    w.writeEmptyElement(kXsdNs, QStringLiteral("import"));
    w.writeAttribute(QStringLiteral("namespace"), kEncNs);
    // Served beside the description, so that clients which resolve imports
    // need nothing from outside (relative to the description's own address).
    w.writeAttribute(QStringLiteral("schemaLocation"), QString::fromLatin1(kSoapEncodingSchemaFile));
    // Enums, records and lists are written in that order, each group in the order its registry
    // returns.
    for (const auto &[type, name] : wire::allEnums())
        writeEnum(w, type, name);
    for (const wire::RecordInfo &record : wire::allRecords())
        writeRecord(w, record);
    for (const wire::ListInfo &list : wire::allLists())
        writeList(w, list);
    w.writeEndElement(); // schema
    w.writeEndElement(); // types

    // The operation list is taken once by reference and iterated three times. Messages, portType
    // operations and binding operations therefore come out in the same order.
    const QList<OperationInfo> &ops = velstorOperations();
    for (const OperationInfo &op : ops)
        writeMessages(w, op);

    w.writeStartElement(kWsdlNs, QStringLiteral("portType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("IVelstor"));
    for (const OperationInfo &op : ops) {
        const QString name = QString::fromLatin1(op.name);
        w.writeStartElement(kWsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeEmptyElement(kWsdlNs, QStringLiteral("input"));
        w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + name + QStringLiteral("Request"));
        w.writeEmptyElement(kWsdlNs, QStringLiteral("output"));
        w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + name + QStringLiteral("Response"));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(kWsdlNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("IVelstorbinding"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:IVelstor"));
    w.writeEmptyElement(kSoapNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("style"), QStringLiteral("rpc"));
    w.writeAttribute(QStringLiteral("transport"), QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
    for (const OperationInfo &op : ops) {
        const QString name = QString::fromLatin1(op.name);
        w.writeStartElement(kWsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeEmptyElement(kSoapNs, QStringLiteral("operation"));
        // The SOAP action is the interface namespace, a '#', and the operation name.
        w.writeAttribute(QStringLiteral("soapAction"),
                         QString::fromLatin1(kVelstorInterfaceNs) + QLatin1Char('#') + name);
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("rpc"));
        writeEncodedBody(w, QStringLiteral("input"));
        writeEncodedBody(w, QStringLiteral("output"));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(kWsdlNs, QStringLiteral("service"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("IVelstorservice"));
    w.writeStartElement(kWsdlNs, QStringLiteral("port"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("IVelstorPort"));
    w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:IVelstorbinding"));
    w.writeEmptyElement(kSoapNs, QStringLiteral("address"));
    // The caller's soapAddress is written unchanged as the location of the only port.
    w.writeAttribute(QStringLiteral("location"), soapAddress);
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement(); // definitions
    w.writeEndDocument();
    return out;
}

// The file name must stay the last segment of this served path, because the description imports
// the schema by that file name relative to its own address.
const char *const kSoapEncodingSchemaPath = "/velstor.dll/wsdl/soap-encoding.xsd";
const char *const kSoapEncodingSchemaFile = "soap-encoding.xsd";

QByteArray soapEncodingSchema()
{
    // The part of the SOAP 1.1 encoding schema that our description uses:
    // arrays, their attributes and the reference attributes. Nothing in it
    // refers to its own names, so that no client goes looking for them
    // under the namespace's address.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"\n"
        "    targetNamespace=\"http://schemas.xmlsoap.org/soap/encoding/\" attributeFormDefault=\"qualified\">\n"
        "  <xs:attribute name=\"root\" type=\"xs:boolean\"/>\n"
        "  <xs:attribute name=\"arrayType\" type=\"xs:string\"/>\n"
        "  <xs:attribute name=\"offset\" type=\"xs:string\"/>\n"
        "  <xs:attribute name=\"position\" type=\"xs:string\"/>\n"
        "  <xs:complexType name=\"Array\">\n"
        "    <xs:sequence>\n"
        "      <xs:any namespace=\"##any\" minOccurs=\"0\" maxOccurs=\"unbounded\" processContents=\"lax\"/>\n"
        "    </xs:sequence>\n"
        "    <xs:attribute name=\"arrayType\" type=\"xs:string\"/>\n"
        "    <xs:attribute name=\"offset\" type=\"xs:string\"/>\n"
        "    <xs:attribute name=\"id\" type=\"xs:ID\" form=\"unqualified\"/>\n"
        "    <xs:attribute name=\"href\" type=\"xs:anyURI\" form=\"unqualified\"/>\n"
        "    <xs:anyAttribute namespace=\"##other\" processContents=\"lax\"/>\n"
        "  </xs:complexType>\n"
        "  <xs:complexType name=\"Struct\">\n"
        "    <xs:sequence>\n"
        "      <xs:any namespace=\"##any\" minOccurs=\"0\" maxOccurs=\"unbounded\" processContents=\"lax\"/>\n"
        "    </xs:sequence>\n"
        "    <xs:attribute name=\"id\" type=\"xs:ID\" form=\"unqualified\"/>\n"
        "    <xs:attribute name=\"href\" type=\"xs:anyURI\" form=\"unqualified\"/>\n"
        "    <xs:anyAttribute namespace=\"##other\" processContents=\"lax\"/>\n"
        "  </xs:complexType>\n"
        "</xs:schema>\n");
}
