// View changes between two facades in one process (filled, framed, sent,
// read, queued and handed to the other collaborator): round trips, the
// follower answering each change with one of its own, and streams of
// changes in a row; each beside the same bytes over a bare pair of local
// sockets on the same event loop.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>

#include <ftw.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "facade/LcCfCollaboratorSink.h"
#include "facade/LcCfModuleFacade.h"
#include "frame/LcCfFrame.h"

namespace
{

// A view change is a few hundred bytes of archive.
constexpr std::size_t kViewBytes = 400;

// Runs the event loop until the condition holds. Both ends of every connection live on this
// thread, so their handlers run inside this call. The condition has to be made true by such a
// handler; if it never is, the call does not return.
template <typename Done>
void RunUntil(Done done)
{
    // Sleeps while no event is pending, so waiting does not spin. The condition is tested first,
    // and one that already holds processes no events.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Stands in for the application on either side: it supplies a change of fixed size, counts the
// changes that arrive and, if told to, answers each one.
class EchoSink : public LcCfCollaboratorSink
{
public:
    EchoSink(LcCfModuleFacade *facade, int echo) : m_echo(echo), m_facade(facade), m_view(kViewBytes, 0x3C) {}

    int FillStarterPack(LcUChunkFileBuffer *, int, LcUWideStringBuffer *) override { return 0; }
    int FillChange(LcUChunkFileBuffer *buffer, int kind, void *, int) override
    {
        // Three 32-bit words, 12 bytes, go before the 400 bytes of the view, 412 in all. The bare
        // pair adds the same 12 to its frame, so the two must be changed together.
        std::uint32_t head[3] = {1, std::uint32_t(kind), std::uint32_t(m_view.size())};
        return buffer->Write(reinterpret_cast<const std::uint8_t *>(head), sizeof head) &&
               buffer->Write(m_view.data(), std::uint32_t(m_view.size()));
    }
    void OnHello(LcCfPeer, LcUChunkFileBuffer *) override {}
    void OnGoodbye(LcCfPeer) override {}
    // The count rises before the answer is sent. Only one side may echo: if both did, a single
    // change would bounce between them without end.
    void OnChange(LcCfPeer peer, LcUChunkFileBuffer *) override
    {
        ++m_received;
        if (m_echo)
            m_facade->SendChange(0, peer, nullptr);
    }
    void OnStarterPack(LcCfPeer, LcUChunkFileBuffer *, unsigned) override {}

    // Never reset, so the benchmarks wait for a target relative to the value they find.
    long m_received = 0;
    int m_echo;

private:
    LcCfModuleFacade *m_facade;
    std::vector<std::uint8_t> m_view;
};

struct Conference
{
    // The driver's sink does not echo and the follower's does, which is the set-up the round trip
    // relies on.
    Conference() : m_driverSink(&m_driver, 0), m_followerSink(&m_follower, 1)
    {
        m_driver.SetCollaborator(&m_driverSink);
        m_follower.SetCollaborator(&m_followerSink);
        // The sinks are set before joining, so they are in place for whatever joining brings. If
        // either facade fails, m_ok stays 0 and the benchmarks skip with an error.
        m_ok = m_driver.Join() && m_follower.Join();
        // Joining alone is not enough: a change sent before the two see each other would have no
        // receiver, and the wait for it would hang.
        if (m_ok)
            RunUntil([&] {
                return m_driver.Conference().Peers().size() == 1 &&
                       m_follower.Conference().Peers().size() == 1;
            });
    }
    LcCfModuleFacade m_driver, m_follower;
    EchoSink m_driverSink, m_followerSink;
    int m_ok = 0;
};

// Benchmark functions take no arguments of their own, so main lends them the conference through
// this pointer. It is valid only while main's block runs.
Conference *g_conference = nullptr;

void BM_ConferRoundTrip(benchmark::State &state)
{
    Conference &conference = *g_conference;
    if (!conference.m_ok) {
        state.SkipWithError("the facades could not join");
        return;
    }
    for (auto _ : state) {
        // One change is under way at a time, so the count rises by exactly one per iteration and
        // can be compared for equality.
        long target = conference.m_driverSink.m_received + 1;
        conference.m_driver.SendChange(0, 0, nullptr);
        RunUntil([&] { return conference.m_driverSink.m_received == target; });
    }
}
BENCHMARK(BM_ConferRoundTrip);

// Changes a driver sends in a row before it looks for the followers' answer.
constexpr int kStream = 64;

void BM_ConferChangeStream(benchmark::State &state)
{
    Conference &conference = *g_conference;
    if (!conference.m_ok) {
        state.SkipWithError("the facades could not join");
        return;
    }
    // Without the echo only the one-way trip is measured. It is turned on again after the loop, or
    // a later round trip would wait forever.
    conference.m_followerSink.m_echo = 0;
    for (auto _ : state) {
        long target = conference.m_followerSink.m_received + kStream;
        // The loop itself processes no events between sends. The changes are handed over in a
        // burst and the event loop is run afterwards.
        for (int i = 0; i < kStream; ++i)
            conference.m_driver.SendChange(0, 0, nullptr);
        RunUntil([&] { return conference.m_followerSink.m_received == target; });
    }
    conference.m_followerSink.m_echo = 1;
    // Counts changes and not bursts: 10 iterations report 640 items.
    state.SetItemsProcessed(state.iterations() * kStream);
}
BENCHMARK(BM_ConferChangeStream);

// The same frame's bytes, echoed by the other end of a bare local socket.
struct BarePair
{
    // The handlers below capture this object's address, so it has to stay where it was built.
    BarePair(const std::string &path)
    {
        m_frame.assign(LcCfFrame::kHeaderSize + 12 + kViewBytes, 0x3C);
        m_ok = m_server.listen(QString::fromStdString(path));
        if (!m_ok)
            return;
        m_client.connectToServer(QString::fromStdString(path));
        // The second condition ends the wait when the connection was refused. There is then no
        // pending connection, the next call gives null and m_ok becomes false.
        RunUntil([&] {
            return m_server.hasPendingConnections() || m_client.state() != QLocalSocket::ConnectedState;
        });
        // The server owns this socket, so it is not deleted here.
        m_echo = m_server.nextPendingConnection();
        m_ok = m_echo != nullptr;
        if (!m_ok)
            return;
        // A local socket delivers a stream of bytes, not frames. A read of one and a half frames
        // answers one and leaves half a frame in m_pending for the next read to complete.
        QObject::connect(m_echo, &QLocalSocket::readyRead, [this] {
            QByteArray bytes = m_echo->readAll();
            m_pending += bytes.size();
            m_arrived += bytes.size();
            // Answers each whole frame, as the follower does.
            while (m_echoing && m_pending >= qint64(m_frame.size())) {
                m_pending -= qint64(m_frame.size());
                m_echo->write(reinterpret_cast<const char *>(m_frame.data()), qint64(m_frame.size()));
            }
        });
        QObject::connect(&m_client, &QLocalSocket::readyRead,
                         [this] { m_back += m_client.readAll().size(); });
    }
    QLocalServer m_server;
    QLocalSocket m_client;
    QLocalSocket *m_echo = nullptr;
    std::vector<std::uint8_t> m_frame;
    qint64 m_pending = 0;
    qint64 m_back = 0;
    qint64 m_arrived = 0;
    bool m_echoing = true;
    bool m_ok = false;
};

BarePair *g_pair = nullptr;

void BM_BareLocalSocketRoundTrip(benchmark::State &state)
{
    BarePair &pair = *g_pair;
    if (!pair.m_ok) {
        state.SkipWithError("no bare socket pair");
        return;
    }
    for (auto _ : state) {
        qint64 target = pair.m_back + qint64(pair.m_frame.size());
        pair.m_client.write(reinterpret_cast<const char *>(pair.m_frame.data()), qint64(pair.m_frame.size()));
        // Bytes may come back in several pieces, so the wait is for at least the target, not for
        // an exact step.
        RunUntil([&] { return pair.m_back >= target; });
    }
}
BENCHMARK(BM_BareLocalSocketRoundTrip);

void BM_BareLocalSocketStream(benchmark::State &state)
{
    BarePair &pair = *g_pair;
    if (!pair.m_ok) {
        state.SkipWithError("no bare socket pair");
        return;
    }
    pair.m_echoing = false;
    for (auto _ : state) {
        // The stream measures arrival at the far end, hence m_arrived and not m_back, which stands
        // still while the echo is off.
        qint64 target = pair.m_arrived + kStream * qint64(pair.m_frame.size());
        for (int i = 0; i < kStream; ++i)
            pair.m_client.write(reinterpret_cast<const char *>(pair.m_frame.data()),
                                qint64(pair.m_frame.size()));
        RunUntil([&] { return pair.m_arrived >= target; });
    }
    // With the echo off, the unanswered bytes piled up here. Left in place, the next read would
    // answer all those old frames at once and put m_back far ahead of a round trip's target.
    pair.m_pending = 0;
    pair.m_echoing = true;
    state.SetItemsProcessed(state.iterations() * kStream);
}
BENCHMARK(BM_BareLocalSocketStream);

} // namespace

int main(int argc, char **argv)
{
    // Private runtime and settings folders for the run.
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp needs the six X at the end and overwrites them in
    // place, so the string then holds the real folder name.
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zuconfer-bench-XXXXXX";
    if (!mkdtemp(folder.data()))
        return 1;
    // Set before the application and the facades exist, so that what they look up comes from the
    // private folder and a running session is left alone.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    int result;
    {
        // The block makes the sockets go first, then the application, and both before the folder
        // is removed.
        QCoreApplication application(argc, argv);
        auto conference = std::make_unique<Conference>();
        auto pair = std::make_unique<BarePair>(folder + "/bare-pair");
        g_conference = conference.get();
        g_pair = pair.get();
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ns";
        layout.m_time_decimals = 0;
        // Each pair names a facade benchmark and the bare one it is measured against. The names
        // must match the registered functions.
        result = BenchRatioReporter::RunAndPrint(argc, argv,
                                                 {{"BM_ConferRoundTrip", "BM_BareLocalSocketRoundTrip"},
                                                  {"BM_ConferChangeStream", "BM_BareLocalSocketStream"}},
                                                 layout);
    }
    // FTW_DEPTH visits a folder's contents before the folder itself, as remove only takes empty
    // ones. FTW_PHYS keeps the walk from following links out of the folder.
    nftw(
        folder.c_str(),
        [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
    return result;
}
