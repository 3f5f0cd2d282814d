#pragma once
// A trading day on the simulated register: random receipts rung up on its
// PLUs, and the end of the day.
//
// A receipt changes everything a real one changes, together: the sold
// quantity and total of each PLU and of its department (the stock too in
// stock mode), the sold and returned counts of the deposit packages, and in
// the daily block the net sales, the VAT group total of the department's VAT
// index, the cashier's count and amount, the cash in drawer, the receipt
// count and the fiscal receipt count. So the daily report's group totals are
// always what the PLU and department reports say was sold.
//
// Receipts are random but repeatable: receipt k of report n is drawn from
// the seed, n and k alone, so the same seed on the same register gives the
// same day, and "sell 10" twice gives the day of "sell 20".

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TSimRegister;

namespace sim {

struct TTradingCommand {
    enum TKind { Sell, CloseDay };
    TKind Kind = Sell;
    int Count = 0;   // receipts, for Sell
};

constexpr int MaxReceiptsPerSell = 9999;   // the day's receipt counter has 4 digits

// "sell N" or "close-day" (blanks around and between are free); nothing
// when the line is neither. Throws EAppError for a sell without a proper
// count.
std::optional<TTradingCommand> ParseTradingLine(const QString &line);

// The trading start options in the order given: "--sell N", "--sell=N" and
// "--close-day" among the other arguments. Throws EAppError for a sell
// without a proper count.
std::vector<TTradingCommand> TradingOptions(const QStringList &arguments);

// Rings up `count` receipts. Returns what was sold, as one line of text.
// Throws EAppError when the register has no PLU that can be sold or when a
// counter of the day is full; the receipts rung up before that stay.
QString Sell(TSimRegister &reg, int count, quint32 seed);

// The end of the day: the report number and the date go one up (a register
// without a date takes today's), the day's counters (PLU, department and
// deposit counters, the whole daily block) are cleared and the reports
// count as cleared. Returns what was done, as one line of text.
QString CloseDay(TSimRegister &reg);

QString RunTrading(TSimRegister &reg, const TTradingCommand &command, quint32 seed);

} // namespace sim
