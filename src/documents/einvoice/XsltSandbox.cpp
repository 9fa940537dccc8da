#include "XsltSandbox.h"

#include <QElapsedTimer>
#include <QFile>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>

namespace {

// The names the two documents go by inside a transformation. Neither is a
// file or a network address; the stylesheet's own name is the one address
// document('') may ask for (it gets the stylesheet already in memory).
constexpr char kStylesheetUrl[] = "qelt-memory:stylesheet";
constexpr char kDocumentUrl[] = "qelt-memory:invoice";

// What one parse or transformation has met so far. The library's callbacks
// find it through this thread's pointer; outside a run they count nothing.
struct SandboxRun
{
    QElapsedTimer clock;
    qint64 maxMillis = 0; // 0: no time limit (parsing)
    qint64 memoryBudget = 0;
    qint64 memoryHeld = 0;
    bool memoryExceeded = false;
    bool timedOut = false;
    QStringList refused;
    QStringList messages;
};

thread_local SandboxRun *t_run = nullptr;

void note(QStringList &list, const QString &text)
{
    // A hostile stylesheet may repeat a request many times; a few tell enough.
    if (list.size() < 8 && !list.contains(text))
        list.append(text);
}

void noteRefused(const QString &what, const char *target)
{
    if (t_run)
        note(t_run->refused, what + QStringLiteral(": ") + QString::fromUtf8(target ? target : ""));
}

// ---- memory: the XML library allocates through these, so one
// transformation can be held to a budget instead of exhausting the machine.
// Going over the budget only raises a flag (the limit hook then stops the
// run at its next instruction): the library does not survive every failed
// allocation. Only a single block larger than a whole budget share, which
// no invoice needs, is refused on the spot.

qint64 usable(void *block) { return block ? qint64(malloc_usable_size(block)) : 0; }

bool refuseBlock(SandboxRun *run, size_t size)
{
    if (!run || run->memoryBudget <= 0 || qint64(size) <= run->memoryBudget / 4)
        return false;
    run->memoryExceeded = true;
    return true;
}

void account(SandboxRun *run, qint64 change)
{
    if (!run)
        return;
    run->memoryHeld += change;
    if (run->memoryBudget > 0 && run->memoryHeld > run->memoryBudget)
        run->memoryExceeded = true;
}

void *countedMalloc(size_t size)
{
    SandboxRun *run = t_run;
    if (refuseBlock(run, size))
        return nullptr;
    void *block = std::malloc(size);
    account(run, usable(block));
    return block;
}

void countedFree(void *block)
{
    account(t_run, -usable(block));
    std::free(block);
}

void *countedRealloc(void *block, size_t size)
{
    SandboxRun *run = t_run;
    if (refuseBlock(run, size))
        return nullptr;
    const qint64 before = run ? usable(block) : 0;
    void *moved = std::realloc(block, size);
    if (moved)
        account(run, usable(moved) - before);
    return moved;
}

char *countedStrdup(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(countedMalloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// ---- messages of the libraries, kept for the user when something fails.

void collectMessage(void *, const char *format, ...)
{
    if (!t_run)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const QString text = QString::fromUtf8(buffer).trimmed();
    if (!text.isEmpty())
        note(t_run->messages, text);
}

void collectStructured(void *, xmlErrorPtr error)
{
    if (t_run && error && error->message)
        note(t_run->messages, QString::fromUtf8(error->message).trimmed());
}

// ---- everything that would reach outside answers "no".

xmlParserInputPtr refuseExternalEntity(const char *url, const char *, xmlParserCtxtPtr)
{
    noteRefused(QStringLiteral("dış varlık"), url);
    return nullptr;
}

xmlDocPtr refuseDocumentLoad(const xmlChar *uri, xmlDictPtr, int, void *, xsltLoadType)
{
    // document('') comes here too; libxslt then uses the stylesheet it holds.
    if (!uri || std::strcmp(reinterpret_cast<const char *>(uri), kStylesheetUrl) != 0)
        noteRefused(QStringLiteral("belge yükleme"), reinterpret_cast<const char *>(uri));
    return nullptr;
}

int refuseFileRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
{
    noteRefused(QStringLiteral("dosya okuma"), value);
    return 0;
}

int checkOtherRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
{
    if (value && std::strcmp(value, kStylesheetUrl) == 0)
        return 1; // the stylesheet itself; the loader still loads nothing
    // A path resolved against the stylesheet's in-memory name is still a file.
    constexpr char memoryScheme[] = "qelt-memory:";
    if (value && std::strncmp(value, memoryScheme, sizeof memoryScheme - 1) == 0)
        noteRefused(QStringLiteral("dosya okuma"), value + sizeof memoryScheme - 1);
    else
        noteRefused(QStringLiteral("ağdan okuma"), value);
    return 0;
}

int refuseFileWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
{
    noteRefused(QStringLiteral("dosya yazma"), value);
    return 0;
}

int refuseDirectory(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
{
    noteRefused(QStringLiteral("klasör oluşturma"), value);
    return 0;
}

int refuseNetworkWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
{
    noteRefused(QStringLiteral("ağa yazma"), value);
    return 0;
}

// ---- the clock: libxslt calls its debugger hook before every instruction
// of a context whose debug status is set, which is where a run that took
// too long (or too much memory) is stopped.

void checkRunLimits(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr ctxt)
{
    SandboxRun *run = t_run;
    if (!run || !ctxt || ctxt->state == XSLT_STATE_STOPPED)
        return;
    if (run->maxMillis > 0 && run->clock.hasExpired(run->maxMillis))
        run->timedOut = true;
    if (run->timedOut || run->memoryExceeded) {
        ctxt->state = XSLT_STATE_STOPPED;
        ctxt->debugStatus = XSLT_DEBUG_QUIT;
    }
}

int acceptCall(xsltTemplatePtr, xmlNodePtr) { return 1; }
void dropCall() {}

struct DebuggerCallbacks
{
    xsltHandleDebuggerCallback handler;
    xsltAddCallCallback add;
    xsltDropCallCallback drop;
};

DebuggerCallbacks g_limitHooks{checkRunLimits, acceptCall, dropCall};

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Same allocator underneath, so blocks from before this point are freed alike.
        xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup);
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        xsltInit();
        exsltRegisterAll();
        xsltSetLoaderFunc(refuseDocumentLoad);
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, refuseFileRead);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, checkOtherRead);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, refuseFileWrite);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, refuseDirectory);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, refuseNetworkWrite);
        xsltSetDefaultSecurityPrefs(prefs); // also what compiling a stylesheet checks includes against
        xsltSetGenericErrorFunc(nullptr, collectMessage);
        xsltSetDebuggerCallbacks(3, &g_limitHooks);
    });
}

