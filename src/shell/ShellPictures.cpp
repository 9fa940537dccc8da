/*
 * Paints the shell's pictures with QPainter: a gradient splash background with the emblem and
 * three lines of text, six coloured step tiles, and the emblem on its own. drawEmblem serves both
 * the splash and emblem() and scales all its measures from its rectangle. Each call paints and
 * returns a new pixmap.
 */
#include "ShellPictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ShellPictures {

namespace {

const QColor kNavy(16, 38, 84);
const QColor kMaroon(128, 0, 0);
const QColor kGold(232, 186, 64);

// Rim width and inset are fractions of the rectangle's width. At 120 pixels the rim is 5 wide, the
// disc is inset 7.5 on each side, and the letter is 66 pixels high.
void drawEmblem(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, kGold.lighter(130));
    g.setColorAt(1, kGold.darker(140));
    p.setPen(QPen(kNavy, r.width() / 24));
    p.setBrush(g);
    p.drawEllipse(r.adjusted(r.width() / 16, r.width() / 16, -r.width() / 16, -r.width() / 16));
    QFont f(QStringLiteral("Times New Roman"));
    f.setBold(true);
    f.setItalic(true);
    f.setPixelSize(int(r.height() * 0.55));
    p.setFont(f);
    p.setPen(kNavy);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Q"));
}

} // namespace

QPixmap splashBackground()
{
    // No fill is needed first, because the gradient below covers every pixel.
    QPixmap pm(685, 391);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 685, 391);
    sky.setColorAt(0, kNavy);
    sky.setColorAt(0.6, QColor(34, 74, 140));
    sky.setColorAt(1, kMaroon.darker(130));
    p.fillRect(pm.rect(), sky);

    // A few soft arcs for depth.
    p.setPen(QPen(QColor(255, 255, 255, 28), 40));
    p.setBrush(Qt::NoBrush);
    // Centres and radii reach past the pixmap, so only curved parts of these rings show.
    p.drawEllipse(QPointF(560, 420), 330, 250);
    p.setPen(QPen(QColor(255, 255, 255, 18), 24));
    p.drawEllipse(QPointF(120, -60), 260, 180);

    drawEmblem(p, QRectF(30, 40, 120, 120));

    QFont title(QStringLiteral("Times New Roman"));
    title.setBold(true);
    const QString titleText = QStringLiteral("QELT ENTERPRISE STUDIO");
    // Fonts differ between systems: shrink until the title fits.
    for (int size = 40; size > 20; --size) {
        title.setPixelSize(size);
        if (QFontMetrics(title).horizontalAdvance(titleText) <= 490)
            break;
    }
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(170, 60, 505, 50), Qt::AlignLeft | Qt::AlignVCenter, titleText);
    QFont sub(QStringLiteral("Times New Roman"));
    sub.setItalic(true);
    sub.setBold(true);
    sub.setPixelSize(22);
    p.setFont(sub);
    p.setPen(kGold);
    p.drawText(QRect(172, 112, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Qelt Business Velstor Suite"));

    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(220, 228, 240));
    p.drawText(QRect(172, 150, 480, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Taxfree iade, Vatoff ve Özel Fatura işlemleri"));
    return pm;
}

QPixmap splashStep(int index)
{
    static const QColor colors[] = {QColor(46, 134, 222), QColor(39, 174, 96), QColor(230, 126, 34),
                                    QColor(142, 68, 173), QColor(192, 57, 43), QColor(241, 196, 15)};
    // Indices outside 1..6 are clamped for the colour, so 0 takes the first colour. The switch
    // still draws the tick for any index other than 1 to 5.
    const QColor color = colors[qBound(1, index, 6) - 1];
    QPixmap pm(48, 48);
    // The transparent fill lets the rounded corners show what lies behind.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    switch (index) {
    case 1: // document
        p.drawRect(QRectF(15, 11, 18, 26));
        break;
    case 2: // coins
        p.drawEllipse(QRectF(12, 14, 16, 16));
        p.drawEllipse(QRectF(21, 19, 16, 16));
        break;
    case 3: // plane
    {
        QPainterPath path;
        path.moveTo(10, 26);
        path.lineTo(38, 18);
        path.lineTo(34, 24);
        path.lineTo(14, 30);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 4: // chart
        p.drawRect(QRectF(12, 26, 6, 10));
        p.drawRect(QRectF(21, 18, 6, 18));
        p.drawRect(QRectF(30, 12, 6, 24));
        break;
    case 5: // box
        p.drawRect(QRectF(13, 17, 22, 18));
        // A line in the tile's colour cuts across the white box as a lid.
        p.setPen(QPen(color, 2));
        p.drawLine(QPointF(13, 23), QPointF(35, 23));
        break;
    default: // tick
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(13, 25), QPointF(21, 33), QPointF(35, 15)}));
        break;
    }
    return pm;
}

QPixmap emblem(int size)
{
    QPixmap pm(size, size);
    // Transparent so that only the disc shows.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawEmblem(p, QRectF(0, 0, size, size));
    return pm;
}

} // namespace ShellPictures
