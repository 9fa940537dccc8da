#pragma once

// The print-form layout: fixed texts, record fields and pictures placed in
// bands on one page, kept on the server as XML text. One reader and one
// writer serve the preview, the designer and the demo data of the service.
//
// The XML comes from the server and from users, so the reader parses without
// DTDs or entity expansion and refuses a document that breaks the caps below
// (counts, sizes, coordinates, text lengths, picture names) with a message a
// user can read; it never allocates by a count it read.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace PrintLayoutLimits {
constexpr int MaxObjectsPerKind = 1024; // as many as the designer's lists hold
constexpr qsizetype MaxXmlChars = 4 * 1024 * 1024;
constexpr int MinCoordinate = -10000;
constexpr int MaxCoordinate = 100000;
constexpr int MaxExtent = 100000;
constexpr int MaxFontSize = 400;
constexpr qsizetype MaxTextChars = 4000;
constexpr qsizetype MaxNameChars = 260;
// Pictures of one layout: each is decoded on every machine that previews it.
constexpr int MaxPictures = 64;
} // namespace PrintLayoutLimits

// Fewer root children than this: an empty layout, nothing is drawn or built.
constexpr int kMinLayoutRootChildren = 5;

struct LayoutRect
{
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    int bottom() const { return top + height; }
    int right() const { return left + width; }
    bool operator==(const LayoutRect &) const = default;
};

enum LayoutAlignment { AlignLeftText = 0, AlignRightText = 1, AlignCenterText = 2 };

// A fixed text (PageMemo) or a record field (RecordMemo, which also has a Name).
struct LayoutText
{
    QString name; // record fields only: "R3", "D0" (the designer's object name)
    LayoutRect rect;
    QString hint; // the band: "PHeader", "PFooter", "RHeader", "RFooter", "0", "1", …, "SRec0", …
    QString fontName = QStringLiteral("Arial");
    int fontSize = 10;
    quint32 fontColor = 0; // 0x00BBGGRR
    int fontCharset = 162; // Turkish
    QString fontStyle;     // "B", "I", "U", "S" in that order when written
    int alignment = AlignLeftText;
    QStringList lines;

    QString firstLine() const { return lines.value(0); }
    bool bold() const { return fontStyle.contains(QLatin1Char('B')); }
    bool italic() const { return fontStyle.contains(QLatin1Char('I')); }
    bool underline() const { return fontStyle.contains(QLatin1Char('U')); }
    bool strikeOut() const { return fontStyle.contains(QLatin1Char('S')); }
    bool operator==(const LayoutText &) const = default;
};

// The style letters in their written order.
QString fontStyleLetters(bool bold, bool italic, bool underline, bool strikeOut);

struct LayoutPicture
{
    LayoutRect rect;
    QString hint;
    QString fullFileName; // path on the designing machine; only its file name part is used
    QString fileId;       // 32 hexadecimal digits
    bool operator==(const LayoutPicture &) const = default;
};

// The file name part of a path written on any system ("C:\a\b.png", "/a/b.png").
QString fileNamePart(const QString &path);
// The name a picture is stored under on the server and in the cache:
// "IMG" + FileID + the file name part of FullFileName; empty when that name
// would not be a plain, safe file name.
QString pictureStoreName(const LayoutPicture &picture);
// True for names of exactly that form: no folders, no "..", no control characters.
bool isSafePictureStoreName(const QString &name);

struct PrintLayout
{
    int printMode = 0;      // 0 graphic, 1 IBM Pro Printer, 2 Epson FX
    int layout = 1;         // 1 portrait, 2 landscape
    int paperSize = 9;      // 9: A4
    int paperLength = 2970; // tenths of a millimetre
    int paperWidth = 2100;
    // The counts as written; -1 when missing (nothing of that kind is read).
    int shapeCount = -1;
    int subCount = -1;
    int rmCount = -1;
    int memoCount = -1;
    int bitmapCount = -1;
    std::optional<LayoutRect> rHeader, rFooter, pHeader, pFooter;
    // By element index; an index below its count whose element is missing has no entry.
    QMap<int, LayoutRect> recordBands;
    QMap<int, LayoutRect> subBands;
    QMap<int, LayoutText> recordFields;
    QMap<int, LayoutText> texts;
    QMap<int, LayoutPicture> pictures;
    int rootChildCount = 0; // when read; below kMinLayoutRootChildren nothing is used

    bool isUsable() const { return rootChildCount >= kMinLayoutRootChildren; }
    // Sets the five counts from the maps (as the designer writes them).
    void setCountsFromContents();
    bool operator==(const PrintLayout &) const = default;
};

// The fields of a record (a Q_GADGET) a layout can print: its properties in
// declared order, without the list properties (lines, payments).
QStringList printableFields(const QMetaObject *record);

// Parses the layout text. A document that is not well-formed, has a DTD or
// breaks a cap gives nullopt and, in *error, the message to show.
std::optional<PrintLayout> readPrintLayout(const QString &xml, QString *error = nullptr);

// The layout as XML text, elements in the order of the format.
QString writePrintLayout(const PrintLayout &layout);
