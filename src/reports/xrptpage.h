#pragma once
// The daily report page: the stored daily X reports (catalogue "XRPT"), drawn
// as the register's non-fiscal X report with its VAT sections.

#include "reports/tillrollpage.h"

class TfrmXRpt : public TTillRollPage {
    Q_OBJECT
public:
    explicit TfrmXRpt(TReportHost &host, QWidget *parent = nullptr)
        : TTillRollPage(rpDaily, trDaily, host, parent) {}
};
