/*
 * Reads and writes the print-form XML with pugixml. readPrintLayout caps the text size, parses it,
 * refuses a doctype and hands the root to layoutOf. layoutOf walks the elements through small
 * readers, each checking one cap and throwing LayoutRefused. The single catch in readPrintLayout
 * turns any such throw, from any depth, into the user's message. writePrintLayout goes the other
 * way, writing the counts as the struct holds them and only the map entries that exist. The free
 * helpers at the end build and check the names pictures are stored under.
 */
#include "PrintLayout.h"

#include <QMetaProperty>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <sstream>

namespace {

using namespace PrintLayoutLimits;

// A refusal of the document, with the reason a user is told.
struct LayoutRefused
{
    // Already worded for the user; readPrintLayout adds its prefix and puts it in *error.
    QString reason;
};

QString textOf(const pugi::xml_node &node)
{
    // A missing node yields an empty string from child_value, so an absent element reads like an
    // empty one.
    return QString::fromUtf8(node.child_value());
}

int intOf(const pugi::xml_node &node, const char *what)
{
    const QString text = textOf(node).trimmed();
    // A missing or blank element reads as 0 instead of being refused, so optional numbers need no
    // presence check.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Non-numeric text such as "12px" refuses the whole document; the message quotes at most 40
    // characters of it.
    if (!ok)
        throw LayoutRefused{QStringLiteral("%1 bir tamsayı değil: \"%2\"").arg(QLatin1String(what), text.left(40))};
    return value;
}

int countOf(const pugi::xml_node &root, const char *name)
{
    const pugi::xml_node node = root.child(name);
    // -1 marks an absent count; numbered then loops zero times for that kind.
    if (!node)
        return -1;
    const int count = intOf(node, name);
    // Only the upper bound is checked: 1025 is refused and 1024 accepted. A negative count just
    // makes numbered read nothing.
    if (count > MaxObjectsPerKind)
        throw LayoutRefused{QStringLiteral("%1 %2; bir türden en çok %3 nesne olabilir.")
                                .arg(QLatin1String(name))
                                .arg(count)
                                .arg(MaxObjectsPerKind)};
    return count;
}

LayoutRect rectOf(const pugi::xml_node &node)
{
    LayoutRect r;
    r.top = intOf(node.child("Top"), "Top");
    r.left = intOf(node.child("Left"), "Left");
    r.height = intOf(node.child("Height"), "Height");
    r.width = intOf(node.child("Width"), "Width");
    // Top and left may go down to MinCoordinate, while height and width must lie between 0 and
    // MaxExtent.
    const auto inRange = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!inRange(r.top, MinCoordinate, MaxCoordinate) || !inRange(r.left, MinCoordinate, MaxCoordinate)
        || !inRange(r.height, 0, MaxExtent) || !inRange(r.width, 0, MaxExtent))
        throw LayoutRefused{QStringLiteral("%1 sayfanın dışında ya da boyutu geçersiz.").arg(QString::fromUtf8(node.name()))};
    return r;
}

QString limitedText(const pugi::xml_node &node, qsizetype cap)
{
    QString text = textOf(node);
    // The cap counts QChars after UTF-8 decoding. The text is decoded whole first, which is
    // bounded only by MaxXmlChars.
    if (text.size() > cap)
        throw LayoutRefused{QStringLiteral("%1 çok uzun.").arg(QString::fromUtf8(node.name()))};
    return text;
}

LayoutText textObjectOf(const pugi::xml_node &node, bool hasName)
{
    LayoutText t;
    // Only RecordMemo elements carry a Name; PageMemo objects keep an empty name.
    if (hasName)
        t.name = limitedText(node.child("Name"), MaxNameChars);
    t.rect = rectOf(node);
    t.hint = limitedText(node.child("Hint"), MaxNameChars);
    t.fontName = limitedText(node.child("FontName"), MaxNameChars);
    t.fontSize = intOf(node.child("FontSize"), "FontSize");
    if (t.fontSize < 0 || t.fontSize > MaxFontSize)
        throw LayoutRefused{QStringLiteral("Yazı boyutu geçersiz: %1").arg(t.fontSize)};
    // Colours are written as signed 32-bit numbers by some writers.
    t.fontColor = quint32(textOf(node.child("FontColor")).trimmed().toLongLong());
    // The charset is clamped to a byte rather than refused: 300 becomes 255 and -1 becomes 0.
    t.fontCharset = qBound(0, intOf(node.child("FontCharset"), "FontCharset"), 255);
    // Letters other than B, I, U and S pass through here; LayoutText's style accessors ignore
    // them.
    t.fontStyle = limitedText(node.child("FontStyle"), 8);
    t.alignment = intOf(node.child("Alignment"), "Alignment");
    // An alignment outside 0..2 falls back to left instead of refusing the document.
    if (t.alignment < 0 || t.alignment > 2)
        t.alignment = AlignLeftText;
    QString lines = limitedText(node.child("Lines"), MaxTextChars);
    // Carriage returns are dropped so that CRLF breaks, as addText writes them, split the same as
    // LF.
    lines.remove(QLatin1Char('\r'));
    // An empty Lines element gives no lines rather than one empty line; firstLine() then returns
    // an empty string.
    t.lines = lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
    return t;
}

