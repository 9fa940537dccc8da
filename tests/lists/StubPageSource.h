#pragma once

#include <functional>

// A list held in memory and served page by page as the service serves it;
// it remembers every request and can fail at a chosen one.

#include "LookUpKinds.h"
#include "SharedError.h"

template <typename T> class StubPageSource : public LookUpPageSource
{
public:
    explicit StubPageSource(QList<T> records = {}) : records(std::move(records)) {}

    int loadPage(const LookUpPageRequest &request, RecordTableModelBase &model) override
    {
        requests.append(request);
        if (onRequest)
            onRequest(int(requests.size()));
        if (failAtRequest == requests.size())
            throw SharedError(QStringLiteral("Sunucuya ulaşılamadı"));
        const TListSearchParams &p = request.SearchParams;
        return setPageRecords(model, records.mid(p.RecordFrom - 1, p.RecordTo - p.RecordFrom + 1));
    }

    const TListSearchParams &lastParams() const { return requests.last().SearchParams; }

    QList<T> records;
    QList<LookUpPageRequest> requests;
    int failAtRequest = 0; // 1-based; 0 never
    std::function<void(int request)> onRequest; // runs on the thread that asks (1-based)
};

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

// With QELT_SCREENSHOT_DIR set, a test leaves a picture of the window there.
inline void saveScreenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // the layout follows the buttons the window showed
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
