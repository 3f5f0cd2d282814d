/*
 * Lists the texts of the sales charts and their page once, as pairs of a name and an English text,
 * and hands the list to QV27K_DECLARE_TEXTS, which makes the program-wide ChartTexts from it;
 * charttexts.cpp passes the same list to QV27K_DEFINE_TEXTS.
 */
#pragma once
// The texts of the sales charts and of the Sales page: titles, series and
// axis names, tooltips, the page's controls and messages.
// Program-wide, replaced by the language file's section "Chart Texts" at
// start-up (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

// Each X(Name, text) gives ChartTexts a text called Name. The %1, %2 and %3 are filled by
// QString::arg where the text is used: DayTip takes the register, the ISO date and the amount;
// VatTip the set's name, the "yyyy-MM" month and the amount; PLUTip the PLU number, then its
// trimmed name and the amount or quantity; DepartmentTip the name, the amount and the percent;
// DepartmentLabel the name and the percent. TitleRange takes the chart's name and two ISO dates,
// and TitleRegister wraps that title with the register. The & marks the shortcut letter of a
// label, and SaveFilter separates its file types with ";;" as Qt's file dialogs read them.
#define QV27K_CHART_TEXTS(X)                                                                                   \
    X(DailyTitle, "Net sales per day")                                                                         \
    X(VatTitle, "VAT per month")                                                                               \
    X(TopName, "Top %1 PLUs")                                                                                  \
    X(TopRevenueTitle, "Top %1 PLUs by revenue")                                                               \
    X(TopQuantityTitle, "Top %1 PLUs by quantity")                                                             \
    X(DepartmentsTitle, "Departments' share of sales")                                                         \
    X(TitleRange, "%1, %2 to %3")                                                                              \
    X(TitleRegister, "%1, register %2")                                                                        \
    X(NoReports, "no reports in the archive")                                                                  \
    X(TitleEmpty, "%1: %2")                                                                                    \
    X(Average, "7-day average")                                                                                \
    X(GroupNet, "%1 net")                                                                                      \
    X(GroupTax, "%1 tax")                                                                                      \
    X(TaxFree, "Tax-free")                                                                                     \
    X(Revenue, "Revenue")                                                                                      \
    X(Quantity, "Quantity")                                                                                    \
    X(NetSales, "Net sales")                                                                                   \
    X(Amount, "Amount")                                                                                        \
    X(DayTip, "%1, %2: %3")                                                                                    \
    X(AverageTip, "7-day average, %1: %2")                                                                     \
    X(VatTip, "%1, %2: %3")                                                                                    \
    X(PLUTip, "PLU %1 %2: %3")                                                                                 \
    X(DepartmentTip, "%1: %2 (%3 %)")                                                                          \
    X(DepartmentLabel, "%1 %2 %")                                                                              \
    X(ChartLabel, "Ch&art:")                                                                                   \
    X(RangeLabel, "Ra&nge:")                                                                                   \
    X(FromLabel, "Fro&m:")                                                                                     \
    X(ToLabel, "T&o:")                                                                                         \
    X(RegisterLabel, "Re&gister:")                                                                             \
    X(ByLabel, "&By:")                                                                                         \
    X(AllRegisters, "All registers")                                                                           \
    X(ThisWeek, "This week")                                                                                   \
    X(ThisMonth, "This month")                                                                                 \
    X(LastMonth, "Last month")                                                                                 \
    X(ThisYear, "This year")                                                                                   \
    X(FromTo, "From - to")                                                                                     \
    X(SaveAs, "&Save as...")                                                                                   \
    X(SaveTitle, "Save chart as")                                                                              \
    X(SaveFilter, "PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)")                              \
    X(Saved, "Chart saved to %1")                                                                              \
    X(SaveFailed, "The chart was not saved: %1")                                                               \
    X(UnknownFormat, "%1: a chart is saved as .png, .svg or .pdf")                                             \
    X(ArchiveUnreadable, "The archive cannot be read: %1")

// Declares TChartTexts and ChartTexts from the same list, so the names used in the charts and the
// texts in this list stay the same.
QV27K_DECLARE_TEXTS(TChartTexts, ChartTexts, QV27K_CHART_TEXTS)
