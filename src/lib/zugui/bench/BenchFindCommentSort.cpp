// Sorting 100,000 found comments (1,000 holders of 100 comments each) by
// each key, as the find-comments list does when a column header is
// clicked. Beside each, std::stable_sort of the same keys already taken
// out of the comments, with the same comparison: what sorting costs
// without walking the records' iterators to reach each key.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentList.h"
#include "comments/LcOmFindCommentList.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOmCommentPlugin.h"

namespace
{

// Holders() makes the records once, and both kinds of benchmark read them. BM_FindCommentSort
// sorts a list of entries that each reach their comment through an iterator of their own;
// BM_StableSortKeys first copies the wanted key out of each comment and sorts the copies. Both
// start from the same order, holder by holder, and put it back with the clock stopped before each
// sort. main pairs the two for each of the six keys.
constexpr int kHolders = 1000;
constexpr int kPerHolder = 100;

// Puts every second character, from the first on, in upper case: "set " with 42 gives "SeT 42".
// Digits and spaces stay as they are.
std::u16string Text(const char *prefix, unsigned value)
{
    std::string text = prefix + std::to_string(value);
    // Mixed case, so that ignoring case matters.
    for (size_t i = 0; i < text.size(); i += 2)
        text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    return std::u16string(text.begin(), text.end());
}

struct Holder
{
    std::u16string name;
    LcOpCommentList comments;
};

const std::vector<Holder> &Holders()
{
    // Made on the first call and kept until the program ends, so the iterators can store a bare
    // index and hand out pointers into it.
    static std::vector<Holder> holders = [] {
        std::vector<Holder> made(kHolders);
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int h = 0; h < kHolders; ++h) {
            // One name serves all 100 comments of its holder, so sorting by name meets long runs
            // of equal keys.
            made[size_t(h)].name = Text("set ", next() % 5000);
            for (int c = 0; c < kPerHolder; ++c) {
                // One draw fills bits 31 to 62 and the other bits 0 to 31, so the ids go beyond 32
                // bits and have to be compared at 64.
                auto *comment = new LcOpComment(std::uint64_t(next()) << 31 | next());
                // The temporary string lives until the end of the whole statement, so its pointer
                // holds throughout the call.
                comment->SetBody(
                    reinterpret_cast<const unsigned short *>(Text("body ", next() % 20000).c_str()));
                comment->SetUser(reinterpret_cast<const unsigned short *>(Text("user", next() % 50).c_str()));
                // Draws of 2^31 and more turn negative (4294967295 becomes -1), so the times lie
                // on both sides of zero.
                comment->SetTime(long(std::int32_t(next())));
                comment->SetStatus(LcOpComment::EStatus(next() % 4));
                made[size_t(h)].comments.PushBackOwn(comment);
            }
        }
        return made;
    }();
    return holders;
}

// A position in Holders() and nothing more. It can start at any holder, which lets Fill give each
// entry an iterator already standing on its own.
class HolderIt : public LcOmCommentIt
{
public:
    HolderIt(LcOpCommentPlugin *creator, size_t at) : LcOmCommentIt(creator), m_at(at) {}
    int IsOn() const override { return m_at < Holders().size(); }
    void Next() override { ++m_at; }
    void *GetItem() const override { return nullptr; }
    const LcOpCommentList *GetComments() const override
    {
        return IsOn() ? &Holders()[m_at].comments : nullptr;
    }
    void Prepare(int) override {}
    int GetPosition(LcLPos3f *) const override { return 0; }
    int GetBounds(LcLBox3f *) const override { return 0; }
    // Call it only while IsOn() is true: the holder is indexed without the check that GetComments
    // makes.
    void GetText(LcUWideStringBuffer *text) const override
    {
        *text = reinterpret_cast<const unsigned short *>(Holders()[m_at].name.c_str());
    }
    int GetExtra() const override { return 0; }
    void Renumber(LcOpState *, LcOpCommentRenumberer *) override {}
    LcOmCommentIt *Clone() const override { return new HolderIt(GetCreator(), m_at); }

private:
    size_t m_at;
};

class HolderPlugin : public LcOmCommentPlugin
{
public:
    HolderPlugin() : LcOmCommentPlugin(0, "BenchHolderPlugin", 1) {}
    const LcOmImageList *GetImageList() override { return nullptr; }

protected:
    void IGetUserString(LcUWideStringBuffer *) override {}
    LcOpCommentIt *IBegin(LcOpState *) override { return new HolderIt(this, 0); }
    LcOpLock *INotifyLock(LcOpState *, LcOpNotify *) override { return nullptr; }
};

