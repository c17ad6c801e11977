// The local socket through which moves into other processes complete.
#include "OLE/LcOleMoveServer.h"

#include "OLE/LcOleEntityKeys.h"
#include "lisesman.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A frame: the magic word and the key, little-endian.
constexpr uint32_t kMagic = 0x564D4B54; // "TKMV"
constexpr int kFrameBytes = 8;
// The answer: one byte, 1 destroyed, 0 refused.
constexpr int kWaitMs = 2000;

// The uid comes from the kernel's record of the connection, not from anything the peer sends. A
// failed query or an answer of another size counts as a different user.
bool SameUser(qintptr fd)
{
    struct ucred cred = {};
    socklen_t length = sizeof cred;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

// Makes the folder if needed; it must be a real folder of ours, 0700.
bool PrivateFolder(const std::string &path)
{
    // An existing folder is fine, as the processes of one user share it; the checks below then
    // decide whether it can be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st = {};
    // lstat does not follow links, so a link to a folder fails S_ISDIR here.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // The match is exact: a folder of mode 0750 is turned down, not corrected.
    return (st.st_mode & 0777) == 0700;
}

uint32_t ReadU32(const char *b)
{
    // Each byte goes through unsigned char first, as a signed char of 0x80 or more would extend
    // its sign into the higher bytes. The bytes 54 4B 4D 56 give 0x564D4B54, the magic word.
    return static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24);
}
} // namespace

namespace
{
LcOleMoveServer *g_moveServer = nullptr;
} // namespace

LcOleMoveServer &LcOleMoveServer::Instance()
{
    if (!g_moveServer)
        g_moveServer = new LcOleMoveServer;
    return *g_moveServer;
}

void LcOleMoveServer::StopIfMade()
{
    if (g_moveServer)
        g_moveServer->Stop();
}

std::string LcOleMoveServer::Folder()
{
    // Only the session's runtime folder: without one there is no private
    // place, and moves into other processes then copy.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty or relative value is treated like an unset one.
    return runtime && *runtime == '/' ? std::string(runtime) + "/tarnwick" : std::string();
}

std::string LcOleMoveServer::SocketPath(int pid, uint64_t serial)
{
    const std::string folder = Folder();
    if (folder.empty())
        return {};
    char name[64];
    // Listener and sender both build the name here, so they must agree on pid and serial. Pid 42
    // with serial 0x1F gives "/fw-42-000000000000001f".
    std::snprintf(name, sizeof name, "/fw-%d-%016" PRIx64, pid, serial);
    return folder + name;
}

bool LcOleMoveServer::Start()
{
    // Repeated calls end here, which lets every copy call Start without checking first.
    if (m_server && m_server->isListening())
        return true;
    const std::string folder = Folder();
    if (folder.empty() || !PrivateFolder(folder))
        return false;
    const std::string path =
        SocketPath(LcOleEntityKeys::ProcessId(), LcOleEntityKeys::Instance().ProcessSerial());
    // A socket file left behind under this name would make listen fail.
    QLocalServer::removeServer(QString::fromStdString(path));
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] { Accept(); });
    if (!m_server->listen(QString::fromStdString(path))) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void LcOleMoveServer::Stop()
{
    if (m_server)
        m_server->close();
    delete m_server;
    // Back to null, so that IsListening answers false and a later Start builds a new server.
    m_server = nullptr;
}

bool LcOleMoveServer::IsListening() const
{
    return m_server && m_server->isListening();
}

void LcOleMoveServer::Accept()
{
    // One signal can stand for several waiting connections, so the queue is drained until it gives
    // null.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!SameUser(socket->socketDescriptor())) {
            ++m_refused;
            // Dropped without an answer byte, which the sender takes as not confirmed.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // A frame may arrive in pieces. Fewer than 8 bytes stay in the socket's buffer, and
            // the next readyRead looks again.
            if (socket->bytesAvailable() < kFrameBytes)
                return;
            const QByteArray frame = socket->read(kFrameBytes);
            char answer = 0;
            // With a wrong magic word the key is not looked up and the answer stays 0.
            if (ReadU32(frame.constData()) == kMagic)
                answer = static_cast<char>(Complete(ReadU32(frame.constData() + 4)));
            if (!answer)
                ++m_refused;
            socket->write(&answer, 1);
            socket->flush();
            // Closes only after pending bytes are written, so the answer still goes out; the
            // disconnected signal then deletes the socket.
            socket->disconnectFromServer();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

int LcOleMoveServer::Complete(uint32_t key)
{
    _LtEntity *entity = LcOleEntityKeys::Instance().Find(key);
    if (!entity)
        return 0;
    // The key is given up while the entity still exists, since the pointer is of no use after the
    // destroy. This holds even if the destroy then fails, which bit 2 of its status reports as 0.
    LcOleEntityKeys::Instance().Forget(entity);
    return (LiEntityDestroy(entity) & 2) == 0 ? 1 : 0;
}

bool LcOleMoveServer::SendCompletion(int pid, uint64_t serial, uint32_t key)
{
    // This process: no socket needed.
    if (LcOleEntityKeys::Instance().IsThisProcess(pid, serial))
        return Complete(key) == 1;
    const std::string path = SocketPath(pid, serial);
    if (path.empty())
        return false;
    struct stat st = {};
    // The path itself must be a socket of this user; a link to one fails S_ISSOCK.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    // The caller blocks here: connecting, writing and waiting for the answer may each take up to
    // 2000 ms.
    if (!socket.waitForConnected(kWaitMs))
        return false;
    char frame[kFrameBytes];
    for (int i = 0; i < 4; ++i) {
        // Low byte first, to match ReadU32: key 0x01020304 leaves as 04 03 02 01.
        frame[i] = static_cast<char>((kMagic >> (8 * i)) & 0xFF);
        frame[4 + i] = static_cast<char>((key >> (8 * i)) & 0xFF);
    }
    socket.write(frame, kFrameBytes);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kWaitMs))
            return false;
    char answer = 0;
    // True means the source confirmed the destroy. False leaves it open, as the source may have
    // acted and answered after the wait ran out.
    return socket.read(&answer, 1) == 1 && answer == 1;
}
