// The register exchange frame against the simulated register on an
// in-process line, with the link's waits scaled down so that every failure
// path runs in milliseconds.

#include "base/safefile.h"
#include "common/testsupport.h"
#include "exchangesupport.h"
#include "base/settings.h"
#include "transfer/ecrstatus.h"
#include "transfer/exchange.h"
#include "transfer/steptexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Exchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
    }

    TExchangeResult Run(const TExchangePlan &plan, QList<TExchangeStep> steps = {})
    {
        QFile::remove(Dir.File(QStringLiteral("DEBUG.LOG")));
        TExchange x(*Sim.Link, Sink, plan);
        x.Steps = std::move(steps);
        const TExchangeResult result = x.Run();
        Failure = x.FailureText();
        StatusLine = x.ResultLine(QStringLiteral("Test"), result);
        Port = x.LineDescription().section(QStringLiteral(", "), 0, 0);
        Status = x.Status();
        StatusBlock = x.StatusBlock();
        return result;
    }

    // Every way out of an exchange closes the port and writes DEBUG.LOG.
    void ExpectPortClosedAndLogWritten()
    {
        EXPECT_FALSE(Sim.Port->IsOpen());
        EXPECT_FALSE(Sim.Link->isActive());
        EXPECT_TRUE(QFile::exists(Dir.File(QStringLiteral("DEBUG.LOG"))));
        EXPECT_EQ(Sink.State(), TProgressSink::psClosed);
    }

    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    QString Failure;
    QString StatusLine;  // what the status bar keeps
    QString Port;        // "COM2 (device)"
    TEcrStatus Status;   // what the exchange's status check read
    QByteArray StatusBlock;
};

TExchangeStep Step(const QString &text, bool ok, int *runs = nullptr)
{
    return {text, [ok, runs](TExchange &) {
                if (runs)
                    ++*runs;
                return ok;
            }};
}

}  // namespace

TEST_F(Exchange, TestSaysHelloAndGoodbye)
{
    EXPECT_EQ(Run(TestPlan), erDone);
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Disconnect..."}));
    EXPECT_EQ(Sink.Waits, 0);
    EXPECT_TRUE(Failure.isEmpty());
    EXPECT_EQ(Sim.Filter.Hellos().size(), 1);
    EXPECT_EQ(Sim.Filter.Frames(14, 16).size(), 1);  // the identification read
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(Sim.Filter.Frames(0, 0).size(), 0);    // Test reads no status
    EXPECT_EQ(Sim.Link->CommName(), QStringLiteral("COM2"));
    ExpectPortClosedAndLogWritten();
    EXPECT_FALSE(Dir.Read(QStringLiteral("DEBUG.LOG")).isEmpty());
    EXPECT_FALSE(Sim.Reg.Connected());
}

