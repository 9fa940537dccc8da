#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "ZipReader.h"

namespace pugi {
class xml_document;
}

// 32 upper-case hexadecimal digits, no braces or hyphens.
QString NewCompactGuid();

// Both throw SharedError with a Turkish message when the file cannot be written/read.
void SaveBytesToFile(const QByteArray &Bytes, const QString &FileName);
QByteArray LoadFileToBytes(const QString &FileName);

// Base64 → ZIP → first entry → XML. The archive is untrusted: ZipLimits caps it,
// entry names are checked and a document type declaration is refused (no DTD,
// no entities). Throws SharedError.
std::unique_ptr<pugi::xml_document> Base64ZipToXml(const QString &Text, const ZipLimits &limits = {});
// The same checks, giving the XML text itself (for the stylesheet processor).
QByteArray Base64ZipToXmlBytes(const QString &Text, const ZipLimits &limits = {});
