// TkRenderTest: a test of the built tkrender program on a published plant.
// It publishes a plant of 20,000 items into the test's own folder, runs
// tkrender on it as a child process and reads what ImageMagick prints for
// the pictures it writes.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

    // The plant written as plant.tkd in the test's folder; its path.
    std::string PublishPlant()
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(20000);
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
    // asked; its exit status.
    int RunTkRender(std::vector<std::string> args, std::string *out = nullptr)
    {
        const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
        const std::string log = out ? Path("tkrender.log") : std::string("/dev/null");
        args.insert(args.begin(), program);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (out) {
            std::ifstream in(log);
            std::ostringstream text;
            text << in.rdbuf();
            *out = text.str();
            unlink(log.c_str());
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
