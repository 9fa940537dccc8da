#pragma once

// Excel workbooks written by the exports, read back with an independent
// reader (Debian's python3-openpyxl, run by QELT_PYTHON).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// Reads a workbook back with an independent reader (openpyxl): the sheet
// names, every cell value, and the look of the cells the checks care about.
inline QJsonObject readWorkbook(const QString &path)
{
    static const char *script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[c.value for c in row] for row in ws.iter_rows()]
formats = [[c.number_format for c in row] for row in ws.iter_rows()]
h = ws.cell(row=1, column=1)
header = {"bold": h.font.bold, "fill": h.fill.fgColor.rgb, "border": h.border.left.style,
          "borderColor": h.border.left.color.rgb if h.border.left.color is not None else None,
          "align": h.alignment.horizontal, "valign": h.alignment.vertical}
widths = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "formats": formats, "header": header, "widths": widths},
                 default=str))
)";
    QProcess python;
    python.start(QStringLiteral(QELT_PYTHON), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QJsonArray rowOf(const QJsonObject &book, int row)
{
    return book.value(QStringLiteral("rows")).toArray().at(row).toArray();
}
