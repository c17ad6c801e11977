// Damaged change and pack messages from a peer of this user that is not one
// of ours: socat connects to a follower's socket in the conference folder
// and sends well-formed frames of the conferencing module (its
// introduction, a starter pack that makes it the driver, then the damaged
// message), so the bytes reach the collaborator's readers as any peer's
// would. Each is refused with its exact reason, nothing else changes, and
// the follower goes on to apply a sound change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CollabTestSupport.h"
#include "ScopedEnv.h"
#include "TestQtApplication.h"
#include "TkTestRunProgram.h"
#include "app/LcOmMessageBox.h"
#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "library/LcUSysDynamicLib.h"
#include "standard/LcOpCurrentViewElement.h"
#include "stream/LcUStreamBuffer.h"
#include "viewer/ViewerTestSupport.h"
#include "views/LcOpAnonView.h"

extern char **environ;

using namespace collabtest;

namespace
{

using ByteVector = std::vector<std::uint8_t>;

// The conferencing module's frame: magic "TKCF", type, length, payload.
enum : std::uint32_t
{
    kIntroduction = 1,
    kChange = 4,
    kStarterPack = 5
};
ByteVector Frame(std::uint32_t type, const ByteVector &payload)
{
    return Bytes().I32(0x46434B54u).I32(type).I32(std::uint32_t(payload.size())).Raw(payload).v;
}

ByteVector Introduction(const std::string &socket)
{
    Bytes b;
    b.I32(72);
    b.v.push_back(std::uint8_t(socket.size()));
    b.v.push_back(0);
    b.v.insert(b.v.end(), socket.begin(), socket.end());
    const std::string user = "mallory";
    b.v.insert(b.v.end(), user.begin(), user.end());
    return Frame(kIntroduction, b.v);
}

// An uncompressed archive block of M, S and the bytes, M as given.
ByteVector ImageBlock(std::int32_t m, std::uint32_t s, const ByteVector &image)
{
    LcUStreamBuffer bytes;
    {
        LcOaArchive archive(&bytes);
        archive.SetAscii(0);
        archive.SetDebug(0);
        archive.SetCompressed(0);
        archive.SetWriteVersion(72);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        archive.WriteInt32(m);
        archive.WriteNat32(s);
        archive.WriteNat8Array(image.data(), long(image.size()));
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    return ByteVector(bytes.GetAlignedBuffer(), bytes.GetAlignedBuffer() + bytes.GetAlignedSize());
}

// The follower, counting the goodbyes the module hands it: a peer's end
// reaches it as a goodbye after everything that peer sent.
class CountingCollaborator : public OpenCollaborator
{
public:
    using OpenCollaborator::OpenCollaborator;
    void OnGoodbye(LcCfPeer peer) override
    {
        ++m_goodbyes;
        OpenCollaborator::OnGoodbye(peer);
    }
    void OnChange(LcCfPeer peer, LcUChunkFileBuffer *buffer) override
    {
        ++m_messages;
        OpenCollaborator::OnChange(peer, buffer);
    }
    void OnStarterPack(LcCfPeer peer, LcUChunkFileBuffer *buffer, unsigned size) override
    {
        ++m_messages;
        OpenCollaborator::OnStarterPack(peer, buffer, size);
    }
    int m_goodbyes = 0;
    int m_messages = 0;
};

class CollabFromSocat : public viewertest::ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        ASSERT_FALSE(m_folder.Path().empty());
        m_runtime = m_folder.Path() + "/runtime";
        std::filesystem::create_directories(m_runtime);
        std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
        m_env = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", m_runtime.c_str());
        m_plant = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(m_plant, 2000), "");
        LcOmMessageBox::SetScript([](const QString &, unsigned style) {
            return (style & LcUError::eMB_BUTTONMASK) == LcUError::eMB_YESNO ? int(LcUError::eID_YES)
                                                                             : int(LcUError::eID_OK);
        });
        // The module's one facade, as the collaboration bar's collaborator
        // reaches it.
        LcUWideStringBuffer name;
        name.SetFromUTF8String(LcOmCollaborator::kModuleName);
        LcUSysDynamicLibHandle module = LcUSysDynamicLib::OpenW(name.GetString());
        ASSERT_NE(module, nullptr);
        auto entry =
            reinterpret_cast<LcCfGetFacadeFunction>(LcUSysDynamicLib::FindFunction(module, "GetFacade"));
        ASSERT_NE(entry, nullptr);
        m_facade = entry();
        ASSERT_NE(m_facade, nullptr);

