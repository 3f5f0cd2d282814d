#pragma once
// The cashier report page: the stored cashier reports (catalogue "CLERKRPT"),
// drawn with the sales count and amount of cashiers A to D.

#include "reports/tillrollpage.h"

class TfrmClerkRpt : public TTillRollPage {
    Q_OBJECT
public:
    explicit TfrmClerkRpt(TReportHost &host, QWidget *parent = nullptr)
        : TTillRollPage(rpCashier, trCashier, host, parent) {}
};
