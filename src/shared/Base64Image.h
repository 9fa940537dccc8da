#pragma once

#include <QImage>
#include <QString>

// Decodes standard Base64 and loads the bytes as a BMP; a null image when they are none.
QImage Base64ToBitmap(const QString &Text);