TEST_F(Exchange, StepsRunBetweenStatusCheckAndGoodbye)
{
    Sim.Reg.Status.Decimals = 3;
    Sim.Reg.Status.StockMode = true;
    QStringList order;
    const auto record = [&order](const char *name) {
        return [&order, name](TExchange &e) {
            order << QString::fromLatin1(name) + QStringLiteral(":")
                         + QString::number(e.Progress().State());
            return true;
        };
    };
    EXPECT_EQ(Run(UploadPlan, {{"Upload PLU", record("plu")}, {QString(), record("check")}}), erDone);
    EXPECT_EQ(order, QStringList({"plu:0", "check:0"}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Upload PLU...", "Disconnect..."}));
    EXPECT_EQ(Sim.Filter.Frames(0, 0).size(), 1);
    EXPECT_EQ(Status.Decimals, 3);
    EXPECT_TRUE(Status.StockEnabled);
    EXPECT_EQ(StatusBlock, Sim.Reg.StatusBlock());
    // Each exchange hands back the block of its own status check.
    Sim.Reg.Status.Decimals = 2;
    Sim.Reg.Status.StockMode = false;
    EXPECT_EQ(Run(UploadPlan), erDone);
    EXPECT_EQ(StatusBlock, Sim.Reg.StatusBlock());
    EXPECT_EQ(StatusBlock.size(), 256);
    EXPECT_EQ(Status.Decimals, 2);
    EXPECT_FALSE(Status.StockEnabled);
    ExpectPortClosedAndLogWritten();
    // Without a status check the steps see no status of an earlier exchange.
    EXPECT_EQ(Run(TestPlan, {{"Test", [](TExchange &e) {
                                  return e.StatusBlock().isEmpty() && e.Status().Decimals == 0;
                              }}}),
              erDone);
    EXPECT_TRUE(StatusBlock.isEmpty());
}

// A register that refuses every hello: Connect fails, then the goodbyes of
// the command's plan go out (the register acknowledges them).
TEST_F(Exchange, FailedConnectSendsThePlansGoodbyes)
{
    struct Case {
        const char *name;
        TExchangePlan plan;
        int goodbyes;
    };
    const Case cases[] = {
        {"test", TestPlan, 0},       {"download", DownloadPlan, 4}, {"upload", UploadPlan, 4},
        {"report", ReportPlan, 4},   {"memory range", MemoryRangePlan, 1},
        {"program", ProgramPlan, 0},
    };
    Sim.Line.Faults.RefuseHellos = 1000000;
    // The failed rate search leaves the port at its last rate: a register
    // listening at any rate acknowledges each goodbye at its first attempt.
    Sim.Reg.HomeRate = 0;
    for (const Case &c : cases) {
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        Sink.Waits = 0;
        int runs = 0;
        EXPECT_EQ(Run(c.plan, {Step("Upload PLU", true, &runs)}), erFailed) << c.name;
        EXPECT_EQ(Sink.FailedSteps(), QStringList({"Connect...Error!"})) << c.name;
        EXPECT_EQ(Failure, QStringLiteral("Connect...Error!")) << c.name;
        // the register is there, it only refuses: the explanation says so
        EXPECT_THAT(Sink.Errors().value(0), ContainsText("answered but did not take the connection"));
        EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>(c.goodbyes, 1)) << c.name;
        EXPECT_EQ(Sim.Filter.Frames(0, 0).size(), 0) << c.name;
        EXPECT_EQ(runs, 0) << c.name;
        EXPECT_EQ(Sink.Waits, 1) << c.name;
        ExpectPortClosedAndLogWritten();
    }
}

TEST_F(Exchange, SilentRegisterFailsConnectAfterTheHelloAttempts)
{
    Sim.Line.Faults.Silent = true;
    // the progress counts say which attempt is out: 1 / 21 ... 21 / 21
    QList<int> attempts;
    Sink.OnCounts = [&](int current, int total) {
        if (total == 21 && current > 0)
            attempts << current;
    };
    EXPECT_EQ(Run(TestPlan), erFailed);
    ASSERT_EQ(Sink.Lines.size(), 2);
    EXPECT_EQ(Sink.Lines[0], "Connect...");
    // The system's text first, then what was tried and what to do.
    const QStringList shown = Sink.Errors().value(0).split('\n');
    ASSERT_EQ(shown.size(), 3) << Sink.Lines[1].toStdString();
    EXPECT_EQ(shown[0], "Connect...Error!");
    EXPECT_EQ(shown[1], ExplanationIndent + "No answer from the register on " + Port
                            + ": 21 attempts at 9600, 19200, 38400, 57600, 115200 bit/s.");
    for (const char *hint : {"cable", "switched on", "PC mode", "Communication > Detect port"})
        EXPECT_THAT(shown[2], ContainsText(QLatin1String(hint))) << hint;
    EXPECT_EQ(Failure, "Connect...Error!");  // the failure itself stays the system's text
    EXPECT_EQ(StatusLine, "Test failed: Connect...Error! No answer from the register on " + Port
                              + ": 21 attempts at 9600, 19200, 38400, 57600, 115200 bit/s.");

    EXPECT_EQ(Sim.Filter.Hellos().size(), 21);
    EXPECT_EQ(attempts.size(), 21);
    EXPECT_EQ(attempts.value(0), 1);
    EXPECT_EQ(attempts.value(20), 21);
    EXPECT_EQ(Sink.Progress(), 21);  // the failure leaves the last attempt shown
    Sink.OnCounts = nullptr;
    EXPECT_TRUE(Sim.Filter.Goodbyes().isEmpty());
    ExpectPortClosedAndLogWritten();

    // An upload-style command: four full goodbyes of three attempts each.
    Sim.Filter.Sent.clear();
    EXPECT_EQ(Run(UploadPlan), erFailed);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>(4 * 3, 1));
}

