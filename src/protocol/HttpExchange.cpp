#include "HttpExchange.h"

#include "ProtocolConfig.h"
#include "VelstorError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <memory>

namespace http {

namespace {

int g_activeCalls = 0; // GUI thread only

// Keeps no cookies: every call stands on its own, whatever a server sets.
class NoCookies : public QNetworkCookieJar
{
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

// One network access manager per thread, so calls reuse the open connection
// and its thread instead of building both anew every time (a few
// milliseconds a call). Callers still take a fresh proxy per call; nothing
// else is shared between calls: no cookies, no cache.
QNetworkAccessManager &threadManager()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    thread_local std::unique_ptr<QNetworkAccessManager> owned; // threads other than the application's
    if (!manager) {
        auto *created = new QNetworkAccessManager;
        created->setCookieJar(new NoCookies);
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            created->setParent(QCoreApplication::instance()); // gone with the application
        else
            owned.reset(created);
        manager = created;
    }
    return *manager;
}

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

[[noreturn]] void transportError(const QString &message)
{
    throw VelstorError(VelstorError::Kind::Transport, message);
}

// Below 200 the transport itself failed (refused, closed early, timed out,
// TLS); 300–399 are protocol failures. HTTP error statuses (400 and up) come
// with a body the caller reads.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || (error >= QNetworkReply::ProtocolUnknownError && error < QNetworkReply::InternalServerError);
}

[[noreturn]] void throwNetworkError(QNetworkReply::NetworkError error, int status, const QString &detail)
{
    const ProtocolConfig &config = protocolConfig();
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        transportError(QStringLiteral("Sunucu zamanında cevap vermedi (%1 sn). Bağlantınızı kontrol edip tekrar deneyin.")
                           .arg(config.timeoutMs / 1000.0, 0, 'g', 3));
    case QNetworkReply::SslHandshakeFailedError:
        transportError(QStringLiteral("Güvenli bağlantı kurulamadı: %1").arg(detail));
    case QNetworkReply::RemoteHostClosedError:
        if (status != 0)
            transportError(QStringLiteral("Sunucuyla bağlantı kesildi, cevap eksik kaldı: %1").arg(detail));
        break;
    default:
        if (status != 0)
            transportError(QStringLiteral("Sunucu cevabı yarım kaldı, bağlantı kesildi: %1").arg(detail));
        break;
    }
    transportError(QStringLiteral("Sunucuya bağlanılamadı: %1").arg(detail));
}

} // namespace

BusyScope::BusyScope() : m_active(onGuiThread())
{
    if (!m_active)
        return;
    if (g_activeCalls++ == 0 && protocolConfig().busyBegin)
        protocolConfig().busyBegin();
}

BusyScope::~BusyScope()
{
    if (!m_active)
        return;
    if (--g_activeCalls == 0 && protocolConfig().busyEnd)
        protocolConfig().busyEnd();
}

int activeCalls()
{
    return g_activeCalls;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Answer exchange(Verb verb, QNetworkRequest request, const QByteArray &body)
{
    // Passwords and tokens travel in every call: in the clear only to a
    // service on this computer.
    const QUrl url = request.url();
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 && !isLoopbackHost(url.host()))
        transportError(QStringLiteral("Güvensiz bağlantı reddedildi: %1 adresine şifrelenmemiş (http) bağlanılamaz; "
                                      "yalnızca bu bilgisayardaki servise http ile bağlanılabilir. Adresi https:// ile girin.")
                           .arg(url.host()));
    const ProtocolConfig &config = protocolConfig();
    BusyScope busy;
    QNetworkAccessManager &manager = threadManager();
    request.setTransferTimeout(config.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    std::unique_ptr<QNetworkReply> reply(verb == Verb::Post ? manager.post(request, body) : manager.get(request));
    Answer answer;
    bool tooLarge = false;
    const auto refuse = [&] {
        tooLarge = true;
        reply->abort();
    };
    const auto take = [&] {
        if (tooLarge || !reply->isOpen())
            return;
        answer.body += reply->readAll();
        if (answer.body.size() > config.maxAnswerBytes)
            refuse();
    };
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!tooLarge && length.isValid() && length.toLongLong() > config.maxAnswerBytes)
            refuse();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    take();

    if (tooLarge)
        throw VelstorError(VelstorError::Kind::BadAnswer,
                           QStringLiteral("Sunucu cevabı izin verilen boyutu (%1 MB) aşıyor.")
                               .arg(double(config.maxAnswerBytes) / (1024 * 1024), 0, 'g', 3));
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (isTransportFailure(error) || answer.status == 0)
        throwNetworkError(error, answer.status, reply->errorString());
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return answer;
}

} // namespace http
