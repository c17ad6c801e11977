// A plug-in module that the kernel tests build and load from a plug-in
// folder of their own. Built twice:
//   libzuptest.so (TK_TEST_MODULE_zuptest): a scene plug-in "zuptest" that
//     reads files beginning with "ZUPTEST" and a plain plug-in "zuptest_gui",
//     handed over through LcOpPluginMainzuptest; its LcOpPluginEntryzuptest
//     hands over "zuptest_entry" and must never be called, as the main
//     export wins.
//   libzupfail.so (TK_TEST_MODULE_zupfail): an entry that changes the
//     process's locale and its handler of segmentation faults, posts an
//     error no handler takes, then throws, and hands over nothing.
//   libzupcomment.so (TK_TEST_MODULE_zupcomment): a comment plug-in
//     "zupcomment" whose source holds three items with the comment
//     identities {5}, {} and {9, 2}; the second item has a position, the
//     third a box, and each item's text is "item N".

#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>
#include <stdexcept>

#include "box/LcLBox3f.h"
#include "comment/LcOpCommentIt.h"
#include "comment/LcOpCommentList.h"
#include "comment/LcOpCommentPlugin.h"
#include "error/LcUError.h"
#include "plugin/LcOpPluginList.h"
#include "plugin/LcOpScenePlugin.h"
#include "scene/LcOpScene.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "vector/LcLPos3f.h"

namespace
{

// The first bytes of a file that the test scene plug-in reads.
const char kMagic[] = "ZUPTEST";
// Load status of a file that is not one of the test plug-in's.
constexpr int kNotMine = 0x100;

class TestScene : public LcOpScene
{
public:
    TestScene() : LcOpScene("TestScene") {}
};

class TestScenePlugin : public LcOpScenePlugin
{
public:
    TestScenePlugin() : LcOpScenePlugin(eCAP_LOAD | eCAP_SAVE, "zuptest", 1) {}

protected:
    LcOpScene *ICreateScene() override { return new TestScene; }

    int ILoad(LcOpScene *, const LcUWideString &name, LcOpProgress *) override
    {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name.GetString(), &path);
        FILE *file = path.GetString() ? std::fopen(path.GetString(), "rb") : nullptr;
        if (!file)
            return kNotMine;
        char head[sizeof kMagic - 1] = {};
        size_t read = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
        return read == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0 ? 0 : kNotMine;
    }

    void IStateCreated(LcOpState *) override { ++m_states; }
    void IStateDestroyed(LcOpState *) override { --m_states; }

    // Command 1: the number of live review states that the plug-in heard of.
    int IExecuteCommand(long command, long, void *, void *, void **out) override
    {
        if (command != 1 || !out)
            return 0;
        *out = &m_states;
        return 1;
    }

private:
    int m_states = 0;
};

class TestGuiPlugin : public LcOpPlugin
{
public:
    TestGuiPlugin(const char *name) : LcOpPlugin(ePLUGIN_GUI, 0, name, 2) {}
};

// The comment source: a fixed list of items, each a list of identities.
class TestCommentPlugin : public LcOpCommentPlugin
{
public:
    TestCommentPlugin() : LcOpCommentPlugin(eCAP_COMMENT_POSITION | eCAP_COMMENT_BOUNDS, "zupcomment", 1)
    {
        const std::uint64_t ids[][2] = {{5, 0}, {0, 0}, {9, 2}};
        for (const auto &item : ids) {
            m_items.emplace_back();
            for (std::uint64_t id : item)
                if (id != 0)
                    m_items.back().PushBackOwn(new LcOpComment(id));
        }
    }

    class It : public LcOpCommentIt
    {
    public:
        explicit It(TestCommentPlugin *creator) : LcOpCommentIt(creator), m_items(&creator->m_items) {}
        It(const It &other) = default;

        int IsOn() const override { return m_at < m_items->size(); }
        void Next() override { ++m_at; }
        void *GetItem() const override { return &(*m_items)[m_at]; }
        const LcOpCommentList *GetComments() const override { return &(*m_items)[m_at]; }
        void Prepare(int) override {}
        int GetPosition(LcLPos3f *position) const override
        {
            if (m_at != 1)
                return 0;
            *position = LcLPos3f(1.0, 2.0, 3.0);
            return 1;
        }
        int GetBounds(LcLBox3f *box) const override
        {
            if (m_at != 2)
                return 0;
            *box = LcLBox3f(LcLPos3f(0.0, 0.0, 0.0), LcLPos3f(1.0, 1.0, 1.0));
            return 1;
        }
        void GetText(LcUWideStringBuffer *text) const override
        {
            char utf8[16];
            std::snprintf(utf8, sizeof utf8, "item %d", int(m_at));
            text->SetFromUTF8String(utf8);
        }
        int GetExtra() const override { return 0; }

    private:
        std::vector<LcOpCommentList> *m_items;
        size_t m_at = 0;
    };

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetFromUTF8String("Test comments"); }
    LcOpCommentIt *IBegin(LcOpState *) override { return new It(this); }
    // The source never changes, so there is nothing to notify.
    LcOpLock *INotifyLock(LcOpState *, LcOpNotify *) override { return nullptr; }

private:
    std::vector<LcOpCommentList> m_items;
};

} // namespace

extern "C" {

#if defined(TK_TEST_MODULE_zuptest)

__attribute__((visibility("default"))) void LcOpPluginMainzuptest(LcOpPluginList *list)
{
    list->PushBack(new TestScenePlugin);
    list->PushBack(new TestGuiPlugin("zuptest_gui"));
}

__attribute__((visibility("default"))) LcOpPluginList *LcOpPluginEntryzuptest()
{
    LcOpPluginList *list = LcOpPluginList::Create();
    if (list)
        list->PushBack(new TestGuiPlugin("zuptest_entry"));
    return list;
}

#elif defined(TK_TEST_MODULE_zupfail)

__attribute__((visibility("default"))) void LcOpPluginMainzupfail(LcOpPluginList *)
{
    std::signal(SIGSEGV, SIG_IGN);
    std::setlocale(LC_ALL, "C.UTF-8");
    LcUError::Post(LcUError::eERROR, nullptr, "zupfail: the module cannot start");
    throw std::runtime_error("zupfail");
}

#elif defined(TK_TEST_MODULE_zupcomment)

__attribute__((visibility("default"))) void LcOpPluginMainzupcomment(LcOpPluginList *list)
{
    list->PushBack(new TestCommentPlugin);
}

#endif
}
