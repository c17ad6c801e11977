// KernelDocumentTest: a test that loads documents into review kernels. It
// starts the kernel's element classes, viewers, lights, publish attributes,
// the classes of the boxes documents and the built-in plug-ins, and, when
// given a name, a temporary folder of its own whose files go with the test.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaViewer.h"

class KernelDocumentTest : public ::testing::Test
{
protected:
    // folderName starts the name of the temporary folder made under /tmp;
    // without one no folder is made.
    explicit KernelDocumentTest(const char *folderName = nullptr)
        : m_folder_name(folderName ? folderName : "")
    {}

    void SetUp() override
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOaPublishAttribute::Initialise();
        TkdStartBoxClasses();
        LcOpDB::LoadPlugins(nullptr, 0);
        if (m_folder_name.empty())
            return;
        std::string folder = "/tmp/" + m_folder_name + "-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }

    void TearDown() override
    {
        RemoveFiles();
        LcOpDB::ReleasePlugins();
        TkdEndBoxClasses();
        LcOaPublishAttribute::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    // Removes the test's files and its folder; a child process that ends
    // a death test calls it, as it never gets to TearDown.
    void RemoveFiles()
    {
        // Latest first, so that a folder made in the test's folder goes
        // after the files put in it.
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
            if (unlink(it->c_str()) != 0)
                rmdir(it->c_str());
        m_files.clear();
        if (m_folder.empty())
            return;
        // Files the kernel made beside the test's own (model caches) go too;
        // the folder is the test's own.
        if (DIR *dir = opendir(m_folder.c_str())) {
            while (dirent *entry = readdir(dir))
                if (entry->d_type == DT_REG)
                    unlink((m_folder + "/" + entry->d_name).c_str());
            closedir(dir);
        }
        if (!m_folder.empty())
            rmdir(m_folder.c_str());
        m_folder.clear();
    }

    // The path of name in the test's folder; the file is removed with it.
    std::string Path(const std::string &name)
    {
        std::string path = m_folder + "/" + name;
        m_files.push_back(path);
        return path;
    }

    std::string m_folder;
    std::vector<std::string> m_files;

private:
    std::string m_folder_name;
};
