// TkRenderTest: a test of the built tkrender program on a published plant.
// It publishes a plant (of 20,000 triangles unless told) into the test's own
// folder, runs tkrender on it as a child process and reads what ImageMagick
// prints for the pictures it writes.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../kernel/KernelDocumentTest.h"
#include "TkPlantBuilder.h"
#include "TkTestCommandOutput.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"

class TkRenderTest : public KernelDocumentTest
{
protected:
    explicit TkRenderTest(const char *folderName) : KernelDocumentTest(folderName) {}

    // The plant of triangles triangles written as plant.tkd in the test's
    // folder; its path.
    std::string PublishPlant(std::uint64_t triangles = 20000)
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(triangles);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path("plant.tkd");
        const std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr),
                  LcOpTkdWriter::eSAVED);
        return path;
    }

    // Runs the built tkrender with args, its standard output in *out when
    // asked; its exit status. What the run printed on both outputs stays in
    // LastRun() for the message of a failed check.
    int RunTkRender(std::vector<std::string> args, std::string *out = nullptr)
    {
        const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
        const std::string log = Path("tkrender.log"), errors = Path("tkrender.err");
        args.insert(args.begin(), program);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            m_lastRun = "tkrender could not be started";
            return -1;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const std::string printed = TakeFile(log), complained = TakeFile(errors);
        if (out)
            *out = printed;
        m_lastRun = "tkrender ended with status " + std::to_string(status) + "; its output:\n" + printed +
                    "its errors:\n" + complained;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The statuses and both outputs of the last RunTkRender.
    const std::string &LastRun() const { return m_lastRun; }

    // A file's whole text; the file is removed.
    static std::string TakeFile(const std::string &path)
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        unlink(path.c_str());
        return text.str();
    }

private:
    std::string m_lastRun;
};
