// A default message catalogue for tests that choose the texts of a few
// numbers: the texts are written as a catalogue file in a folder of the
// test's own English folder and loaded into the first table (the one
// default lookups use), made here when the session manager has not made
// its own. Setting
// texts again replaces them all: the table is first made to fail, so the
// next load starts it empty.
#pragma once

#include "sn_msgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

class TestCatalogue
{
public:
    TestCatalogue()
    {
        char folder[] = "/tmp/test-catalogue-XXXXXX";
        if (mkdtemp(folder))
            m_folder = folder;
    }
    ~TestCatalogue()
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    TestCatalogue(const TestCatalogue &) = delete;
    TestCatalogue &operator=(const TestCatalogue &) = delete;

    // The texts (without line ends) of the default table from now on.
    void Set(const std::map<LtNat32, std::string> &texts)
    {
        ASSERT_FALSE(m_folder.empty());
        if (!m_table) {
            ASSERT_EQ(RlMessagesDefaultTable(), nullptr) << "the session manager made its own table";
            m_table = RlMessageTableCreate(9, 11, 12, "test-messages", kRlMessagesGivenDirectoryFirst);
            ASSERT_NE(m_table, nullptr);
        }
        RlMessageTableLoad(m_table, (m_folder + "/nowhere").c_str());
        std::filesystem::create_directories(m_folder + "/english_us");
        std::ofstream file(m_folder + "/english_us/test-messages", std::ios::trunc);
        file << "nonewline\n";
        for (const auto &[number, text] : texts)
            file << number << " " << text << "\n";
        file.close();
        ASSERT_EQ(RlMessageTableLoad(m_table, (m_folder + "/english_us").c_str()), 0u);
    }

private:
    std::string m_folder;
    RlMessageTable *m_table = nullptr;
};
