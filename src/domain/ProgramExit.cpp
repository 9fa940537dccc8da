/*
 * Records a program-end request in a process-wide flag and passes the exit code to a replaceable
 * handler, or to QCoreApplication::exit when none is set.
 */
#include "ProgramExit.h"

#include <QCoreApplication>

namespace {

bool g_requested = false;

std::function<void(int)> &handler()
{
    static std::function<void(int)> h;
    return h;
}

} // namespace

void requestProgramEnd(int exitCode)
{
    g_requested = true;
    if (handler())
        handler()(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

bool programEndRequested()
{
    return g_requested;
}

void resetProgramEndRequest()
{
    g_requested = false;
}

void setProgramEndHandler(std::function<void(int)> h)
{
    handler() = std::move(h);
}
