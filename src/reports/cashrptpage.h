#pragma once
// The cash report page: the stored cash reports (catalogue "DRAWERRPT"),
// drawn with the cash in the drawer.

#include "reports/tillrollpage.h"

class TfrmCashRpt : public TTillRollPage {
    Q_OBJECT
public:
    explicit TfrmCashRpt(TReportHost &host, QWidget *parent = nullptr)
        : TTillRollPage(rpCash, trCash, host, parent) {}
};