// SYSTEM.CFG [Comm] HelloAttempts and HelloTimeout set the hello; the
// message names the attempts made and the rates they were made at.
TEST_F(Exchange, HelloSettingsComeFromTheProgramFolder)
{
    Sim.Line.Faults.Silent = true;
    struct Case {
        const char *cfg;
        int hellos;
        const char *tried;
        int timeoutMs;
    };
    const QList<Case> cases = {
        {"[Comm]\nHelloAttempts=3\nHelloTimeout=200\n", 3, ": 3 attempts at 9600, 19200 bit/s.", 200},
        {"[Comm]\nHelloAttempts=1\n", 1, ": 1 attempt at 9600 bit/s.", 200},  // the time-out kept
        {"[Comm]\nHelloAttempts=-5\nHelloTimeout=5\n", 1, ": 1 attempt at 9600 bit/s.", 10},  // the nearest bounds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cfg);
        Dir.Write("SYSTEM.CFG", c.cfg);
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        EXPECT_EQ(Run(TestPlan), erFailed);
        EXPECT_EQ(Sim.Filter.Hellos().size(), c.hellos);
        EXPECT_EQ(Sim.Link->HelloAttempts(), c.hellos);
        EXPECT_EQ(Sim.Link->HelloTimeout(), c.timeoutMs);
        EXPECT_EQ(Sink.Errors().value(0).split('\n').value(1),
                  ExplanationIndent + "No answer from the register on " + Port + QLatin1String(c.tried));
    }
}

TEST_F(Exchange, FailedStatusReadSendsFourGoodbyes)
{
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 0; };
    int runs = 0;
    for (const TExchangePlan &plan : {UploadPlan, ReportPlan, DownloadPlan}) {
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        EXPECT_EQ(Run(plan, {Step("Upload PLU", true, &runs)}), erFailed);
        EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...",
                                           "error:Check ecr status...Error!"}));
        EXPECT_EQ(Failure, QStringLiteral("Check ecr status...Error!"));
        EXPECT_EQ(Sim.Filter.Frames(0, 0).size(), 7);  // first attempt and six retries
        EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
        EXPECT_TRUE(StatusBlock.isEmpty());
        ExpectPortClosedAndLogWritten();
    }
    EXPECT_EQ(runs, 0);
}

// A status block with more price decimals than a register keeps (10^19
// overflows the price scale): refused after the status check, no step runs.
TEST_F(Exchange, StatusWithImpossibleDecimalsIsRefused)
{
    for (const int decimals : {10, 19, 64, 255}) {
        SCOPED_TRACE(decimals);
        Sim.Reg.Status.Decimals = decimals;
        Sim.Filter.Sent.clear();
        int runs = 0;
        EXPECT_EQ(Run(UploadPlan, {Step("Upload PLU", true, &runs)}), erFailed);
        EXPECT_EQ(Failure, QStringLiteral("Check ecr status...Error!\n  The register's status block gives %1 price "
                                          "decimals, where a register has 0 to 9.")
                               .arg(decimals));
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
        ExpectPortClosedAndLogWritten();
    }
    Sim.Reg.Status.Decimals = 9;
    EXPECT_EQ(Run(UploadPlan), erDone);
}

TEST_F(Exchange, FailedStepShowsItsTextAndSendsThePlansGoodbyes)
{
    struct Case {
        const char *name;
        TExchangePlan plan;
        QList<int> goodbyes;
    };
    const Case cases[] = {
        {"upload", UploadPlan, {1, 1, 1, 1}},
        {"report", ReportPlan, {}},
        {"memory range", MemoryRangePlan, {1}},
    };
    for (const Case &c : cases) {
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        int after = 0;
        EXPECT_EQ(Run(c.plan, {Step("Upload department", true), Step("Upload PLU", false),
                               Step("Upload recycling", true, &after)}),
                  erFailed)
            << c.name;
        EXPECT_EQ(Sink.Errors(), QStringList({"Upload PLU...Error!"})) << c.name;
        EXPECT_EQ(Sim.Filter.GoodbyeCodes(), c.goodbyes) << c.name;
        EXPECT_EQ(after, 0) << c.name;
        ExpectPortClosedAndLogWritten();
    }
}

