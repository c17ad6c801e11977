// The move-completion socket: the private folder, a frame that destroys
// its entity once, and frames with a bad magic or an unknown key refused.
#include "FwTestSupport.h"

#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleMoveServer.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Sends one frame to this process's own server and runs the event loop
// until the answer byte comes; -1 when none came.
int Exchange(const QByteArray &frame)
{
    QLocalSocket socket;
    // The address uses this process's own id and serial, so the test is client and server at once.
    // That is why the loops below pump the event loop instead of simply blocking.
    socket.connectToServer(QString::fromStdString(LcOleMoveServer::SocketPath(
        LcOleEntityKeys::ProcessId(), LcOleEntityKeys::Instance().ProcessSerial())));
    // The wait is bounded by rounds, each handling events for at most 10 ms, so a server that
    // never accepts ends in -1 and not in a hang.
    for (int i = 0; i < 1000 && socket.state() != QLocalSocket::ConnectedState; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (socket.state() != QLocalSocket::ConnectedState)
        return -1;
    socket.write(frame);
    socket.flush();
    for (int i = 0; i < 1000 && socket.bytesAvailable() < 1; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        socket.waitForReadyRead(0);
    }
    char answer = 0;
    // A refusal is answered with a 0 byte, so a missing answer needs a value of its own, -1.
    return socket.read(&answer, 1) == 1 ? answer : -1;
}

QByteArray Frame(uint32_t magic, uint32_t key)
{
    // A frame is eight bytes, the magic first and the key after it, both with the lowest byte
    // first whatever the machine's byte order: key 0x7FFFFFF0 goes out as F0 FF FF 7F.
    QByteArray out(8, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((magic >> (8 * i)) & 0xFF);
        out[4 + i] = static_cast<char>((key >> (8 * i)) & 0xFF);
    }
    return out;
}

class LcOleMoveServerTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        m_runtime = std::filesystem::temp_directory_path() / ("fw-move-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_runtime);
        // The mode is set explicitly because create_directories applies the umask.
        chmod(m_runtime.c_str(), 0700);
        const char *old = std::getenv("XDG_RUNTIME_DIR");
        // The value is copied before setenv below, which may invalidate the pointer getenv
        // returned.
        m_old = old ? old : "";
        // Tells an unset variable from an empty one, since m_old is empty in both cases and
        // TearDown must unset only the former.
        m_hadOld = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    void TearDown() override
    {
        // The server is one shared instance, so it is stopped here, while its folder still exists,
        // and does not stay running into the next test.
        LcOleMoveServer::Instance().Stop();
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_runtime);
        FwTest::TearDown();
    }
    std::filesystem::path m_runtime;
    std::string m_old;
    bool m_hadOld = false;
};
} // namespace

TEST_F(LcOleMoveServerTest, AFrameDestroysItsEntityOnceAndBadFramesAreRefused)
{
    ASSERT_TRUE(LcOleMoveServer::Instance().Start());
    struct stat st = {};
    // lstat does not follow links, so the mode checked belongs to the entry itself.
    ASSERT_EQ(lstat((m_runtime / "tarnwick").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    _LtEntity *moved = LiEntityCreateDirectory("moved", nullptr);
    const uint32_t key = LcOleEntityKeys::Instance().KeyOf(moved);
    // The server instance outlives a single test, so refusals are compared as a difference and not
    // as an absolute count.
    const int refusedBefore = LcOleMoveServer::Instance().Refused();
    EXPECT_EQ(Exchange(Frame(0x564D4B54, key)), 1);
    EXPECT_FALSE(LcOleEntityKeys::IsLive(moved));
    // The same key again, an unknown key, a bad magic.
    EXPECT_EQ(Exchange(Frame(0x564D4B54, key)), 0);
    EXPECT_EQ(Exchange(Frame(0x564D4B54, 0x7FFFFFF0u)), 0);
    _LtEntity *kept = LiEntityCreateDirectory("kept", nullptr);
    // The key belongs to a live entity, so the magic alone can be the reason for the refusal, and
    // the entity must survive it.
    EXPECT_EQ(Exchange(Frame(0x11111111, LcOleEntityKeys::Instance().KeyOf(kept))), 0);
    EXPECT_TRUE(LcOleEntityKeys::IsLive(kept));
    // The repeated key, the unknown key and the bad magic make three; the accepted frame adds
    // nothing.
    EXPECT_EQ(LcOleMoveServer::Instance().Refused() - refusedBefore, 3);
    LiEntityDestroy(kept);
}

TEST_F(LcOleMoveServerTest, AFolderThatIsNotOursPrivatelyIsRefused)
{
    const std::filesystem::path folder = m_runtime / "tarnwick";
    std::filesystem::create_directories(folder);
    // Group and others can read this folder, which is enough for Start to refuse it.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(LcOleMoveServer::Instance().Start());
    // Frees the name for the link below. This call removes a folder only when it is empty.
    std::filesystem::remove(folder);
    const std::filesystem::path elsewhere = m_runtime / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    chmod(elsewhere.c_str(), 0700);
    // The link's target is a 0700 folder, so a check that followed the link would accept it. Start
    // must judge the link itself.
    std::filesystem::create_directory_symlink(elsewhere, folder);
    EXPECT_FALSE(LcOleMoveServer::Instance().Start());
    // A completion for a process without a server is not sent.
    EXPECT_FALSE(LcOleMoveServer::SendCompletion(LcOleEntityKeys::ProcessId() ^ 0x40000000, 1, 0x10000));
}

TEST_F(LcOleMoveServerTest, AnotherUsersServerIsNotTold)
{
    ASSERT_TRUE(LcOleMoveServer::Instance().Start());
    // Flipping one bit gives an id that differs from this process's own, so the listener below
    // does not collide with the server just started.
    const int pid = LcOleEntityKeys::ProcessId() ^ 0x40000000;
    const std::string path = LcOleMoveServer::SocketPath(pid, 7);
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(QString::fromStdString(path)));
    // Giving a file to another user needs privileges, so without them the test stops here. From
    // now on the socket exists and listens, and only its owner is different.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(LcOleMoveServer::SendCompletion(pid, 7, 0x10000));
    EXPECT_FALSE(listener.hasPendingConnections());
}