        // The sound pack and change, as a driver over the plant writes them.
        m_driver_kernel = std::make_unique<LcOmWin32KernelEx>();
        const std::u16string wide(m_plant.begin(), m_plant.end());
        ASSERT_EQ(m_driver_kernel->LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), nullptr) &
                      0xffc0,
                  0);
        OpenCollaborator driver(m_driver_kernel.get(), &m_recorder);
        m_recorder.m_sink = &driver;
        ASSERT_EQ(m_recorder.SendStarterPack(0), 1);
        LcNvCamera camera = m_view.GetViewPoint().GetCamera();
        camera.SetPosition(LcLPos3f(4.0, -5.5, 60.0));
        m_view.EditViewPoint()->SetCamera(camera);
        m_recorder.SendChange(0, 0, &m_view);
        ASSERT_EQ(m_recorder.m_changes.size(), 1u);
        m_recorder.m_sink = nullptr;

        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        m_follower = std::make_unique<CountingCollaborator>(m_kernel.get(), m_facade);
        m_follower->StartCollaborating();
        ASSERT_EQ(m_follower->Collaborating(), 1);
        for (const auto &entry : std::filesystem::directory_iterator(m_runtime + "/tarnwick-confer/default"))
            if (entry.is_socket())
                m_socket = entry.path().string();
        ASSERT_FALSE(m_socket.empty());
    }
    void TearDown() override
    {
        m_follower.reset();
        if (m_facade)
            m_facade->Leave();
        m_kernel.reset();
        m_driver_kernel.reset();
        LcOmMessageBox::SetScript(nullptr);
        m_env.reset();
        ViewerFixture::TearDown();
    }

    // Sends the parts through socat as a peer that stays connected until
    // the follower has had its messages (a peer that is gone has no name to
    // ask about): each part holds one message (the first also the peer's
    // introduction), and after each has been handled, seen(part) runs.
    // Then the peer ends, and the goodbye its end makes is waited for.
    void SendThroughSocat(const std::vector<ByteVector> &parts,
                          const std::function<void(size_t)> &seen = nullptr)
    {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        const std::string target = "UNIX-CONNECT:" + m_socket;
        const char *argv[] = {"socat", "-u", "STDIN", target.c_str(), nullptr};
        pid_t pid = 0;
        const int spawned =
            posix_spawnp(&pid, "socat", &actions, nullptr, const_cast<char *const *>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        ASSERT_EQ(spawned, 0) << "socat (scripts/packages.txt) did not start";
        const int goodbyes = m_follower->m_goodbyes;
        for (size_t i = 0; i < parts.size(); ++i) {
            const int before = m_follower->m_messages;
            ASSERT_EQ(write(fds[1], parts[i].data(), parts[i].size()), ssize_t(parts[i].size()));
            while (m_follower->m_messages == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (seen)
                seen(i);
        }
        close(fds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        while (m_follower->m_goodbyes == goodbyes)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    LcOpAnonView CurrentView()
    {
        const LcOpCurrentViewElement *element = LcOpCurrentViewElement::Get(m_kernel.get());
        return element ? element->Get() : LcOpAnonView();
    }

    viewertest::ScratchFolder m_folder;
    std::string m_runtime, m_plant, m_socket;
    std::unique_ptr<ScopedEnv> m_env;
    LcCfFacade *m_facade = nullptr;
    RecordingFacade m_recorder;
    LcOpAnonView m_view;
    std::unique_ptr<LcOmWin32KernelEx> m_driver_kernel, m_kernel;
    std::unique_ptr<CountingCollaborator> m_follower;
};

TEST_F(CollabFromSocat, DamagedChangesAndPacksFromAPeerAreRefusedWithTheirReason)
{
    const ByteVector pack = m_recorder.m_packs[0].bytes;
    std::mt19937 random(11);
    ByteVector noise(600);
    for (auto &b : noise)
        b = std::uint8_t(random());
    noise[0] = 0x7f; // a tag other than 1
    const ByteVector someImage(40, 0x33);
    const struct
    {
        const char *what;
        bool afterPack; // the peer drives first, so its changes are read
        std::uint32_t type;
        ByteVector payload;
        LcOmCollaborator::Error error;
    } cases[] = {
        {"a change whose n runs past its end", true, kChange,
         Bytes().I32(1).I32(0).I32(100).Raw(ByteVector(10)).v, LcOmCollaborator::eERR_CHANGE_LENGTH},
        {"a change with n = 2^31 - 1", true, kChange, Bytes().I32(1).I32(0).I32(0x7fffffff).I32(0).v,
         LcOmCollaborator::eERR_CHANGE_LENGTH},
        {"a change of kind 1", true, kChange, Bytes().I32(1).I32(1).I32(0).v, LcOmCollaborator::eERR_KIND},
        {"random bytes as a change", true, kChange, noise, LcOmCollaborator::eERR_TAG},
        {"a pack with N = 2^31 - 1", false, kStarterPack, Bytes().I32(1).I32(0x7fffffff).I32(0).v,
         LcOmCollaborator::eERR_COUNT},
        {"a pack whose L is 2^31 - 1", false, kStarterPack,
         Bytes().I32(1).I32(1).I32(0x7fffffff).Utf16(u"model").I32(0).v, LcOmCollaborator::eERR_NAME_LENGTH},
        {"a pack whose M is above the message", false, kStarterPack,
         Bytes().I32(1).I32(0).Raw(ImageBlock(1 << 20, Adler(someImage), someImage)).v,
         LcOmCollaborator::eERR_IMAGE_LENGTH},
        {"random bytes as a pack", false, kStarterPack, noise, LcOmCollaborator::eERR_TAG},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LcOpAnonView before = CurrentView();
        const ByteVector intro = Introduction("socat-" + std::to_string(n++));
        std::vector<ByteVector> parts;
        if (c.afterPack)
            parts.push_back(Frame(kStarterPack, pack));
        parts.push_back(Frame(c.type, c.payload));
        parts[0].insert(parts[0].begin(), intro.begin(), intro.end());
        // The view the pack brought is the one the damaged change must
        // leave.
        SendThroughSocat(parts, [&](size_t i) {
            if (c.afterPack && i == 0) {
                EXPECT_NE(m_follower->GetDriverPeer(), 0u);
                before = CurrentView();
            }
        });
        EXPECT_EQ(m_follower->GetLastError(), c.error);
        EXPECT_TRUE(CurrentView() == before);
        // The peer's end leaves the follower without a driver, still in
        // the conference.
        EXPECT_EQ(m_follower->Collaborating(), 1);
        EXPECT_EQ(m_follower->GetDriverPeer(), 0u);
    }

    // A sound change after the pack is applied.
    std::vector<ByteVector> parts = {Frame(kStarterPack, pack),
                                     Frame(kChange, m_recorder.m_changes[0].bytes)};
    const ByteVector intro = Introduction("socat-sound");
    parts[0].insert(parts[0].begin(), intro.begin(), intro.end());
    SendThroughSocat(parts);
    EXPECT_EQ(m_follower->GetLastError(), LcOmCollaborator::eERR_NONE);
    EXPECT_TRUE(CurrentView() == m_view);
}

} // namespace
