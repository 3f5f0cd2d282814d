// Two run contexts in one process, each with its own program folder, port,
// code page, decimal separator and simulated register: an exchange in one
// writes only into its own folder, opens only its own port, reads text and
// numbers with its own codec, and neither touches the other's settings nor
// what a third, untouched context holds.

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
// link to it that works in a context of its own; the PLU grid reads names
// and prices with the context's codec. PLU 1's name ends in byte A5, a
// different letter in each code page.
struct TRig {
    TRig(const QString &port, char letter, const QDateTime &now, const TTextCodec &codec, int portNumber)
    {
        Context.PortOverride = port;
        Context.PortNumber = portNumber;
        Context.Codec = codec;
        Context.Clock = [now] { return now; };
        Grid.SetCodec(Context.Codec);
        for (int n = 1; n <= 20; ++n) {
            QByteArray name = QStringLiteral("%1 %2").arg(QLatin1Char(letter)).arg(n).toLatin1();
            if (n == 1)
                name += " \xA5";
            Reg.SetPLU(n, name.leftJustified(12, ' ') + QByteArray(26, '\0'));
        }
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

// What a context holds that an exchange could change.
struct TContextState {
    explicit TContextState(const TRunContext &context)
        : Folder(context.ProgramDir()), Port(context.ExchangePortName()), CodePage(context.Codec.CodePage()),
          Separator(context.Codec.DecimalSeparator()), Number(context.PortNumber), Rate(context.BaudRateIndex)
    {
    }
    QString Folder, Port, CodePage;
    QChar Separator;
    int Number, Rate;
    bool operator==(const TContextState &) const = default;
};

void PrintTo(const TContextState &s, std::ostream *os)
{
    *os << s.Folder.toStdString() << " port " << s.Port.toStdString() << " code page " << s.CodePage.toStdString()
        << " separator '" << QString(s.Separator).toStdString() << "' COM" << s.Number << " rate " << s.Rate;
}

TEST(RunContexts, TwoContextsInOneProcessKeepToTheirOwnFolderAndPort)
{
    // A context as a program builds it, which neither exchange may touch.
    const TRunContext bystander;
    const TContextState before(bystander);
    const std::map<QString, QByteArray> none;
    TRig a(QStringLiteral("REGISTER-A"), 'A', QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)),
           TTextCodec(QStringLiteral("windows-1250"), QLatin1Char('.')), 1);
    TRig b(QStringLiteral("REGISTER-B"), 'B', QDateTime(QDate(2027, 6, 7), QTime(8, 9, 10)),
           TTextCodec(QStringLiteral("windows-1252"), QLatin1Char(',')), 3);
    ASSERT_NE(a.Dir.path(), b.Dir.path());
    const TContextState stateOfA(a.Context), stateOfB(b.Context);
    EXPECT_NE(stateOfA.Folder, stateOfB.Folder);
    EXPECT_NE(stateOfA.CodePage, stateOfB.CodePage);
    EXPECT_NE(stateOfA.Separator, stateOfB.Separator);
    EXPECT_NE(stateOfA.Number, stateOfB.Number);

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
    EXPECT_EQ(TContextState(b.Context), stateOfB);  // A's exchanges left B's context alone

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
    // The same byte and the same zero price read in each context's code
    // page and with its separator.
    EXPECT_EQ(a.Grid.Cell(1, 1), QStringLiteral("A 1 \u0104"));
    EXPECT_EQ(b.Grid.Cell(1, 1), QStringLiteral("B 1 \u00A5"));
    EXPECT_EQ(a.Grid.Cell(3, 1), "0.00");
    EXPECT_EQ(b.Grid.Cell(3, 1), "0,00");
    EXPECT_EQ(TContextState(a.Context), stateOfA);
    EXPECT_EQ(TContextState(b.Context), stateOfB);
    EXPECT_EQ(TContextState(bystander), before);
    EXPECT_NE(bystander.ProgramDir(), a.Context.ProgramDir());
    EXPECT_NE(bystander.ProgramDir(), b.Context.ProgramDir());
}

}  // namespace
