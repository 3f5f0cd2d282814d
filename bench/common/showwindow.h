#pragma once
// The main window timed from the start of its creation until it is shown
// and the event queue is empty; prepare runs untimed before each round.

#include "app/mainform.h"
#include "base/runcontext.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

inline void TimeMainWindowShownAndIdle(benchmark::State &state, const std::function<void()> &prepare = {})
{
    for (auto _ : state) {
        if (prepare) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        static TRunContext context;
        TMainForm form(context);
        form.resize(1280, 800);
        form.show();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form.isVisible());
        state.PauseTiming();
        form.close();
        state.ResumeTiming();
    }
}