TEST_F(Exchange, SubStepAndRefusalTexts)
{
    // A failure after ShowStep names the sub-step.
    EXPECT_EQ(Run(UploadPlan, {{"Upload ", [](TExchange &e) {
                                    e.ShowStep(QStringLiteral("Upload PLU 8-14"));
                                    return false;
                                }}}),
              erFailed);
    EXPECT_EQ(Sink.Errors(), QStringList({"Upload PLU 8-14...Error!"}));

    // A refusal is shown alone, and takes the failure path.
    Sim.Filter.Sent.clear();
    Sink.Lines.clear();
    EXPECT_EQ(Run(DownloadPlan, {{QString(), [](TExchange &e) {
                                      return e.Refuse(StepTexts.ReportNotClear);
                                  }}}),
              erFailed);
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...",
                                       "error:ECR report don't clear!"}));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
}

TEST_F(Exchange, FailedGoodbyeShowsDisconnectErrorWithoutFurtherGoodbyes)
{
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && p[1] == 2; };
    for (const TExchangePlan &plan : {TestPlan, UploadPlan}) {
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        EXPECT_EQ(Run(plan), erFailed);
        EXPECT_EQ(Sink.Errors(), QStringList({"Disconnect...Error!"}));
        EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0, 0, 0}));  // one goodbye, three attempts
        ExpectPortClosedAndLogWritten();
    }
}

TEST_F(Exchange, CancelDuringHelloEndsQuietly)
{
    Sim.Line.Faults.Silent = true;
    // Scaled to 80 ms a hello attempt, the 21 attempts would take well over a
    // second; Cancel is pressed 100 ms into the hello.
    Sim.Link->SetTimeScale(0.1);
    Sink.OnStatus = [this](const QString &text) {
        if (text == QLatin1String("Connect..."))
            QTimer::singleShot(100, [this] { Sink.Cancel(); });
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run(UploadPlan), erCancelled);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(Sink.Lines, QStringList({"Connect..."}));  // no message after the cancel
    EXPECT_EQ(Sink.Waits, 0);
    EXPECT_LT(Sim.Filter.Hellos().size(), 21);
    // One goodbye of the failure path still goes out on the line, once: the
    // user wants out now.
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1}));
    ExpectPortClosedAndLogWritten();
}

TEST_F(Exchange, APortThatVanishesEndsTheExchangeAtOnceWithoutGoodbyes)
{
    int reads = 0;
    const TExchangeStep step{QStringLiteral("Upload PLU"), [this, &reads](TExchange &e) {
                                 Sim.Port->Vanish();  // the USB adapter is pulled out
                                 ++reads;
                                 return e.Link().ReadBlock(14, 6).has_value();
                             }};
    EXPECT_EQ(Run(UploadPlan, {step}), erFailed);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Failure, QStringLiteral("Upload PLU...Error!"));
    EXPECT_EQ(Sink.Errors(), QStringList{"Upload PLU...Error!\nThe port COM2 was disconnected."});
    EXPECT_EQ(Sim.Filter.Frames(14, 6).size(), 0);  // nothing is written to a port that is gone
    EXPECT_EQ(Sim.Filter.Goodbyes().size(), 0);
    ExpectPortClosedAndLogWritten();
    EXPECT_THAT(Dir.Read(QStringLiteral("DEBUG.LOG")), ContainsText("the port COM2 was disconnected"));
}

TEST_F(Exchange, AnUnwritableDebugLogIsAWarningAfterTheResult)
{
    TWriteFaultScope full([](TWriteStep step, const QString &path) {
        return step == wsCommit && path.endsWith(QLatin1String("DEBUG.LOG"));
    });
    Sim.Prompter.Shown.clear();
    Sink.OnStatus = [this](const QString &) { EXPECT_TRUE(Sim.Prompter.Shown.isEmpty()); };
    EXPECT_EQ(Run(TestPlan), erDone);
    EXPECT_EQ(Sink.State(), TProgressSink::psClosed);
    ASSERT_EQ(Sim.Prompter.Shown.size(), 1);
    EXPECT_TRUE(Sim.Prompter.Shown[0].startsWith(QStringLiteral("warning:The debug log was not saved. Cannot write file \"%1")
                                                     .arg(QDir::toNativeSeparators(Dir.File(QStringLiteral("DEBUG.LOG"))))))
        << Sim.Prompter.Shown[0].toStdString();
    EXPECT_FALSE(QFile::exists(Dir.File(QStringLiteral("DEBUG.LOG"))));
}

