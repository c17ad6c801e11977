// Entity data between two processes: a child host reads the headers and
// the full objects this process wrote (same names, this process's id, not
// its own), and a child host's move completions destroy each source here
// once, through this process's socket.
#include "FwTestSupport.h"

#include "OLE/LcObject.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleMoveServer.h"
#include "TkTestRunProgram.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs the test host program as a second process and checks that it and this process agree about
// the same entities. The fixture makes three entities and points XDG_RUNTIME_DIR at a fresh
// folder, which Environment() also hands to the children, so both sides look for the socket in one
// place. Data goes to a child through files made by Write(), and completions come back through the
// LcOleMoveServer started here. That server needs this process's event loop to keep turning while
// a child waits for its answer. The last test uses the host alone, without the fixture.
class EntityDataAcrossProcesses : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/fw-entities-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        const char *old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        for (const char *name : {"brick", "glass", "steel"}) {
            m_entities.push_back(LiEntityCreateDirectory(name, nullptr));
            m_list = LiEntityRefPrepend(m_list, m_entities.back());
        }
    }
    void TearDown() override
    {
        LcOleMoveServer::Instance().Stop();
        LiEntityRefDestroy(m_list);
        // A completed move has already destroyed its entity while m_entities still holds the
        // pointer, so only those still live are destroyed here. Without the check the completion
        // test would destroy each one twice.
        for (_LtEntity *e : m_entities)
            if (LcOleEntityKeys::IsLive(e))
                LiEntityDestroy(e);
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_folder);
        FwTest::TearDown();
    }
    std::string Write(const char *name, bool headers)
    {
        QByteArray bytes;
        EXPECT_EQ(LcObject::Write(m_list, headers, 0, &bytes), LcObject::eOK);
        const std::string path = m_folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path reaches a child.
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return path;
    }
    std::map<std::string, std::string> Environment() const
    {
        return {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", m_folder}};
    }
    std::string m_folder, m_old;
    bool m_hadOld = false;
    std::vector<_LtEntity *> m_entities;
    _LtEntityRef *m_list = nullptr;
};
} // namespace

TEST_F(EntityDataAcrossProcesses, AChildReadsTheHeadersAndTheFullObjects)
{
    const std::string headers = Write("headers", true), full = Write("full", false);
    std::string out;
    ASSERT_EQ(TkTestRunProgram({TKFWHOST_PROGRAM, "--read-entities", headers, full}, &out, Environment()), 0)
        << out;
    std::ostringstream expected;
    for (const char *format : {"headers", "full"}) {
        expected << format << " " << getpid() << " 0\n";
        // The kit lists newest first: the list was built by prepending.
        for (size_t i = m_entities.size(); i-- > 0;) {
            LtData name{};
            LiEntityGetVariable(m_entities[i], 0x8001, &name);
            expected << "entity " << name.value.str << " " << LcOleEntityKeys::Instance().KeyOf(m_entities[i])
                     << "\n";
        }
    }
    EXPECT_EQ(out, expected.str());
    // Damaged data is refused there with its reason.
    std::ofstream(full, std::ios::binary) << std::string("\xFF\xFF\xFF\xFF", 4);
    // The headers file is still intact, so the exit code 1 comes from the full file alone: its
    // four bytes read as an object count of 2^32-1 with nothing behind it.
    EXPECT_EQ(TkTestRunProgram({TKFWHOST_PROGRAM, "--read-entities", headers, full}, &out, Environment()), 1);
    EXPECT_NE(out.find("refused a count exceeds the data"), std::string::npos) << out;
}

TEST_F(EntityDataAcrossProcesses, AChildsCompletionsDestroyEachSourceOnce)
{
    ASSERT_TRUE(LcOleMoveServer::Instance().Start());
    struct stat st = {};
    // lstat does not follow a link, so the mode checked is that of the entry itself. The mask 0777
    // drops the file type bits and leaves the permissions, which must admit the owner only.
    ASSERT_EQ(lstat((m_folder + "/tarnwick").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char serial[32];
    std::snprintf(serial, sizeof serial, "%" PRIx64, LcOleEntityKeys::Instance().ProcessSerial());
    std::vector<std::string> argv = {TKFWHOST_PROGRAM};
    // Each of the three twice: only the first of each destroys.
    for (int round = 0; round < 2; ++round)
        for (_LtEntity *e : m_entities) {
            // The serial goes over in hexadecimal, the process id and the key in decimal. The keys
            // are taken now, while the entities live, since the first round destroys them.
            argv.insert(argv.end(), {"--complete", std::to_string(getpid()), serial,
                                     std::to_string(LcOleEntityKeys::Instance().KeyOf(e))});
        }
    const std::string out = m_folder + "/out", err = m_folder + "/err";
    TkTestRunningProgram child;
    ASSERT_TRUE(child.Start(argv, Environment(), out, err));
    // The server answers from this event loop while the child waits; the
    // guard only bounds a child that hangs.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (child.Running() && std::chrono::steady_clock::now() < guard) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    ASSERT_FALSE(child.Running());
    std::ifstream in(out);
    std::stringstream printed;
    printed << in.rdbuf();
    // Six completions give six answers in the order of the arguments: 1 for each entity in the
    // first round, 0 for each repeat in the second.
    EXPECT_EQ(printed.str(), "1\n1\n1\n0\n0\n0\n");
    for (_LtEntity *e : m_entities)
        EXPECT_FALSE(LcOleEntityKeys::IsLive(e));
}

// The tree prints the same three names in the same order as the list, with library before them and
// oak after them. The whole output is compared, so an extra line or another order fails too.
TEST(TkFwHostBrowse, TheHostBrowsesALibraryInTheListAndTheTree)
{
    std::string out;
    const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"}};
    ASSERT_EQ(TkTestRunProgram({TKFWHOST_PROGRAM, "--list"}, &out, env), 0);
    EXPECT_EQ(out, "brick\nglass\nwoods\n");
    ASSERT_EQ(TkTestRunProgram({TKFWHOST_PROGRAM, "--tree"}, &out, env), 0);
    EXPECT_EQ(out, "library\nbrick\nglass\nwoods\noak\n");
}