LayoutPicture pictureOf(const pugi::xml_node &node)
{
    LayoutPicture p;
    p.rect = rectOf(node);
    p.hint = limitedText(node.child("Hint"), MaxNameChars);
    p.fullFileName = limitedText(node.child("FullFileName"), 1024);
    // FileID is trimmed before pictureStoreName applies its exact 32-digit check.
    p.fileId = limitedText(node.child("FileID"), 64).trimmed();
    // A picture without a usable store name refuses the whole layout, so every picture in a layout
    // read here has one.
    if (pictureStoreName(p).isEmpty())
        throw LayoutRefused{QStringLiteral("Resim adı geçersiz: \"%1\" / \"%2\"").arg(p.fileId.left(40), fileNamePart(p.fullFileName).left(60))};
    return p;
}

// Elements Kind0 … Kind(count-1) that are present.
template <typename T, typename Read>
QMap<int, T> numbered(const pugi::xml_node &root, const char *kind, int count, Read read)
{
    // The map is keyed by index, so gaps stay gaps. The loop is bounded by a capped count, and
    // only elements that are present allocate.
    QMap<int, T> items;
    for (int i = 0; i < count; ++i) {
        // For kind "RShape" and i = 2 this looks up RShape2; root.child returns the first element
        // of that name.
        const std::string name = std::string(kind) + std::to_string(i);
        if (const pugi::xml_node node = root.child(name.c_str()))
            items.insert(i, read(node));
    }
    return items;
}

PrintLayout layoutOf(const pugi::xml_node &root)
{
    PrintLayout l;
    // Only element children count; text and comment nodes between them do not.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            ++l.rootChildCount;
    }
    // A root with too few elements returns the defaults, with every count -1 and every map empty,
    // instead of an error.
    if (!l.isUsable())
        return l;
    // A page setting whose element is absent keeps its struct default, while one that is present
    // but blank becomes 0 through intOf.
    if (const auto n = root.child("PrintMode"))
        l.printMode = intOf(n, "PrintMode");
    if (const auto n = root.child("Layout"))
        l.layout = intOf(n, "Layout");
    if (const auto n = root.child("PaperSize"))
        l.paperSize = intOf(n, "PaperSize");
    if (const auto n = root.child("PaperLength"))
        l.paperLength = intOf(n, "PaperLength");
    if (const auto n = root.child("PaperWidth"))
        l.paperWidth = intOf(n, "PaperWidth");
    l.shapeCount = countOf(root, "ShapeCount");
    l.subCount = countOf(root, "SubCount");
    l.rmCount = countOf(root, "RmCount");
    l.memoCount = countOf(root, "MemoCount");
    l.bitmapCount = countOf(root, "BitmapCount");
    if (const auto n = root.child("RHeader"))
        l.rHeader = rectOf(n);
    if (const auto n = root.child("RFooter"))
        l.rFooter = rectOf(n);
    if (const auto n = root.child("PHeader"))
        l.pHeader = rectOf(n);
    if (const auto n = root.child("PFooter"))
        l.pFooter = rectOf(n);
    l.recordBands = numbered<LayoutRect>(root, "RShape", l.shapeCount, rectOf);
    l.subBands = numbered<LayoutRect>(root, "SubRec", l.subCount, rectOf);
    l.recordFields = numbered<LayoutText>(root, "RecordMemo", l.rmCount, [](const pugi::xml_node &n) { return textObjectOf(n, true); });
    l.texts = numbered<LayoutText>(root, "PageMemo", l.memoCount, [](const pugi::xml_node &n) { return textObjectOf(n, false); });
    if (l.bitmapCount > 0)
        l.pictures = numbered<LayoutPicture>(root, "Bitmap", l.bitmapCount, pictureOf);
    // Checked after reading, against the number of pictures actually read rather than BitmapCount,
    // so missing indexes do not count toward the cap.
    if (l.pictures.size() > MaxPictures)
        throw LayoutRefused{QStringLiteral("bir formda en fazla %1 resim olabilir (%2 resim var).").arg(MaxPictures).arg(l.pictures.size())};
    return l;
}

