#pragma once
// Test helpers for register exchanges: the simulated register joined to a
// link component over an in-process line (with a filter that can lose
// chosen frames and records every frame the host sent), a progress sink
// that records what it shows and presses OK when asked to wait, and a
// prompter that records its boxes and answers questions as told.

#include "base/runcontext.h"
#include "base/settings.h"
#include "link/frame.h"
#include "link/pipeserialservice.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "sim/simline.h"
#include "sim/simregister.h"
#include "transfer/progresssink.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

// Sits between the host's line and the simulated register: records each
// frame the host wrote and loses those that Drop picks.
class TFilterPeer : public TLinePeer {
public:
    explicit TFilterPeer(TLinePeer &inner) : FInner(inner)
    {
        FInner.ToHost = [this](const QByteArray &bytes) {
            if (ToHost)
                ToHost(bytes);
        };
    }

    std::function<bool(const TLinkPayload &)> Drop;
    QList<TLinkPayload> Sent;  // every decoded frame the host wrote

    void HostWrote(const QByteArray &bytes, qint32 baudRate) override
    {
        if (bytes.size() >= LinkFrameSize) {
            TLinkFrame frame;
            std::copy_n(reinterpret_cast<const quint8 *>(bytes.constData()), LinkFrameSize, frame.begin());
            TLinkPayload payload{};
            if (DecodeFrame(frame, payload)) {
                Sent.append(payload);
                if (Drop && Drop(payload))
                    return;
            }
        }
        FInner.HostWrote(bytes, baudRate);
    }

    // Frames of command cmd to address addr.
    QList<TLinkPayload> Frames(int cmd, int addr) const
    {
        QList<TLinkPayload> found;
        for (const TLinkPayload &p : Sent)
            if (p[0] == cmd && (p[1] | p[2] << 8) == addr)
                found.append(p);
        return found;
    }
    QList<TLinkPayload> Hellos() const { return Frames(14, 1); }
    QList<TLinkPayload> Goodbyes() const { return Frames(14, 2); }
    // The code bytes of the goodbyes sent (data byte 4).
    QList<int> GoodbyeCodes() const
    {
        QList<int> codes;
        for (const TLinkPayload &p : Goodbyes())
            codes.append(p[3 + 4]);
        return codes;
    }

private:
    TLinePeer &FInner;
};

// Records the sink's texts; "error:" marks a failure text. WaitUntilClosed
// stands for the user pressing OK at once.
class TRecordingSink : public TProgressSink {
public:
    QStringList Lines;
    int Waits = 0;        // WaitUntilClosed calls that found the sink open
    int ShowCount = 0;
    // Called with each text as it is shown (a test may press Cancel here).
    std::function<void(const QString &)> OnStatus;
    // Called with the package counts as they change.
    std::function<void(int current, int total)> OnCounts;

    void WaitUntilClosed() override
    {
        if (State() == psClosed)
            return;
        ++Waits;
        Close();
    }
    QStringList Errors() const
    {
        QStringList errors;
        for (const QString &line : Lines)
            if (line.startsWith(QLatin1String("error:")))
                errors.append(line.mid(6));
        return errors;
    }
    // The errors' first lines: the failed steps without what explains them.
    QStringList FailedSteps() const
    {
        QStringList steps;
        for (const QString &error : Errors())
            steps.append(error.section(QLatin1Char('\n'), 0, 0));
        return steps;
    }

protected:
    void Shown() override { ++ShowCount; }
    void CountsChanged(int current, int total) override
    {
        if (OnCounts)
            OnCounts(current, total);
    }
    void StatusShown(const QString &text, bool isError) override
    {
        Lines.append(isError ? QStringLiteral("error:") + text : text);
        if (OnStatus)
            OnStatus(text);
    }
};

class TRecordingPrompter : public TPrompter {
public:
    QStringList Shown;
    bool Answer = false;
    void Information(const QString &text) override { Shown << QStringLiteral("info:") + text; }
    void Error(const QString &text) override { Shown << QStringLiteral("error:") + text; }
    void Warning(const QString &text) override { Shown << QStringLiteral("warning:") + text; }
    bool Question(const QString &text) override
    {
        Shown << QStringLiteral("question:") + text;
        return Answer;
    }
};

// The simulated register on an in-process line to a link component whose
// waits are scaled down a hundredfold.
struct TSimLink {
    TSimRegister Reg;
    TSimLine Line{Reg};
    TFilterPeer Filter{Line};
    TPipeSerialService *Port = new TPipeSerialService(&Filter);  // owned by Link
    TRecordingPrompter Prompter;
    // The link's context: the test's own (its program folder, port and
    // codec), which the test may change before an exchange.
    TRunContext &Context;
    std::unique_ptr<TVornIBusComm> Link = std::make_unique<TVornIBusComm>(Port, Context);

    explicit TSimLink(TRunContext &context, double timeScale = 0.01) : Context(context)
    {
        Link->SetTimeScale(timeScale);
        Link->SetPrompter(&Prompter);
        Link->LogEnabled = true;
    }
};
