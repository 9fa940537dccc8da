#pragma once

// Runs calls that must race: each of `count` threads first prepares its call
// (its own client, outside the race), then all are released at once. A thread
// that does not finish in time stops the test run; a QThread destroyed while
// still running would crash it less readably.

#include <QThread>
#include <QtGlobal>

#include <latch>
#include <memory>
#include <vector>

// prepare(i) runs on thread i and returns the call to race, a callable taking nothing.
template <typename Prepare> void raceTogether(int count, Prepare prepare, int timeoutMs = 30000)
{
    std::latch start(count);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back(QThread::create([&start, &prepare, i] {
            auto call = prepare(i);
            start.arrive_and_wait();
            call();
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        if (!thread->wait(timeoutMs))
            qFatal("a racing call did not finish within %d ms", timeoutMs);
}
