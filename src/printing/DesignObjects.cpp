/*
 * Widgets that stand for a print layout's parts on the designer surface. Each keeps the layout
 * data it was created from and reads its rectangle back from its own geometry, so moving or
 * resizing the widget is what changes the layout. layoutRectOf and setWidgetRect convert between
 * the two forms. DesignSurface paints a dark background with the paper image, and the bands, texts
 * and pictures are drawn over it.
 */
#include "DesignObjects.h"

#include "PrintRenderer.h"

#include <QPainter>

LayoutRect layoutRectOf(const QWidget *widget)
{
    const QRect g = widget->geometry();
    return {g.top(), g.left(), g.height(), g.width()};
}

void setWidgetRect(QWidget *widget, const LayoutRect &rect)
{
    // Sizes below 1 become 1 so every object keeps an area on screen; a stored width of 0
    // therefore reads back as 1 from layoutRectOf.
    widget->setGeometry(rect.left, rect.top, qMax(1, rect.width), qMax(1, rect.height));
}

DesignBand::DesignBand(const QString &name, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setObjectName(name);
    // Only the dashed outline is painted, so whatever lies beneath the band stays visible.
    setAttribute(Qt::WA_TranslucentBackground);
}

LayoutRect DesignBand::layoutRect() const
{
    return layoutRectOf(this);
}

void DesignBand::setLayoutRect(const LayoutRect &rect)
{
    setWidgetRect(this, rect);
}

void DesignBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(m_color, 1, Qt::DashLine));
    // Shrinking by one pixel keeps the right and bottom edges of the outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

DesignText::DesignText(const LayoutText &text, bool isField, QWidget *parent)
    : QWidget(parent), m_isField(isField), m_background(isField ? palette().color(QPalette::Button) : QColor(Qt::cyan))
{
    setLayoutText(text);
}

LayoutText DesignText::layoutText() const
{
    LayoutText text = m_text;
    // Includes any move or resize done on the surface since the text was set.
    text.rect = layoutRectOf(this);
    return text;
}

void DesignText::setLayoutText(const LayoutText &text)
{
    m_text = text;
    setWidgetRect(this, text.rect);
    setToolTip(text.hint);
    update();
}

void DesignText::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void DesignText::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void DesignText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setFont(layoutTextFont(m_text));
    // Fields are always drawn in black; fixed texts use their own colour.
    painter.setPen(m_isField ? QColor(Qt::black) : layoutTextColor(m_text));
    const Qt::Alignment horizontal = m_text.alignment == AlignRightText    ? Qt::AlignRight
                                     : m_text.alignment == AlignCenterText ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
    // Draws only the first line, left-aligned unless the text asks for right or centre, inset one
    // pixel on each side.
    painter.drawText(rect().adjusted(1, 0, -1, 0), int(horizontal | Qt::AlignTop | Qt::TextSingleLine), m_text.firstLine());
    // The selection outline is drawn last, over the text.
    if (m_selected) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

DesignPicture::DesignPicture(const LayoutPicture &picture, const QImage &image, QWidget *parent)
    : QWidget(parent), m_picture(picture), m_image(image)
{
    setWidgetRect(this, picture.rect);
    setToolTip(picture.hint);
}

LayoutPicture DesignPicture::layoutPicture() const
{
    LayoutPicture picture = m_picture;
    picture.rect = layoutRectOf(this);
    return picture;
}

void DesignPicture::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void DesignPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A picture without an image shows as a grey box crossed from corner to corner.
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::lightGray);
        painter.drawLine(rect().topLeft(), rect().bottomRight());
        painter.drawLine(rect().topRight(), rect().bottomLeft());
    } else {
        // The image is stretched to fill the widget's rectangle.
        painter.drawImage(rect(), m_image);
    }
    if (m_selected) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

DesignSurface::DesignSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DesignSurface"));
}

void DesignSurface::setPaper(const QImage &paper)
{
    m_paper = paper;
    update();
}

void DesignSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    // The dark fill shows around the paper, which is drawn at PaperLeft, PaperTop so that it
    // matches paperRect.
    painter.drawImage(PaperLeft, PaperTop, m_paper);
}
