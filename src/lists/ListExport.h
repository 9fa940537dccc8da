#pragma once

// Excel export of a paged list: the whole list the window selects, fetched
// page by page into one sheet with the conventions of SheetExport.

#include "LookUpKinds.h"

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

// The sheet layout of a list kind (the columns the user sees in the grid);
// empty for a kind that does not export.
QList<RecordColumn> lookUpExportLayout(int kind);

struct ExportOutcome
{
    int records = 0;
    bool written = false;
    bool cancelled = false; // stopped by the user; no file was written
    QString error;          // why the file could not be written
};

struct ExportControl
{
    std::function<void(int records)> progress; // the count after each page
    const std::atomic_bool *cancelled = nullptr; // checked between pages
    // The next page is fetched on a thread of its own while the current one
    // is written; off, the pages are fetched and written strictly in turn.
    bool pageAhead = true;
};

// A sheet laid out by its window rather than by the list kind: the columns
// and an empty model of the records the pages hold (the page source fills it).
struct ListSheet
{
    QList<RecordColumn> layout;
    std::function<std::unique_ptr<RecordTableModelBase>()> makeModel;
};

// Writes every page of `request`, from its first page on, 50 records a
// request, until a page comes back empty. Failures of the page source
// propagate and leave no file; so does a cancel (outcome.cancelled).
ExportOutcome writeListWorkbook(LookUpPageSource &source, LookUpPageRequest request, const QString &fileName,
                                const ExportControl &control = {});
ExportOutcome writeListWorkbook(LookUpPageSource &source, LookUpPageRequest request, const ListSheet &sheet,
                                const QString &fileName, const ExportControl &control = {});

// "Excel'e Aktar": asks for the file, shows the busy window while it runs and
// tells the user how it ended. The list window's own page is not moved.
void exportLookUpList(QWidget *window, LookUpPageSource &source, const LookUpPageRequest &request);
void exportLookUpList(QWidget *window, LookUpPageSource &source, const LookUpPageRequest &request,
                      const ListSheet &sheet);
