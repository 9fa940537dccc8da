#include "Encoding.h"

#include "SharedError.h"

#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <pugixml.hpp>

QString NewCompactGuid()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

void SaveBytesToFile(const QByteArray &Bytes, const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes) != Bytes.size() || !file.flush())
        throw SharedError(QStringLiteral("Dosya yazılamadı: ") + FileName + QStringLiteral(" (") + file.errorString() +
                          QLatin1Char(')'));
}

QByteArray LoadFileToBytes(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SharedError(QStringLiteral("Dosya okunamadı: ") + FileName + QStringLiteral(" (") + file.errorString() +
                          QLatin1Char(')'));
    QByteArray bytes;
    bytes.reserve(file.size());
    char block[1024];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            throw SharedError(QStringLiteral("Dosya okunamadı: ") + FileName + QStringLiteral(" (") +
                              file.errorString() + QLatin1Char(')'));
        if (n == 0)
            break;
        bytes.append(block, n);
    }
    return bytes;
}

namespace {

// The stylesheet processor honours the declared (or detected) encoding: under
// UTF-7 or EBCDIC a document type declaration would not read "<!DOCTYPE" byte
// for byte. So the text must start with "<" in ASCII and declare, if anything,
// an encoding that keeps ASCII as it is.
bool hasAsciiCompatibleEncoding(const QByteArray &xml)
{
    static const QRegularExpression start(QStringLiteral(R"(^(?:\x{EF}\x{BB}\x{BF})?\s*<)"));
    static const QRegularExpression declaration(QStringLiteral(R"(^[^<]*<\?xml[^>]*?\sencoding\s*=\s*["']([^"']*)["'])"));
    static const QRegularExpression accepted(QStringLiteral(R"(^(UTF-8|US-ASCII|ASCII|ISO-8859-\d{1,2}|WINDOWS-125\d)$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(xml.left(256));
    if (!head.trimmed().isEmpty() && !start.match(head).hasMatch())
        return false;
    const QRegularExpressionMatch match = declaration.match(head);
    return !match.hasMatch() || accepted.match(match.captured(1)).hasMatch();
}

} // namespace

QByteArray Base64ZipToXmlBytes(const QString &Text, const ZipLimits &limits)
{
    QByteArray compact = Text.toLatin1();
    compact.replace('\r', "").replace('\n', "").replace('\t', "").replace(' ', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw SharedError(QStringLiteral("Sıkıştırılmış belge okunamadı: Base64 metni bozuk."));
    QByteArray xml = ReadFirstZipEntry(*decoded, limits);
    // Only UTF-8 (or ASCII) documents, so that the check below sees every byte as written.
    if (xml.startsWith("\xFE\xFF") || xml.startsWith("\xFF\xFE") || xml.contains('\0') ||
        !hasAsciiCompatibleEncoding(xml))
        throw SharedError(QStringLiteral("Sıkıştırılmış belge okunamadı: belge UTF-8 değil."));
    // A document type declaration could pull in entities or external files.
    if (xml.contains("<!DOCTYPE") || xml.contains("<!doctype") || xml.contains("<!ENTITY"))
        throw SharedError(QStringLiteral("Sıkıştırılmış belge okunamadı: belge tipi tanımı (DTD) kabul edilmiyor."));
    return xml;
}

std::unique_ptr<pugi::xml_document> Base64ZipToXml(const QString &Text, const ZipLimits &limits)
{
    const QByteArray xml = Base64ZipToXmlBytes(Text, limits);
    auto document = std::make_unique<pugi::xml_document>();
    // Default parsing expands only the five predefined entities and reads no DTD.
    const pugi::xml_parse_result result = document->load_buffer(xml.constData(), size_t(xml.size()));
    if (!result)
        throw SharedError(QStringLiteral("Sıkıştırılmış belge okunamadı: XML hatalı (") +
                          QString::fromUtf8(result.description()) + QLatin1Char(')'));
    return document;
}
