// The hello and the goodbye as the facade puts them on the wire, read by a
// reader that shares no code with the module: Python's struct takes the
// frames a listening socket of the test received apart (magic, type,
// length, payload), and the hello's payload as its first 32-bit value, the
// archive write version, then the user name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ConferTestSupport.h"
#include "TkTestRunProgram.h"
#include "facade/LcCfCollaboratorSink.h"
#include "facade/LcCfModuleFacade.h"
#include "folder/LcCfFolder.h"
#include "frame/LcCfFrame.h"

namespace
{

const char *const kReader = R"PY(
import struct, sys

data = open(sys.argv[1], 'rb').read()
frames, at = [], 0
try:
    while at < len(data):
        magic, kind, length = struct.unpack_from('<III', data, at)
        assert magic == 0x46434B54, 'magic %08x at %d' % (magic, at)
        at += 12
        assert at + length <= len(data), 'frame of %d bytes past the end' % length
        frames.append((kind, data[at:at + length]))
        at += length
    kinds = [kind for kind, _ in frames]
    assert kinds == [1, 2, 3], 'frames %s' % kinds
    (version,) = struct.unpack_from('<i', frames[1][1], 0)
    print('hello version=%d user=%s' % (version, frames[1][1][4:].decode('utf-8')))
    assert frames[2][1] == b'', 'goodbye of %d bytes' % len(frames[2][1])
    print('goodbye')
except (AssertionError, struct.error) as failure:
    print('fail: %s' % failure)
    sys.exit(1)
)PY";

// A collaborator that fills nothing: the hello and the goodbye need none.
struct NoSink : LcCfCollaboratorSink
{
    int FillStarterPack(LcUChunkFileBuffer *, int, LcUWideStringBuffer *) override { return 0; }
    int FillChange(LcUChunkFileBuffer *, int, void *, int) override { return 0; }
    void OnHello(LcCfPeer, LcUChunkFileBuffer *) override {}
    void OnGoodbye(LcCfPeer) override {}
    void OnChange(LcCfPeer, LcUChunkFileBuffer *) override {}
    void OnStarterPack(LcCfPeer, LcUChunkFileBuffer *, unsigned) override {}
};

TEST(ConferBytes, PythonReadsTheHelloAndTheGoodbyeByTheLayout)
{
    ConferScratch scratch;
    ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.Path().c_str());
    std::string folder;
    ASSERT_EQ(LcCfFolder::Open(scratch.Path(), LcCfModuleFacade::kDefaultConference, &folder),
              LcCfFolder::eOk);
    // The test listens in the folder as a participant already there; the
    // facade connects to it when it joins.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder + "/p0-test").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    NoSink sink;
    LcCfModuleFacade facade;
    facade.SetCollaborator(&sink);
    ASSERT_EQ(facade.Join(), 1);
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ASSERT_GE(peer, 0);
    facade.SendHello(0);
    ASSERT_EQ(facade.SendGoodbye(), 1);
    // What arrives until the goodbye's header, the last of the three
    // frames, is in (an empty goodbye is a bare header).
    std::vector<std::uint8_t> got;
    const std::uint8_t goodbye[8] = {0x54, 0x4B, 0x43, 0x46, LcCfFrame::eGoodbye, 0, 0, 0};
    auto hasGoodbye = [&] {
        std::uint8_t piece[4096];
        ssize_t n;
        while ((n = read(peer, piece, sizeof piece)) > 0)
            got.insert(got.end(), piece, piece + n);
        return got.size() >= 12 && std::memcmp(got.data() + got.size() - 12, goodbye, 8) == 0;
    };
    ConferRunUntil([&] {
        ConferRunPending();
        return hasGoodbye();
    });
    close(peer);
    close(listener);

    const std::string script = scratch / "read_frames.py", bytes = scratch / "frames.bin";
    std::ofstream(script) << kReader;
    std::ofstream(bytes, std::ios::binary)
        .write(reinterpret_cast<const char *>(got.data()), std::streamsize(got.size()));
    std::string out;
    ASSERT_EQ(TkTestRunProgram({"python3", script, bytes}, &out), 0) << out;
    struct passwd entry, *found = nullptr;
    char buffer[4096];
    ASSERT_EQ(getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(out, "hello version=72 user=" + std::string(found->pw_name) + "\ngoodbye\n");
}

} // namespace
