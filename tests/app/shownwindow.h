#pragma once
// The manager's main window on the test's program folder, shown at the size
// the window tests use and exposed.

#include "app/mainform.h"
#include "base/runcontext.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<TMainForm> ShowMainForm(TRunContext &context)
{
    auto form = std::make_unique<TMainForm>(context);
    form->resize(1200, 800);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
}
