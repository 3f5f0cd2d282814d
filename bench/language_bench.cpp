// The language file at start-up: both passes over every window of the
// program, with a file that changes every text (the Polish case: every key
// present, every value different) and with one that repeats the built-in
// texts. Start-up may grow by less than 20 ms.
#include "app/language.h"
#include "app/mainform.h"
#include "base/languagefile.h"
#include "base/runcontext.h"
#include "base/safefile.h"
#include "base/settings.h"
#include "common/showwindow.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A program folder with a language file made from the built-in texts, each
// changed by change; Restore puts the built-in texts back.
class TLanguageFixture {
public:
    explicit TLanguageFixture(QString (*change)(const QString &))
    {
        TMainForm form(Context);
        QList<TLanguageKey> keys = LanguageKeys(form);
        for (TLanguageKey &key : keys)
            key.Value = change(key.Value);
        SaveFileWhole(LanguageFileName(Context), LanguageFileText(keys, Context.Codec));
    }
    ~TLanguageFixture() { Restore(); }
    void Restore() const { FTexts.Restore(); }

private:
    QTemporaryDir FDir;
    TProgramTextsBackup FTexts;

public:
    TRunContext Context{FDir.path()};
};

QString Translated(const QString &text) { return text.isEmpty() ? text : text + QStringLiteral(" \u0105\u0119\u0142"); }
QString Same(const QString &text) { return text; }

// Both passes on a main window just created, as its first showing runs them.
void ApplyToFreshWindows(benchmark::State &state, QString (*change)(const QString &))
{
    TLanguageFixture fixture(change);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Restore();
        auto form = std::make_unique<TMainForm>(fixture.Context);
        state.ResumeTiming();
        ApplyLanguageFile(*form);
        benchmark::DoNotOptimize(form->windowTitle());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_ApplyLanguageFileChangingEveryText(benchmark::State &state) { ApplyToFreshWindows(state, Translated); }
BENCHMARK(BM_ApplyLanguageFileChangingEveryText)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ApplyLanguageFileOfBuiltInTexts(benchmark::State &state) { ApplyToFreshWindows(state, Same); }
BENCHMARK(BM_ApplyLanguageFileOfBuiltInTexts)->Unit(benchmark::kMillisecond)->Iterations(20);

// The main window until shown and idle with every text translated: compare
// with BM_MainWindowShownAndIdle of bench_tables_bench (no language file).
void BM_MainWindowShownWithLanguageFile(benchmark::State &state)
{
    TLanguageFixture fixture(Translated);
    TimeMainWindowShownAndIdle(state, [&fixture] { fixture.Restore(); });
}
BENCHMARK(BM_MainWindowShownWithLanguageFile)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