TEST_F(Exchange, StepErrorClosesThePortAndReachesTheCommand)
{
    EXPECT_THROW(Run(UploadPlan, {{"Upload PLU", [](TExchange &) -> bool {
                                       throw EFileError(QStringLiteral("disk full"));
                                   }}}),
                 EFileError);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
    EXPECT_TRUE(Sink.Errors().isEmpty());
    ExpectPortClosedAndLogWritten();
}

TEST_F(Exchange, PortThatDoesNotOpen)
{
    Dir.Context.PortNumber = 0;
    Sim.Port->SetOpenError(QStringLiteral("No such file or directory"));
    QFile::remove(Dir.File(QStringLiteral("DEBUG.LOG")));
    TExchange x(*Sim.Link, Sink, TestPlan);
    EXPECT_EQ(x.Run(), erPortNotOpened);
    EXPECT_EQ(x.PortName(), QStringLiteral("COM0"));
    EXPECT_EQ(x.PortError(), QStringLiteral("No such file or directory"));
    EXPECT_EQ(Sim.Prompter.Shown.size(), 1);
    // the system's own text, then the device and the reason beneath it
    EXPECT_TRUE(Sim.Prompter.Shown.value(0).startsWith(QLatin1String("error:Error opening COM0!\nplease select other ports.\n\n")))
        << Sim.Prompter.Shown.value(0).toStdString();
    EXPECT_THAT(Sim.Prompter.Shown.value(0), ContainsText(QLatin1String("No such file or directory")));
    EXPECT_EQ(Sink.ShowCount, 0);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
}

TEST(PortOpenReason, NamesTheDeviceAndTheUsualCure)
{
    EXPECT_EQ(PortOpenReason("/dev/ttyUSB0", "Resource busy"), "/dev/ttyUSB0: Resource busy.");
#ifdef Q_OS_LINUX
    EXPECT_EQ(PortOpenReason("/dev/ttyUSB0", "Permission denied"),
              "/dev/ttyUSB0: Permission denied. On Linux, add your user to the dialout group.");
    EXPECT_EQ(PortOpenReason("/dev/ttyUSB0", "Permission denied", true),
              "/dev/ttyUSB0: Permission denied.\n\nOn Linux only members of the dialout group may use the serial "
              "ports. Add your user to it with the command\n\n    sudo adduser $USER dialout\n\nthen log out and "
              "log in again.");
    // the command goes with a refusal only
    EXPECT_EQ(PortOpenReason("/dev/ttyUSB0", "Resource busy", true), "/dev/ttyUSB0: Resource busy.");
    EXPECT_TRUE(PortOpenReason("/dev/ttyS3", "No such file or directory").startsWith("/dev/ttyS3: No such file or directory. Check"));
#endif
}

TEST_F(Exchange, LinkSettingsAndGoodbyeCode)
{
    Dir.Context.BaudRateIndex = 3;
    Dir.Context.PortNumber = 4;
    quint8 codeAfter = 0xFF;
    TExchange x(*Sim.Link, Sink, DownloadPlan);
    x.Steps = {{"Download PLU", [](TExchange &e) {
                    e.SetGoodbyeCode(3);
                    return true;
                }}};
    EXPECT_EQ(x.Run(), erDone);
    codeAfter = x.GoodbyeCode();
    EXPECT_EQ(Sim.Link->CommName(), QStringLiteral("COM4"));
    EXPECT_EQ(Sim.Link->BaudRate(), tbr57600);
    ASSERT_EQ(Sim.Filter.Hellos().size(), 1);
    EXPECT_EQ(Sim.Filter.Hellos()[0][3 + 10], 3);  // the rate ordinal travels in the hello
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({3}));
    EXPECT_EQ(codeAfter, 0);  // for the final goodbye only
    // A later failure's goodbyes carry 1 whatever the code set.
    Sim.Filter.Sent.clear();
    x.Steps << TExchangeStep{"Download departments", [](TExchange &) { return false; }};
    EXPECT_EQ(x.Run(), erFailed);
    const QList<int> codes = Sim.Filter.GoodbyeCodes();
    EXPECT_GE(codes.size(), 4);
    EXPECT_EQ(codes, QList<int>(codes.size(), 1));
}
