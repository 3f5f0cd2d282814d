// Two run contexts in one process, each with its own program folder, port
// and simulated register: an exchange in one writes only into its own
// folder, opens only its own port, and neither touches what the program's
// own context holds.

#include "base/runcontext.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "exchangesupport.h"
#include "items/itemtables.h"
#include "transfer/exchange.h"
#include "transfer/upload.h"
#include "transfer/uprange.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A register whose PLUs are named after it, on a line of its own, and a
// link to it that works in a context of its own.
struct TRig {
    TRig(const QString &port, char letter, const QDateTime &now)
    {
        Context.PortOverride = port;
        Context.Clock = [now] { return now; };
        for (int n = 1; n <= 20; ++n)
            Reg.SetPLU(n, QStringLiteral("%1 %2").arg(QLatin1Char(letter)).arg(n).toLatin1().leftJustified(12, ' ')
                              + QByteArray(26, '\0'));
        Link.LogEnabled = true;
    }

    // A PLU upload and a memory dump of two pages, each its own exchange.
    void Run()
    {
        TExchange upload(Link, Sink, UploadPlan);
        upload.Steps << TExchangeStep{UploadStepText(ikPLU), [this](TExchange &e) {
                                          return UploadPLU(e, Grid, 1, 20);
                                      }};
        EXPECT_EQ(upload.Run(), erDone) << upload.FailureText().toStdString();
        Ports << upload.PortName();

        TMemoryRangeUpload dump(TMemoryRange{0, 2, maRAM}, Link.Context());
        TExchange memory(Link, Sink, MemoryRangePlan);
        dump.AddSteps(memory);
        EXPECT_EQ(memory.Run(), erDone) << memory.FailureText().toStdString();
        dump.WriteListing();
        Ports << memory.PortName();
    }

    // Every file in the program folder with its bytes.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(Dir.path()).entryList(QDir::Files)) {
            QFile f(Dir.filePath(name));
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
        }
        return files;
    }

    QTemporaryDir Dir;
    TRunContext Context{Dir.path()};
    TSimRegister Reg;
    TSimLine Line{Reg};
    TVornIBusComm Link{new TPipeSerialService(&Line), Context};
    TRecordingSink Sink;
    TItemTableModel Grid{igPLU};
    QStringList Ports;
};

// What the program's own context and the program-wide tables hold.
struct TProgramState {
    QString Folder = ProgramDir();
    QString Port = ExchangePortOverride();
    QChar Separator = DecimalSeparator();
    int Number = PortNumber;
    int Rate = BaudRateIndex;
    bool operator==(const TProgramState &) const = default;
};

void PrintTo(const TProgramState &s, std::ostream *os)
{
    *os << s.Folder.toStdString() << " port " << s.Port.toStdString() << " separator '"
        << QString(s.Separator).toStdString() << "' COM" << s.Number << " rate " << s.Rate;
}

TEST(RunContexts, TwoContextsInOneProcessKeepToTheirOwnFolderAndPort)
{
    const TProgramState before;
    const std::map<QString, QByteArray> none;
    TRig a(QStringLiteral("REGISTER-A"), 'A', QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    TRig b(QStringLiteral("REGISTER-B"), 'B', QDateTime(QDate(2027, 6, 7), QTime(8, 9, 10)));
    ASSERT_NE(a.Dir.path(), b.Dir.path());

    a.Run();
    EXPECT_EQ(a.Ports, QStringList({"REGISTER-A", "REGISTER-A"}));
    const std::map<QString, QByteArray> filesOfA = a.Files();
    EXPECT_EQ(QStringList({"DEBUG.LOG", "TEMP.BIN", "TEMP.LOG"}), [&] {
        QStringList names;
        for (const auto &[name, bytes] : filesOfA)
            names << name;
        return names;
    }());
    EXPECT_EQ(filesOfA.at(QStringLiteral("TEMP.BIN")).size(), 2 * 256);
    EXPECT_EQ(b.Files(), none);

    b.Run();
    EXPECT_EQ(b.Ports, QStringList({"REGISTER-B", "REGISTER-B"}));
    EXPECT_EQ(a.Files(), filesOfA);  // B's exchanges left A's folder alone
    const std::map<QString, QByteArray> filesOfB = b.Files();
    ASSERT_EQ(filesOfB.size(), 3u);
    // Each DEBUG.LOG is its own link's log; the hellos carried each
    // context's own time, so the logs differ.
    EXPECT_EQ(QString::fromLatin1(filesOfB.at(QStringLiteral("DEBUG.LOG"))).remove('\r'), b.Link.Log().join('\n') + '\n');
    EXPECT_NE(filesOfA.at(QStringLiteral("DEBUG.LOG")), filesOfB.at(QStringLiteral("DEBUG.LOG")));

    EXPECT_EQ(a.Grid.Cell(1, 20), "A 20");
    EXPECT_EQ(b.Grid.Cell(1, 20), "B 20");
    EXPECT_EQ(TProgramState(), before);
    EXPECT_NE(ProgramDir(), a.Context.ProgramDir());
    EXPECT_NE(ProgramDir(), b.Context.ProgramDir());
}

}  // namespace
