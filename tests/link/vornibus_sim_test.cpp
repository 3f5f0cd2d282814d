// The link component against the simulated register on an in-process line:
// whole sessions, the register's own rate handling, and its faults.

#include "common/testsupport.h"
#include "link/pipeserialservice.h"
#include "link/vornibus.h"
#include "sim/simline.h"

#include <gtest/gtest.h>

namespace {

class LinkSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        Line = std::make_unique<TSimLine>(Reg);
        Link = std::make_unique<TVornIBusComm>(new TPipeSerialService(Line.get()), Dir.Context);
        Link->SetTimeScale(0.02);
        Link->SetCommName("COM2");
    }
    static QByteArray Bytes(const std::optional<TLinkBlock> &block)
    {
        return block ? QByteArray(reinterpret_cast<const char *>(block->data()), LinkDataSize) : QByteArray();
    }

    TTempProgramDir Dir;
    TSimRegister Reg;
    std::unique_ptr<TSimLine> Line;
    std::unique_ptr<TVornIBusComm> Link;
};

}  // namespace

TEST_F(LinkSim, WholeSessionAtTheChosenRate)
{
    QByteArray daily(256, 0);
    for (int i = 0; i < 256; ++i)
        daily[i] = char(i * 7);
    Reg.SetDaily(daily);
    Link->SetBaudRate(tbr57600);
    Link->LogEnabled = true;
    Link->OpenPort();

    ASSERT_TRUE(Link->Connect(1234));
    EXPECT_TRUE(Reg.Connected());
    EXPECT_EQ(Reg.ListenRate(), 57600);

    EXPECT_EQ(HexBytes(Bytes(Link->ReadBlock(0, 0))), HexBytes(Reg.StatusBlock()));

    TLinkBlock request{};
    request[0] = 25;
    request[2] = 0x10;
    EXPECT_EQ(HexBytes(Bytes(Link->ReadBlock(14, 16, request))), HexBytes(daily));

    ASSERT_TRUE(Link->Disconnect(1234, 0));
    EXPECT_FALSE(Reg.Connected());
    EXPECT_EQ(Reg.LastGoodbyeCode, 0);
    Link->ClosePort();

    // Hello, identification read, two reads, goodbye: each sent and answered once.
    const QString log = QString::fromLatin1(Dir.Read("DEBUG.LOG"));
    EXPECT_EQ(log.count(">>>>>>Send data<<<<<<<<"), 5);
    EXPECT_EQ(log.count(">>>>>>Receive data<<<<<<<<"), 5);
    EXPECT_THAT(log, Not(ContainsText("Retry:")));
}

TEST_F(LinkSim, RegisterListeningAt19200IsFoundByTheRateSearch)
{
    Reg.HomeRate = 19200;
    Link->SetBaudRate(tbr9600);
    Link->LogEnabled = true;
    Link->OpenPort();
    ASSERT_TRUE(Link->Connect(1234));
    // Hellos at 9600 and 9600 go unheard; the third, at 19200, is taken.
    EXPECT_EQ(Link->Log().count("Retry:1"), 1);
    EXPECT_EQ(Link->Log().count("Retry:2"), 1);
    EXPECT_THAT(Link->Log(), Not(ContainsText("Retry:3")));
    EXPECT_EQ(Reg.ListenRate(), 9600);
    EXPECT_TRUE(Link->Disconnect(1234, 0));
}

TEST_F(LinkSim, FaultsAreRetriedThrough)
{
    Line->Faults.RefuseHellos = 2;
    Line->Faults.BadChecksums = 1;
    Line->Faults.WrongHeaders = 1;
    Line->Faults.NoiseBytes = 5;
    Line->Faults.RefuseWrites = 3;
    Link->OpenPort();
    // Two refused hellos at 9600, four unheard at the other rates, the next
    // 9600 one taken; the identification read's first answer has both the
    // wrong address and a bad checksum, the second is good.
    ASSERT_TRUE(Link->Connect(1234));
    EXPECT_EQ(Line->Frames(), 3 + 2);
    TLinkBlock request{};
    request[0] = 1;
    ASSERT_TRUE(Link->ReadBlock(14, 16, request));
    EXPECT_EQ(Line->Frames(), 5 + 1);

    EXPECT_TRUE(Link->WriteBlock(1, 0, {}));  // refused three times, then taken
    EXPECT_EQ(Line->Frames(), 6 + 4);
    EXPECT_EQ(Reg.Parameters, QByteArray(256, 0));
    EXPECT_TRUE(Link->Disconnect(1234, 1));
    EXPECT_EQ(Reg.LastGoodbyeCode, 1);
}

TEST_F(LinkSim, SilentRegisterFailsConnectAfter21Hellos)
{
    Line->Faults.Silent = true;
    Link->OpenPort();
    Link->LogEnabled = true;
    EXPECT_FALSE(Link->Connect(1234));
    EXPECT_EQ(Link->Log().count(">>>>>>Send data<<<<<<<<"), 21);
    EXPECT_EQ(Link->Log().last(), "");
    EXPECT_THAT(Link->Log(), ContainsText("Retry:20"));
    // The register hears the five hellos sent at 9600.
    EXPECT_EQ(Line->Frames(), 5);
    EXPECT_FALSE(Link->Disconnect(1234, 1));
    EXPECT_EQ(Link->Log().count(">>>>>>Send data<<<<<<<<"), 24);
}