void addValue(pugi::xml_node parent, const char *name, const QString &value)
{
    // pugixml escapes text when saving, so values containing & or < survive the round trip.
    parent.append_child(name).text().set(value.toUtf8().constData());
}

void addValue(pugi::xml_node parent, const char *name, long long value)
{
    parent.append_child(name).text().set(value);
}

void addRect(pugi::xml_node node, const LayoutRect &r)
{
    addValue(node, "Top", r.top);
    addValue(node, "Left", r.left);
    addValue(node, "Height", r.height);
    addValue(node, "Width", r.width);
}

void addText(pugi::xml_node node, const LayoutText &t, bool withName)
{
    if (withName)
        addValue(node, "Name", t.name);
    addRect(node, t.rect);
    addValue(node, "Hint", t.hint);
    addValue(node, "FontName", t.fontName);
    addValue(node, "FontSize", t.fontSize);
    // Widened through qint64, so the colour is written unsigned and never negative; the reader
    // accepts both forms.
    addValue(node, "FontColor", qint64(t.fontColor));
    addValue(node, "FontCharset", t.fontCharset);
    // The style is rebuilt from the four flags, so any other letters in fontStyle are not written
    // back.
    addValue(node, "FontStyle", fontStyleLetters(t.bold(), t.italic(), t.underline(), t.strikeOut()));
    addValue(node, "Alignment", t.alignment);
    // Lines are joined with CRLF; the reader strips the CR again.
    addValue(node, "Lines", t.lines.join(QStringLiteral("\r\n")));
}

std::string numberedName(const char *kind, int index)
{
    return std::string(kind) + std::to_string(index);
}

} // namespace

QString fontStyleLetters(bool bold, bool italic, bool underline, bool strikeOut)
{
    QString letters;
    if (bold)
        letters += QLatin1Char('B');
    if (italic)
        letters += QLatin1Char('I');
    if (underline)
        letters += QLatin1Char('U');
    if (strikeOut)
        letters += QLatin1Char('S');
    return letters;
}

QString fileNamePart(const QString &path)
{
    // The later of the last '/' and last '\' wins. With neither, the index is -1 and mid(0)
    // returns the whole string; "C:\a\b.png" gives "b.png".
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

bool isSafePictureStoreName(const QString &name)
{
    // IMG, then exactly 32 hex digits, then one or more characters with no slash, backslash or
    // colon.
    static const QRegularExpression form(QStringLiteral("^IMG[0-9A-Fa-f]{32}[^/\\\\:]+$"));
    // The length cap is 3 + 32 + 260 = 295 characters. Any "..", even inside a file name such as
    // "a..png", is refused.
    if (name.size() > 3 + 32 + PrintLayoutLimits::MaxNameChars || !form.match(name).hasMatch()
        || name.contains(QLatin1String("..")))
        return false;
    // Control characters and DEL are refused one by one, since the pattern's character class lets
    // them through.
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

QString pictureStoreName(const LayoutPicture &picture)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    // A FileID of any other length or with a non-hex digit gives an empty name before the file
    // name is considered.
    if (!hex32.match(picture.fileId).hasMatch())
        return {};
    // An empty file name part, such as from a path ending in a slash, fails the pattern's "+" and
    // so gives an empty name.
    const QString name = QStringLiteral("IMG") + picture.fileId + fileNamePart(picture.fullFileName);
    return isSafePictureStoreName(name) ? name : QString();
}

QStringList printableFields(const QMetaObject *record)
{
    QStringList fields;
    // Starting at propertyOffset skips properties inherited from base classes.
    for (int i = record->propertyOffset(); i < record->propertyCount(); ++i) {
        const QMetaProperty property = record->property(i);
        if (qstrncmp(property.metaType().name(), "QList<", 6) != 0) // not the lines or payments
            fields.append(QString::fromLatin1(property.name()));
    }
    return fields;
}

void PrintLayout::setCountsFromContents()
{
    // A count is the highest key plus one, so gaps are kept: keys 0, 2 and 5 give 6. An empty map
    // gives 0, not -1.
    const auto countOf = [](const auto &map) { return map.isEmpty() ? 0 : map.lastKey() + 1; };
    shapeCount = countOf(recordBands);
    subCount = countOf(subBands);
    rmCount = countOf(recordFields);
    memoCount = countOf(texts);
    bitmapCount = countOf(pictures);
}

std::optional<PrintLayout> readPrintLayout(const QString &xml, QString *error)
{
    const auto refuse = [error](const QString &reason) -> std::optional<PrintLayout> {
        // The prefix is added here once, so every refusal message starts the same way.
        if (error)
            *error = QStringLiteral("Yazıcı formu okunamadı: ") + reason;
        return std::nullopt;
    };
    // The size is checked before the UTF-8 conversion and the parse, so an oversized text is never
    // parsed.
    if (xml.size() > MaxXmlChars)
        return refuse(QStringLiteral("form çok büyük."));
    const QByteArray bytes = xml.toUtf8();
    pugi::xml_document doc;
    // parse_doctype only to see a DTD and refuse it; pugixml never expands
    // entities beyond the five predefined ones and character references.
    const unsigned options = pugi::parse_default | pugi::parse_doctype;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.constData(), size_t(bytes.size()), options, pugi::encoding_utf8);
    if (!parsed)
        return refuse(QStringLiteral("XML hatalı (%1, konum %2).").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));
    // Only top-level nodes are scanned, which is where a doctype node appears.
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype)
            return refuse(QStringLiteral("DTD içeren formlar güvenlik nedeniyle okunmaz."));
    }
    // document_element is the first element child of the document; anything after it is ignored.
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return refuse(QStringLiteral("kök öğe yok."));
    try {
        // Only LayoutRefused is caught here; any other exception thrown by the readers passes
        // through.
        return layoutOf(root);
    } catch (const LayoutRefused &refused) {
        return refuse(refused.reason);
    }
}

