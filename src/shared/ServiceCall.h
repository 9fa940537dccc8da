#pragma once

// The one way a window calls the service: the work runs with the wait cursor,
// a failure is shown in the error box ("Hata!!!") and an expired session is
// handed to the shell's expiry flow. Nothing escapes into Qt's event loop; the
// window keeps everything the user typed.
//
//     if (!callService(this, [&] { result = GetVelstorService()->setCustomer(...); }))
//         return; // already reported
//
//     const auto answer = callServiceFor(this, [&] { return client.GetDataSet(...); });
//     if (!answer) return;

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace ServiceCall {

// Who takes over when the server says the session has expired (the main
// window, which closes every window and shows the login). Until one is set
// the expiry is reported like any other failure.
void setSessionExpiredHandler(std::function<void()> handler);

// Shows what went wrong (or hands an expiry on). Used by the helpers below.
void reportFailure(QWidget *window, std::exception_ptr failure);

// Wraps the work in the busy scope of the service exchange (one wait cursor
// for several calls) and reports a failure; true when the work finished.
bool run(QWidget *window, const std::function<void()> &work);

} // namespace ServiceCall

template <typename F> bool callService(QWidget *window, F &&work)
{
    return ServiceCall::run(window, std::function<void()>(std::forward<F>(work)));
}

template <typename F> auto callServiceFor(QWidget *window, F &&work) -> std::optional<std::invoke_result_t<F>>
{
    std::optional<std::invoke_result_t<F>> result;
    ServiceCall::run(window, [&] { result.emplace(work()); });
    return result;
}
