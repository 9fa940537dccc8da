#pragma once

// The one blocking HTTP exchange of the client, under both the SOAP and the
// REST client: HTTP/1.1 on a connection each thread keeps open between calls
// (a request that finds it closed by the server goes once more on a new one),
// one time budget per call (protocolConfig().timeoutMs from the call's start,
// however slowly the bytes come) and its answer cap, redirects followed only
// on the same scheme, host and port, a local event loop that excludes user
// input, and the wait cursor while the GUI thread waits. Failures of the
// transport raise VelstorError; an HTTP error status is handed back for the
// caller's protocol to read (a SOAP fault comes with 500, a REST error with
// any status). The request's URL and raw headers are what is sent; its
// attributes are not read.

#include <QByteArray>
#include <QString>

class QNetworkRequest;

namespace http {

struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QString reason; // the status line's reason phrase
};

enum class Verb { Get, Post };

// Refuses (VelstorError::Transport) anything but https, except to a loopback host.
Answer exchange(Verb verb, QNetworkRequest request, const QByteArray &body = {});
bool isLoopbackHost(const QString &host); // "localhost", 127.0.0.0/8, ::1

// Exchanges the GUI thread is waiting in right now. Their local loops let
// posted events through, so a handler that would close windows checks this.
int activeCalls();

// Marks a stretch of work on the GUI thread as busy: the wait cursor (through
// protocolConfig().busyBegin/busyEnd) and activeCalls(). Nested scopes show
// one cursor. Other threads are left alone.
class BusyScope
{
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool m_active;
};

} // namespace http
