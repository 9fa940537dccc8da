/*
 * Turns Base64 text into a BMP image; any decoding failure gives a null image.
 */
#include "Base64Image.h"

QImage Base64ToBitmap(const QString &Text)
{
    const auto decoded = QByteArray::fromBase64Encoding(Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QImage::fromData(*decoded, "BMP");
}