// Makes `run` this thread's current run for the scope (unless one is active).
class RunScope
{
public:
    explicit RunScope(SandboxRun *run) : m_owner(t_run == nullptr)
    {
        if (!m_owner)
            return;
        t_run = run;
        run->clock.start();
        xmlSetGenericErrorFunc(nullptr, collectMessage);
        xmlSetStructuredErrorFunc(nullptr, collectStructured);
    }
    ~RunScope()
    {
        if (!m_owner)
            return;
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        t_run = nullptr;
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    bool m_owner;
};

// ---- parsing

struct ParseFlags
{
    bool doctype = false;
};

// A document type declaration is where entities and external subsets come
// from; the parser is stopped at the first sight of one.
void refuseDoctype(void *context, const xmlChar *, const xmlChar *, const xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(context);
    static_cast<ParseFlags *>(ctxt->_private)->doctype = true;
    xmlStopParser(ctxt);
}

void refuseEntityDeclaration(void *context, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(context);
    static_cast<ParseFlags *>(ctxt->_private)->doctype = true;
    xmlStopParser(ctxt);
}

QString kilobytes(qint64 bytes) { return QString::number((bytes + 1023) / 1024); }

// ---- output

struct OutputSink
{
    QByteArray bytes;
    qint64 cap = 0;
    bool overflow = false;
};

int writeOutput(void *context, const char *buffer, int length)
{
    auto *sink = static_cast<OutputSink *>(context);
    if (sink->bytes.size() + length > sink->cap) {
        sink->overflow = true;
        return -1;
    }
    sink->bytes.append(buffer, length);
    return length;
}

int closeOutput(void *) { return 0; }

struct StylesheetDeleter
{
    void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};
struct ContextDeleter
{
    void operator()(xsltTransformContextPtr ctxt) const { xsltFreeTransformContext(ctxt); }
};
struct DocDeleter
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

QString failureDetail(const SandboxRun &run)
{
    return run.messages.isEmpty() ? QString() : QStringLiteral("\n") + run.messages.mid(0, 4).join(QLatin1Char('\n'));
}

// Why a run that met a limit or a refusal failed, in the user's words; empty
// when it met none.
QString limitText(const SandboxRun &run, const XsltLimits &limits, bool xpathBudgetSpent)
{
    if (!run.refused.isEmpty())
        return QStringLiteral("Stil dosyası izin verilmeyen bir kaynağa erişmek istedi; fatura bu stil dosyasıyla "
                              "gösterilmedi.\nReddedilen istek: ")
               + run.refused.join(QStringLiteral("\nReddedilen istek: "));
    if (run.memoryExceeded)
        return QStringLiteral("Stil dosyası izin verilen belleği (%1 MB) aştı; dönüştürme durduruldu.")
            .arg(limits.maxMemoryBytes / (1024 * 1024));
    if (run.timedOut || xpathBudgetSpent)
        return QStringLiteral("Stil dosyası izin verilen sürede (%1 saniye) tamamlanmadı; dönüştürme durduruldu.")
            .arg(QString::number(limits.maxMillis / 1000.0, 'f', 1));
    return {};
}

} // namespace

