#pragma once
// LcOleMoveServer: how a move-drop into another process reaches back to
// its source. Each process listens on a local socket named after its
// process id and serial in $XDG_RUNTIME_DIR/tarnwick (a folder of ours,
// 0700, never a link); the process that took a moved entity sends the
// entity's key, and the source destroys that entity, once. Peers must be
// the same user; a frame is fixed-size, and a key this process never gave
// out, or of an entity already gone, is refused.
#include <QObject>

#include <cstdint>
#include <string>

class QLocalServer;

class LcOleMoveServer : public QObject
{
public:
    static LcOleMoveServer &Instance();

    // Starts listening (once); false when the folder or socket cannot be
    // made safely.
    bool Start();
    void Stop();
    // Stops the server of this process when one was ever made.
    static void StopIfMade();
    bool IsListening() const;

    // The folder (empty without a runtime folder) and the socket path of a
    // process.
    static std::string Folder();
    static std::string SocketPath(int pid, uint64_t serial);

    // Sends the key of a moved entity to its source process; false when
    // the source cannot be reached or does not confirm.
    static bool SendCompletion(int pid, uint64_t serial, uint32_t key);

    // Destroys the entity of a key given out by this process: 1 when it
    // was destroyed now, 0 for an unknown or spent key.
    static int Complete(uint32_t key);

    // How many frames were refused (another user, a bad frame, a bad key).
    int Refused() const { return m_refused; }

private:
    LcOleMoveServer() = default;
    void Accept();

    QLocalServer *m_server = nullptr;
    int m_refused = 0;
};
