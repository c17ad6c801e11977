// Pieces for the interactive viewer tests: a fixture that starts what a
// viewing program starts and the viewer's components; a published plant
// document written by the project's own writer into a private folder; and
// a viewer whose status texts are kept.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TkPlantBuilder.h"
#include "TkViewingStart.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "partition/LcOaPartition.h"
#include "viewer/LcOmViewer.h"

extern char **environ;

namespace viewertest
{

// Runs a program with its arguments (no shell) and waits for it; its exit
// status, or -1 when it could not be run.
inline int RunProgram(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The host's viewer: status texts are kept.
class HostViewer : public LcOmViewer
{
public:
    using LcOmViewer::LcOmViewer;
    void SetStatusBarText(const unsigned short *text) override
    {
        m_status = text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
    }
    std::u16string m_status;
};

// A tick clock the test moves by hand.
struct ManualTicks
{
    static std::int64_t Now(void *data) { return static_cast<ManualTicks *>(data)->m_now; }
    void Install() { LcOmViewer::SetTickClock(Now, this); }
    static void Remove() { LcOmViewer::SetTickClock(nullptr, nullptr); }
    std::int64_t m_now = 100000;
};

// Writes a published plant of about triangles triangles to path; "" on
// success, else the reason.
inline std::string WritePlant(const std::string &path, std::uint64_t triangles)
{
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(triangles);
    LcOpTkdDocument document;
    document.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "the plant's partition could not be built";
    // A dark background the plant stands out on.
    document.EditSceneProps().SetBackgroundColor(LcLVec3f(0.10, 0.12, 0.16));
    std::u16string name(path.begin(), path.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &document, nullptr) !=
        LcOpTkdWriter::eSAVED)
        return "the writer failed";
    return "";
}

// A private folder (mkdtemp) removed with what the test put in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-viewer-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

class ViewerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmViewer::Initialise();
    }
    void TearDown() override
    {
        ManualTicks::Remove();
        LcOmViewer::SetActiveApp(1);
        LcOmViewer::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }
};

} // namespace viewertest