UntrustedXml::UntrustedXml() = default;

UntrustedXml::~UntrustedXml()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

UntrustedXml::UntrustedXml(UntrustedXml &&other) noexcept : m_doc(other.m_doc) { other.m_doc = nullptr; }

UntrustedXml &UntrustedXml::operator=(UntrustedXml &&other) noexcept
{
    if (this != &other) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

_xmlDoc *UntrustedXml::release()
{
    _xmlDoc *doc = m_doc;
    m_doc = nullptr;
    return doc;
}

UntrustedXml UntrustedXml::parse(const QByteArray &bytes, const QString &what, const QByteArray &url, QString *error)
{
    initialiseOnce();
    UntrustedXml result;
    auto fail = [&](const QString &text) {
        if (error)
            *error = what + QStringLiteral(" okunamadı: ") + text;
        return UntrustedXml();
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("içerik boş."));
    if (bytes.size() > INT_MAX / 2)
        return fail(QStringLiteral("içerik çok büyük."));

    // Inside a transformation the parse counts against its budget; on its own it gets one.
    SandboxRun own;
    own.memoryBudget = XsltLimits().maxMemoryBytes;
    SandboxRun *run = t_run ? t_run : &own;
    RunScope scope(&own);

    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    if (!ctxt)
        return fail(QStringLiteral("ayrıştırıcı başlatılamadı."));
    ParseFlags flags;
    ctxt->_private = &flags;
    ctxt->sax->internalSubset = refuseDoctype;
    ctxt->sax->externalSubset = refuseDoctype;
    ctxt->sax->entityDecl = refuseEntityDeclaration;
    // No entity substitution, no DTD loading or defaulted attributes, no
    // network, no XInclude, and the library's size limits stay on.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    const bool wellFormed = ctxt->wellFormed != 0;
    QString detail;
    if (const xmlError *last = xmlCtxtGetLastError(ctxt); last && last->message)
        detail = QStringLiteral("satır %1: %2").arg(last->line).arg(QString::fromUtf8(last->message).trimmed());
    xmlFreeParserCtxt(ctxt);

    if (flags.doctype || (doc && (doc->intSubset || doc->extSubset))) {
        xmlFreeDoc(doc);
        return fail(QStringLiteral("belge tipi tanımı (DTD) içeren belgeler kabul edilmiyor."));
    }
    if (run->memoryExceeded) {
        xmlFreeDoc(doc);
        return fail(QStringLiteral("belge izin verilen belleği aşıyor."));
    }
    if (!wellFormed || !doc || !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return fail(QStringLiteral("XML hatalı (") + detail + QLatin1Char(')'));
    }
    if (doc->URL)
        xmlFree(const_cast<xmlChar *>(doc->URL));
    doc->URL = xmlStrdup(reinterpret_cast<const xmlChar *>(url.constData()));
    result.m_doc = doc;
    return result;
}

XsltOutcome transformUntrusted(const UntrustedXml &document, const QByteArray &stylesheet, const XsltLimits &limits)
{
    initialiseOnce();
    XsltOutcome outcome;
    if (!document.isValid()) {
        outcome.error = QStringLiteral("Fatura okunamadı.");
        return outcome;
    }
    if (stylesheet.size() > limits.maxStylesheetBytes) {
        outcome.error = QStringLiteral("Stil dosyası çok büyük (%1 KB; en çok %2 KB).")
                            .arg(kilobytes(stylesheet.size()), kilobytes(limits.maxStylesheetBytes));
        return outcome;
    }

    SandboxRun run;
    run.maxMillis = limits.maxMillis;
    run.memoryBudget = limits.maxMemoryBytes;
    RunScope scope(&run);

    QString parseError;
    UntrustedXml sheet = UntrustedXml::parse(stylesheet, QStringLiteral("Stil dosyası"), kStylesheetUrl, &parseError);
    if (!sheet.isValid()) {
        outcome.error = parseError;
        return outcome;
    }
    std::unique_ptr<xsltStylesheet, StylesheetDeleter> style(xsltParseStylesheetDoc(sheet.doc()));
    if (!style) {
        // Compiling failed: the tree is still ours (and freed with `sheet`).
        const QString limit = limitText(run, limits, false);
        outcome.refused = run.refused;
        outcome.error = !limit.isEmpty() ? limit : QStringLiteral("Stil dosyası derlenemedi.") + failureDetail(run);
        return outcome;
    }
    sheet.release(); // the compiled stylesheet owns its tree now

    // Each transformation gets its own copy: xsl:strip-space edits the source tree.
    std::unique_ptr<xmlDoc, DocDeleter> source(xmlCopyDoc(document.doc(), 1));
    std::unique_ptr<xsltTransformContext, ContextDeleter> ctxt(
        source ? xsltNewTransformContext(style.get(), source.get()) : nullptr);
    if (!ctxt) {
        outcome.error = run.memoryExceeded ? limitText(run, limits, false)
                                           : QStringLiteral("Dönüştürme başlatılamadı.") + failureDetail(run);
        return outcome;
    }
    xsltSetTransformErrorFunc(ctxt.get(), nullptr, collectMessage);
    ctxt->maxTemplateDepth = limits.maxTemplateDepth;
    ctxt->maxTemplateVars = limits.maxTemplateDepth * 10;
    ctxt->debugStatus = XSLT_DEBUG_CONT; // turns on the per-instruction limit hook for this context only
    ctxt->xpathCtxt->opLimit = limits.maxXPathOperations;
    ctxt->xpathCtxt->opCount = 0;

    std::unique_ptr<xmlDoc, DocDeleter> result(
        xsltApplyStylesheetUser(style.get(), source.get(), nullptr, nullptr, nullptr, ctxt.get()));
    // XPath evaluated on a context of libxslt's own may not leave its count
    // here; its own limit error tells the same.
    const bool xpathBudgetSpent = ctxt->xpathCtxt->opCount > limits.maxXPathOperations
                                  || run.messages.filter(QStringLiteral("Operation limit exceeded")).size() > 0;
    const int state = ctxt->state;
    outcome.refused = run.refused;
    if (const QString limit = limitText(run, limits, xpathBudgetSpent); !limit.isEmpty()) {
        outcome.error = limit;
        return outcome;
    }
    if (!result || state != XSLT_STATE_OK) {
        outcome.error = QStringLiteral("Stil dosyası uygulanamadı.") + failureDetail(run);
        return outcome;
    }

    OutputSink sink;
    sink.cap = limits.maxOutputBytes;
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(writeOutput, closeOutput, &sink, nullptr);
    const int written = buffer ? xsltSaveResultTo(buffer, result.get(), style.get()) : -1;
    if (buffer)
        xmlOutputBufferClose(buffer);
    if (sink.overflow) {
        outcome.error = QStringLiteral("Fatura görünümü izin verilen boyutu (%1 KB) aşıyor; gösterilmedi.")
                            .arg(kilobytes(limits.maxOutputBytes));
        return outcome;
    }
    if (written < 0 || run.memoryExceeded) {
        outcome.error = run.memoryExceeded ? limitText(run, limits, false)
                                           : QStringLiteral("Dönüştürme sonucu yazılamadı.") + failureDetail(run);
        return outcome;
    }
    outcome.ok = true;
    outcome.output = std::move(sink.bytes);
    return outcome;
}

QString DoTransform(const QByteArray &XML, const QByteArray &XSLT)
{
    QString error;
    const UntrustedXml document = UntrustedXml::parse(XML, QStringLiteral("Fatura"), kDocumentUrl, &error);
    if (!document.isValid())
        return error;
    const XsltOutcome outcome = transformUntrusted(document, XSLT);
    return outcome.ok ? QString::fromUtf8(outcome.output) : outcome.error;
}

QString DoTransformFile(const QByteArray &XML, const QString &XSLTFile)
{
    QFile file(XSLTFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Stil dosyası açılamadı: ") + XSLTFile;
    const XsltLimits limits;
    const QByteArray stylesheet = file.read(limits.maxStylesheetBytes + 1);
    return DoTransform(XML, stylesheet);
}