HolderPlugin &Plugin()
{
    // Static, so that it is still there for each iterator that was given its address as creator.
    static HolderPlugin plugin;
    return plugin;
}

// Adds one entry for each comment, in the order BM_StableSortKeys takes its keys: entry 250 is
// comment 50 of holder 2.
void Fill(LcOmFindCommentList *list)
{
    for (size_t h = 0; h < Holders().size(); ++h)
        for (int c = 0; c < kPerHolder; ++c)
            list->PushBackOwn(new LcOmOwnedComment(new HolderIt(&Plugin(), h), c));
}

void BM_FindCommentSort(benchmark::State &state, int by)
{
    LcOmFindCommentList list;
    Fill(&list);
    // Remembers the unsorted order as pointers only; the entries remain the list's.
    std::vector<LcOmOwnedComment *> found(list.Begin(), list.Begin() + list.Size());
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, each iteration after the first would sort a list already in order. The
        // same pointers are written back in another order, so no entry is lost or held twice.
        std::copy(found.begin(), found.end(), list.Begin());
        state.ResumeTiming();
        list.Sort(by, 1);
        benchmark::DoNotOptimize(list[0]);
    }
}

// A sort reads just one of text, number and id; the others are moved along with it. record is the
// key's place before sorting, from 0 to 99,999.
struct Key
{
    std::u16string text;
    std::int64_t number;
    std::uint64_t id;
    int record;
};

void BM_StableSortKeys(benchmark::State &state, int by)
{
    std::vector<Key> keys;
    for (size_t h = 0; h < Holders().size(); ++h)
        for (int c = 0; c < kPerHolder; ++c) {
            const LcOpComment *comment = Holders()[h].comments[c];
            Key key{{}, 0, comment->GetId(), int(keys.size())};
            if (by == LcOmFindCommentList::eSORT_NAME)
                key.text = Holders()[h].name;
            else if (by == LcOmFindCommentList::eSORT_BODY)
                key.text = reinterpret_cast<const char16_t *>(comment->GetBody());
            else if (by == LcOmFindCommentList::eSORT_AUTHOR)
                key.text = reinterpret_cast<const char16_t *>(comment->GetUser());
            else if (by == LcOmFindCommentList::eSORT_TIME)
                key.number = std::int32_t(comment->GetTime());
            else
                key.number = comment->GetStatus();
            keys.push_back(std::move(key));
        }
    const std::vector<Key> found = keys;
    const bool text = by == LcOmFindCommentList::eSORT_NAME || by == LcOmFindCommentList::eSORT_BODY ||
                      by == LcOmFindCommentList::eSORT_AUTHOR;
    for (auto _ : state) {
        state.PauseTiming();
        // Copies all the strings again, which is why the clock is stopped around it.
        keys = found;
        state.ResumeTiming();
        // The comparison is chosen once before the sort, so no comparison has to test which key is
        // wanted.
        if (text)
            std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
                // Texts that differ only in case are equal here, and the stable sort leaves them
                // in their earlier order.
                return LcUWideString::Stricmp(reinterpret_cast<const unsigned short *>(a.text.c_str()),
                                              reinterpret_cast<const unsigned short *>(b.text.c_str())) < 0;
            });
        else if (by == LcOmFindCommentList::eSORT_ID)
            std::stable_sort(keys.begin(), keys.end(),
                             [](const Key &a, const Key &b) { return a.id < b.id; });
        else
            std::stable_sort(keys.begin(), keys.end(),
                             [](const Key &a, const Key &b) { return a.number < b.number; });
        benchmark::DoNotOptimize(keys[0].record);
    }
}

// The number arrives as by and has to agree with the eSORT_ constants that BM_StableSortKeys
// tests. The label becomes the part of the benchmark's name after the slash.
BENCHMARK_CAPTURE(BM_FindCommentSort, name, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StableSortKeys, name, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCommentSort, body, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StableSortKeys, body, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCommentSort, time, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StableSortKeys, time, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCommentSort, author, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StableSortKeys, author, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCommentSort, id, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StableSortKeys, id, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCommentSort, status, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StableSortKeys, status, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // These names must be spelled as registered above, function and label, so a renamed label has
    // to be changed here too.
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_FindCommentSort/name", "BM_StableSortKeys/name"},
                                            {"BM_FindCommentSort/body", "BM_StableSortKeys/body"},
                                            {"BM_FindCommentSort/time", "BM_StableSortKeys/time"},
                                            {"BM_FindCommentSort/author", "BM_StableSortKeys/author"},
                                            {"BM_FindCommentSort/id", "BM_StableSortKeys/id"},
                                            {"BM_FindCommentSort/status", "BM_StableSortKeys/status"}},
                                           {26, 24, 12, 3, "ms"});
}
