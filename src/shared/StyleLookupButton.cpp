/*
 * Decodes an embedded base64 bitmap into a pixmap once, then reuses it to give look-up buttons one
 * common look: icon, hand cursor and fixed size. LookupGlyph also serves other code that needs the
 * same glyph.
 */
#include "StyleLookupButton.h"

#include "Base64Image.h"

#include <QAbstractButton>
#include <QIcon>

namespace {

// 25×23, 16-bit BMP: a magnifier.
const char kLookupGlyphBase64[] =
    "Qk3iBAAAAAAAADYAAAAoAAAAGQAAABcAAAABABAAAAAAAKwEAAATCwAAEwsAAAAAAAAAAAAA3nvee9573nvee9573nvee9573nve"
    "e9573nvee9573nvee9573nvee9573nvee9573nsAAN573nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee957"
    "3nvee957AADee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nveewAA3nvee9573nvee9573nve"
    "e9573nvee9573nvee9573nvee9574yzjLOMs3nvee9573nsAAN573nvee9573nvee9573nvee9573nvee9573nvee9573nvjLOMs"
    "4yzjLN573nvee957AADee9573nvee9573nvee9573nvee9573nvee9573nvee+Ms4yzjLOMs4yzee9573nveewAA3nvee9573nve"
    "e9573nvee9577xTvFO8U3nvee9574yzjLOMs4yzjLN573nvee9573nsAAN573nvee9573nvee9577xTvFO8U7xTvFO8U7xTjLOMs"
    "4yzjLOMs3nvee9573nvee957AADee9573nvee9577xTvFO8U7xTvFO8U7xTvFO8U7xTjLOMs4yzee9573nvee9573nveewAA3nve"
    "e9573nvee+8U7xTvFJ9nn2efZ59nn2fvFO8U7xTjLN573nvee9573nvee9573nsAAN573nvee9577xTvFO8Un2efZ59nn2efZ59n"
    "n2fvFO8U7xTee9573nvee9573nvee957AADee9573nvee+8U7xSfZ59nn2efZ59nn2efZ59nn2fvFO8U3nvee9573nvee9573nve"
    "ewAA3nvee9577xTvFO8Un2efZ59nn2efZ59nn2efZ59n7xTvFO8U3nvee9573nvee9573nsAAN573nvee+8U7xTvFJ9nn2efZ59n"
    "n2efZ59nn2efZ+8U7xTvFN573nvee9573nvee957AADee9573nvvFO8U7xSfZ59nn2efZ59nn2efZ59nn2fvFO8U7xTee9573nve"
    "e9573nveewAA3nvee9573nvvFO8Un2efZ59nn2efZ59nn2efZ59n7xTvFN573nvee9573nvee9573nsAAN573nvee9577xTvFO8U"
    "n2efZ59nn2efZ59nn2fvFO8U7xTee9573nvee9573nvee957AADee9573nvee9577xTvFO8Un2efZ59nn2efZ+8U7xTvFN573nve"
    "e9573nvee9573nveewAA3nvee9573nvee+8U7xTvFO8U7xTvFO8U7xTvFO8U7xTee9573nvee9573nvee9573nsAAN573nvee957"
    "3nvee9577xTvFO8U7xTvFO8U7xTee9573nvee9573nvee9573nvee957AADee9573nvee9573nvee9573nvvFO8U7xTee9573nve"
    "e9573nvee9573nvee9573nveewAA3nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nsAAN57"
    "3nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee9573nvee957AAA=";

} // namespace

const QPixmap &LookupGlyph()
{
    // As a function-local static, the pixmap is built on the first call rather than at program
    // start. This matters because a QPixmap needs a running GUI application. Every later call
    // returns the same object.
    static const QPixmap glyph = QPixmap::fromImage(Base64ToBitmap(QString::fromLatin1(kLookupGlyphBase64)));
    return glyph;
}

void StyleLookupButton(QAbstractButton *Button)
{
    // A null button is ignored.
    if (!Button)
        return;
    Button->setIcon(QIcon(LookupGlyph()));
    // The icon size equals the pixmap's own size, so the glyph is drawn unscaled.
    Button->setIconSize(LookupGlyph().size());
    Button->setCursor(Qt::PointingHandCursor);
    // setFixedSize pins both the minimum and maximum size, so layouts can neither stretch nor
    // shrink the button.
    Button->setFixedSize(31, 22);
}
