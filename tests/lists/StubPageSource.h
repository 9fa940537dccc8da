#pragma once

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
        if (failAtRequest == requests.size())
            throw SharedError(QStringLiteral("Sunucuya ulaşılamadı"));
        const TListSearchParams &p = request.SearchParams;
        return setPageRecords(model, records.mid(p.RecordFrom - 1, p.RecordTo - p.RecordFrom + 1));
    }

    const TListSearchParams &lastParams() const { return requests.last().SearchParams; }

    QList<T> records;
    QList<LookUpPageRequest> requests;
    int failAtRequest = 0; // 1-based; 0 never
};
