// The desktop programs' recent-file list: newest first, each path once, no
// more than its size, and what Save stores is what Load reads back, with
// the places it does not use emptied.
#include <gtest/gtest.h>

#include "TkRecentFiles.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{

constexpr const char *kSection = "Tarnwick Review Test\\Recent File List";

std::string Stored(int place)
{
    LcUStringBuffer text;
    LcUSysRegistry::GetString(kSection, ("File" + std::to_string(place)).c_str(), "?", &text,
                              LcUSysRegistry::eUser);
    return text.GetString() ? text.GetString() : "";
}

TEST(RecentFiles, NewestFirstEachOnceAndNoMoreThanItsSize)
{
    LcUSysRegistry::Initialise();
    const struct
    {
        std::vector<const char *> opened;
        QStringList listed;
    } cases[] = {
        {{"/a.tkd"}, {"/a.tkd"}},
        {{"/a.tkd", "/b.tkf"}, {"/b.tkf", "/a.tkd"}},
        {{"/a.tkd", "/b.tkf", "/a.tkd"}, {"/a.tkd", "/b.tkf"}},
        {{"/1", "/2", "/3", "/4", "/5"}, {"/5", "/4", "/3", "/2"}},
        {{"/1", "/2", "/3", "/4", "/2"}, {"/2", "/4", "/3", "/1"}},
    };
    for (const auto &c : cases) {
        TkRecentFiles recent(kSection, 4);
        for (const char *path : c.opened)
            recent.Add(QString::fromUtf8(path));
        EXPECT_EQ(recent.Get(), c.listed) << c.opened.size();
        recent.Save();
        TkRecentFiles read(kSection, 4);
        read.Load();
        EXPECT_EQ(read.Get(), c.listed);
        // The places past the list are stored empty, so an older, longer
        // list leaves nothing behind.
        for (int place = int(c.listed.size()) + 1; place <= 4; ++place)
            EXPECT_EQ(Stored(place), "") << place;
    }
    // A name outside ASCII comes back as it went.
    TkRecentFiles recent(kSection, 4);
    recent.Add(QStringLiteral("/plänt.tkd"));
    recent.Save();
    TkRecentFiles read(kSection, 4);
    read.Load();
    EXPECT_EQ(read.Get(), QStringList{QStringLiteral("/plänt.tkd")});
    LcUSysRegistry::Terminate();
}

} // namespace
