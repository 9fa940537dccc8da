/*
 * Records what a QPainter draws instead of rasterising it. The device hands QPainter its own
 * Engine. Its drawTextItem, drawPixmap and drawImage append a Text or Picture to the public lists,
 * stamped with whatever value the caller last stored in page. Each position is mapped through the
 * painter's transform at the moment of drawing, so it comes out in device pixels. metric reports
 * the given size and a single dpi for both axes; QPainter and font metrics size text from that, so
 * a larger dpi gives proportionally wider text. Shapes are dropped, and textsOf, find and count
 * read the lists afterwards.
 */
#pragma once

// A paint device that keeps what is drawn on it: each text with the point it
// was drawn at (baseline, device pixels, after the painter's transform) and
// each picture with its target rectangle. Drawing is checked by these
// positions, never by comparing whole images.

#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

class RecordingPaintDevice : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF baseline;
        QFont font;
        double advance = 0; // width of the text in device pixels
        int page = 0;
    };
    struct Picture
    {
        QRectF target;
        int page = 0;
    };

    // The engine is a member holding a pointer back to this device, so every QPainter opened on it
    // reports into these same lists for as long as the device lives.
    explicit RecordingPaintDevice(QSize size, int dpi = 96) : m_size(size), m_dpi(dpi), m_engine(this) {}

    // QPainter asks the device for its engine when it begins, which is how drawing reaches the
    // overrides below.
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&m_engine); }

    QList<Text> texts;
    QList<Picture> pictures;
    int page = 0; // set by the test before each page

    // The texts of one page, in drawing order.
    QStringList textsOf(int onPage) const
    {
        QStringList out;
        for (const Text &t : texts) {
            if (t.page == onPage)
                out.append(t.text);
        }
        return out;
    }
    // Returns the first match in drawing order, from any page when onPage is negative. The pointer
    // points into texts, so it should not be kept across further drawing: an append may reallocate
    // the list.
    const Text *find(const QString &text, int onPage = -1) const
    {
        for (const Text &t : texts) {
            if (t.text == text && (onPage < 0 || t.page == onPage))
                return &t;
        }
        return nullptr;
    }
    // Counts across all pages. For example, a header value repeated on three lines gives 3.
    int count(const QString &text) const
    {
        int n = 0;
        for (const Text &t : texts)
            n += t.text == text;
        return n;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres derive from pixels and dpi: 794 pixels at 96 dpi give 794 × 25.4 / 96 =
        // 210.08, truncated to 210.
        case PdmWidthMM: return int(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM: return int(m_size.height() * 25.4 / m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature lets QPainter pass text and images straight to the overrides
        // below rather than emulating them through other calls, such as paths, which this engine
        // discards.
        explicit Engine(RecordingPaintDevice *device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // State changes are ignored; each draw call reads the painter's transform at that moment
        // instead.
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
        {
            // mapRect yields the bounding rectangle of the target after the painter's transform.
            m_device->pictures.append({painter()->transform().mapRect(r), m_device->page});
        }
        void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
        {
            m_device->pictures.append({painter()->transform().mapRect(r), m_device->page});
        }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // Measured against this device, so the advance uses the device's dpi, matching the
            // drawn text.
            const QFontMetricsF metrics(item.font(), m_device);
            m_device->texts.append({item.text(), painter()->transform().map(p), item.font(),
                                    metrics.horizontalAdvance(item.text()), m_device->page});
        }
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        RecordingPaintDevice *m_device;
    };

    QSize m_size;
    int m_dpi;
    Engine m_engine;
};