QString writePrintLayout(const PrintLayout &l)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("PrintForm");
    // The counts are written as stored, -1 included; setCountsFromContents makes them match the
    // maps.
    addValue(root, "PrintMode", l.printMode);
    addValue(root, "Layout", l.layout);
    addValue(root, "PaperSize", l.paperSize);
    addValue(root, "PaperLength", l.paperLength);
    addValue(root, "PaperWidth", l.paperWidth);
    addValue(root, "ShapeCount", l.shapeCount);
    addValue(root, "SubCount", l.subCount);
    addValue(root, "RmCount", l.rmCount);
    addValue(root, "MemoCount", l.memoCount);
    addValue(root, "BitmapCount", l.bitmapCount);
    // Each of the four optional bands is written only when set, as an element carrying that rect.
    const std::pair<const char *, const std::optional<LayoutRect> *> named[] = {
        {"RHeader", &l.rHeader}, {"RFooter", &l.rFooter}, {"PHeader", &l.pHeader}, {"PFooter", &l.pFooter}};
    for (const auto &[name, rect] : named) {
        if (*rect)
            addRect(root.append_child(name), **rect);
    }
    // A QMap iterates in key order, so elements come out by index, with the same gaps as the map.
    for (auto it = l.recordBands.cbegin(); it != l.recordBands.cend(); ++it)
        addRect(root.append_child(numberedName("RShape", it.key()).c_str()), it.value());
    for (auto it = l.subBands.cbegin(); it != l.subBands.cend(); ++it)
        addRect(root.append_child(numberedName("SubRec", it.key()).c_str()), it.value());
    for (auto it = l.recordFields.cbegin(); it != l.recordFields.cend(); ++it)
        addText(root.append_child(numberedName("RecordMemo", it.key()).c_str()), it.value(), true);
    for (auto it = l.texts.cbegin(); it != l.texts.cend(); ++it)
        addText(root.append_child(numberedName("PageMemo", it.key()).c_str()), it.value(), false);
    // Pictures are written without a store-name check; readPrintLayout refuses one that fails it.
    for (auto it = l.pictures.cbegin(); it != l.pictures.cend(); ++it) {
        pugi::xml_node node = root.append_child(numberedName("Bitmap", it.key()).c_str());
        addRect(node, it.value().rect);
        addValue(node, "Hint", it.value().hint);
        addValue(node, "FullFileName", it.value().fullFileName);
        addValue(node, "FileID", it.value().fileId);
    }
    std::ostringstream out;
    // format_no_empty_element_tags writes <Hint></Hint> rather than <Hint/> for empty texts.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}
