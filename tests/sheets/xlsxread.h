#pragma once
// Workbooks read back by openpyxl (tests/sheets/xlsxdump.py), for checks of
// what a spreadsheet program sees.

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

// The interpreter with openpyxl: Debian's, where a private one shadows it.
inline QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

// The workbook's sheets as xlsxdump.py prints them; empty on failure.
inline QJsonObject ReadBack(const QString &path)
{
    QProcess p;
    p.start(Python(), {QStringLiteral(QV27K_SOURCE_DIR "/tests/sheets/xlsxdump.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "xlsxdump.py: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A cell as "n:12.5:0.00", "s:Name", "e", with "!" after a bold one.
inline QString CellText(const QJsonValue &cell)
{
    const QJsonObject c = cell.toObject();
    const QString kind = c.value(QStringLiteral("t")).toString();
    QString text = kind;
    if (kind == QStringLiteral("n"))
        text += QLatin1Char(':') + QString::number(c.value(QStringLiteral("v")).toDouble(), 'g', 15) + QLatin1Char(':')
                + c.value(QStringLiteral("f")).toString();
    else if (kind == QStringLiteral("s"))
        text += QLatin1Char(':') + c.value(QStringLiteral("v")).toString();
    if (c.value(QStringLiteral("b")).toBool())
        text += QLatin1Char('!');
    return text;
}

inline QStringList RowTexts(const QJsonObject &book, const QString &sheet, int row)
{
    QStringList cells;
    for (const QJsonValue &c : book.value(sheet).toObject().value(QStringLiteral("rows")).toArray().at(row).toArray())
        cells << CellText(c);
    return cells;
}

inline int RowCount(const QJsonObject &book, const QString &sheet)
{
    return int(book.value(sheet).toObject().value(QStringLiteral("rows")).toArray().size());
}


// The XML of a worksheet (1..) as the workbook stores it; empty on failure.
inline QString SheetXml(const QString &path, int sheet)
{
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"),
                       QStringLiteral("import sys, zipfile; "
                                      "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read("
                                      "'xl/worksheets/sheet%1.xml').decode())")
                           .arg(sheet),
                       path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "zipfile: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}
