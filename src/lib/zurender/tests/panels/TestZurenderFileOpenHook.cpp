// The kit's file opens through the runtime's search: reads are resolved,
// writes go exactly where the kit asked.
#include "ArchiveTestKit.h"

#include "panels/ZurenderFileOpenHook.h"
#include "runtime/ZurenderRuntime.h"

using namespace archivetest;
using Hook = ZurenderFileOpenHook;

TEST(ZurenderFileOpenHook, ReadsAreResolvedAndWritesNeverRedirected)
{
    const std::string text = RunWithArchives([](const Folders &f) {
        const std::string existing = f.user + "/lamp.ies";
        WriteFile(existing, "IESNA");
        std::string out;
        ZurenderRuntime runtime;
        Hook::Install();
        struct Case
        {
            std::string name;
            unsigned mode;
            uintptr_t kind;
        };
        // A bare name is found in the user's module folder, which the kit's
        // own open would look for in the working folder.
        for (const Case &c :
             {Case{existing, 1, 0}, Case{"lamp.ies", 1, 0}, Case{f.user + "/missing.rla", 1, 0},
              Case{f.user + "/written.txt", 2, 0}, Case{f.user + "/appended.txt", 3, 5}}) {
            FILE *file = Hook::Open(c.name.c_str(), c.mode, reinterpret_cast<void *>(c.kind));
            out += file ? "open " : "null ";
            if (file)
                std::fclose(file);
        }
        out += IsFile(f.user + "/written.txt") ? "written " : "not written ";
        out += IsFile(f.user + "/appended.txt") ? "appended" : "not appended";
        return out;
    });
    EXPECT_EQ(text, "open open null open open written appended");
}

TEST(ZurenderFileOpenHook, NamesAreResolvedAsTheirKind)
{
    struct Case
    {
        const char *name;
        unsigned long kind;
        int category;
    };
    for (const Case &c :
         {Case{"a.rla", 0, 4}, Case{"A.TXT", 5, 4}, Case{"sun.ies", 0, 2}, Case{"x.LDT", 5, 2},
          Case{"s.cie", 0, 2}, Case{"s.cib", 0, 2}, Case{"wood.jpg", 0, 0}, Case{"wood.jpg", 1, 1},
          Case{"a.rla", 4, 1}, Case{"a.rla", 6, 0}, Case{"rla", 0, 0}})
        EXPECT_EQ(Hook::FileCategory(c.name, c.kind), c.category) << c.name << " " << c.kind;
}
