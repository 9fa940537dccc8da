/*
 * Runs a window's service work inside the exchange's busy scope and keeps any exception until that
 * scope has ended. It then turns the exception into an error box, or hands a session expiry to the
 * handler that setSessionExpiredHandler stored in a function-local static. With no handler set, an
 * expiry is shown like any other error.
 */
#include "ServiceCall.h"

#include "widgets/Dialogs.h"
#include "HttpExchange.h"
#include "SharedError.h"
#include "VelstorError.h"

#include <QWidget>

namespace ServiceCall {

namespace {

std::function<void()> &expiredHandler()
{
    static std::function<void()> handler;
    return handler;
}

void showError(QWidget *window, const QString &text)
{
    // An empty message is replaced by the generic text, so the box never appears blank.
    Dialogs::error(window, QStringLiteral("Hata!!!"),
                   text.isEmpty() ? QStringLiteral("Beklenmeyen bir hata oluştu.") : text);
}

} // namespace

void setSessionExpiredHandler(std::function<void()> handler)
{
    expiredHandler() = std::move(handler);
}

void reportFailure(QWidget *window, std::exception_ptr failure)
{
    try {
        // Rethrowing lets the catch clauses below sort the error by type, tried in order:
        // VelstorError first, so its expiry kind can be checked.
        std::rethrow_exception(failure);
    } catch (const VelstorError &error) {
        if (error.kind() == VelstorError::Kind::SessionExpired && expiredHandler())
            expiredHandler()();
        else
            showError(window, error.message());
    } catch (const SharedError &error) {
        showError(window, error.message());
    } catch (const std::exception &error) {
        showError(window, QString::fromUtf8(error.what()));
    } catch (...) {
        // An exception of unknown type carries no text, so the generic message is shown.
        showError(window, {});
    }
}

bool run(QWidget *window, const std::function<void()> &work)
{
    std::exception_ptr failure;
    {
        http::BusyScope busy;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The error box comes after the wait cursor is gone.
    if (!failure)
        return true;
    reportFailure(window, failure);
    return false;
}

} // namespace ServiceCall
