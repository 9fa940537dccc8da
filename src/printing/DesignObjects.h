#pragma once

// The objects on the designer's surface: bands (dashed outlines), fixed
// texts and record fields, and pictures. Each keeps what the layout stores
// of it; its geometry is its position on the surface, which is what the
// layout stores.

#include "PrintLayout.h"

#include <QImage>
#include <QWidget>

class DesignBand : public QWidget
{
    Q_OBJECT
public:
    DesignBand(const QString &name, const QColor &color, QWidget *parent);

    LayoutRect layoutRect() const;
    void setLayoutRect(const LayoutRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// A fixed text ("M" names) or a record field ("R", "D", "S", "E" names).
class DesignText : public QWidget
{
    Q_OBJECT
public:
    DesignText(const LayoutText &text, bool isField, QWidget *parent);

    bool isField() const { return m_isField; }
    // What the layout keeps, with the current geometry.
    LayoutText layoutText() const;
    void setLayoutText(const LayoutText &text);
    QString hint() const { return m_text.hint; }
    void setHint(const QString &hint) { m_text.hint = hint; }
    QStringList lines() const { return m_text.lines; }
    int helpNumber = -1; // its entry in the object list
    void setBackground(const QColor &color);
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LayoutText m_text;
    bool m_isField;
    QColor m_background;
    bool m_selected = false;
};

class DesignPicture : public QWidget
{
    Q_OBJECT
public:
    DesignPicture(const LayoutPicture &picture, const QImage &image, QWidget *parent);

    LayoutPicture layoutPicture() const;
    QString hint() const { return m_picture.hint; }
    void setHint(const QString &hint) { m_picture.hint = hint; }
    QString fullFileName() const { return m_picture.fullFileName; }
    QString fileId() const { return m_picture.fileId; }
    bool saved = false; // already stored on the server
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LayoutPicture m_picture;
    QImage m_image;
    bool m_selected = false;
};

// The scrolling surface: the paper picture at (8, 8) under the objects.
class DesignSurface : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PaperLeft = 8;
    static constexpr int PaperTop = 8;

    explicit DesignSurface(QWidget *parent = nullptr);
    void setPaper(const QImage &paper);
    QRect paperRect() const { return QRect(QPoint(PaperLeft, PaperTop), m_paper.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_paper;
};

LayoutRect layoutRectOf(const QWidget *widget);
void setWidgetRect(QWidget *widget, const LayoutRect &rect);
