// Finding a wildcard body pattern over 100,000 comments of ten comment
// sources (100 holders of 100 comments each), walked as the find-comments
// bar walks them: each source's iterator, each holder's comment list, the
// body test with match case off. Beside it, the same walk with matching
// switched off (an empty pattern, which every comment passes): what the
// pattern itself costs over walking the sources.

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentList.h"
#include "comments/LcOmCommentPattern.h"
#include "comments/LcOmFindBar.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOmCommentPlugin.h"

namespace
{

// Both benchmarks go through Walk, which differs between them only in the pattern it is given. The
// comments are made once, on the first call of Sources(), and stay until the program ends; the
// plugins and iterators hold plain pointers into them. In each iteration Walk asks every plugin
// for a new iterator, steps it over the holders and counts the comments that pass. main names the
// two benchmarks as a pair for the ratio.
constexpr int kSources = 10;
constexpr int kHolders = 100;
constexpr int kPerHolder = 100;

using Holders = std::vector<LcOpCommentList>;

// Bodies of a few words, some of which the pattern matches.
std::vector<Holders> MakeSources()
{
    static const char *const kWords[] = {"pump",   "Valve", "leak",  "check",
                                         "flange", "bolt",  "paint", "label"};
    // The lists are copied from a prototype while still empty, so the comments are added only to
    // their final lists.
    std::vector<Holders> sources(kSources, Holders(kHolders));
    std::uint32_t seed = 4711;
    // A fixed seed and unsigned wraparound give the same comments in every run. The first six
    // draws modulo 8 are 2, 1, 4, 3, 6, 5, so the first body is "leak Valve flange check paint
    // bolt ".
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (Holders &holders : sources)
        for (LcOpCommentList &comments : holders)
            for (int c = 0; c < kPerHolder; ++c) {
                std::string body;
                for (int w = 0; w < 6; ++w)
                    body += std::string(kWords[next() % 8]) + " ";
                // Widening char by char is enough because the words are plain ASCII.
                const std::u16string wide(body.begin(), body.end());
                auto *comment = new LcOpComment(next());
                comment->SetBody(reinterpret_cast<const unsigned short *>(wide.c_str()));
                comments.PushBackOwn(comment);
            }
    return sources;
}

const std::vector<Holders> &Sources()
{
    static const std::vector<Holders> sources = MakeSources();
    return sources;
}

// A cursor over one source's holders: an index that starts at 0 and is on while below their
// number. The overrides returning null or 0 are there for the interface; Walk uses only IsOn, Next
// and GetComments.
class HolderIt : public LcOmCommentIt
{
public:
    HolderIt(LcOpCommentPlugin *creator, const Holders *holders) : LcOmCommentIt(creator), m_holders(holders)
    {}
    int IsOn() const override { return m_at < m_holders->size(); }
    void Next() override { ++m_at; }
    void *GetItem() const override { return nullptr; }
    const LcOpCommentList *GetComments() const override { return IsOn() ? &(*m_holders)[m_at] : nullptr; }
    void Prepare(int) override {}
    int GetPosition(LcLPos3f *) const override { return 0; }
    int GetBounds(LcLBox3f *) const override { return 0; }
    void GetText(LcUWideStringBuffer *) const override {}
    int GetExtra() const override { return 0; }
    void Renumber(LcOpState *, LcOpCommentRenumberer *) override {}
    // The implicit copy takes the position along with the holders, so a clone goes on from the
    // same holder.
    LcOmCommentIt *Clone() const override { return new HolderIt(*this); }

private:
    const Holders *m_holders;
    size_t m_at = 0;
};

class SourcePlugin : public LcOmCommentPlugin
{
public:
    explicit SourcePlugin(const Holders *holders)
        : LcOmCommentPlugin(0, "BenchPatternSource", 1), m_holders(holders)
    {}
    const LcOmImageList *GetImageList() override { return nullptr; }

protected:
    void IGetUserString(LcUWideStringBuffer *) override {}
    LcOpCommentIt *IBegin(LcOpState *) override { return new HolderIt(this, m_holders); }
    LcOpLock *INotifyLock(LcOpState *, LcOpNotify *) override { return nullptr; }

private:
    const Holders *m_holders;
};

void Walk(benchmark::State &state, const QString &pattern)
{
    // Held by pointer, so a plugin's address, which its iterators are given as their creator,
    // stays the same as the vector grows.
    std::vector<std::unique_ptr<SourcePlugin>> plugins;
    for (const Holders &holders : Sources())
        plugins.push_back(std::make_unique<SourcePlugin>(&holders));
    LcOmCommentPattern matcher;
    for (auto _ : state) {
        int found = 0;
        for (auto &plugin : plugins) {
            // Making and freeing the iterator falls inside the timed loop, in both benchmarks
            // alike.
            std::unique_ptr<LcOpCommentIt> it(plugin->Begin(nullptr));
            for (; it->IsOn(); it->Next()) {
                const LcOpCommentList *comments = it->GetComments();
                for (int k = 0; k < comments->Size(); ++k)
                    found += LcOmFindBar::TextPasses(&matcher, pattern, (*comments)[k]->GetBody(), 0);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_FindBodyPattern(benchmark::State &state)
{
    // The capital in "Valve" passes only because case is ignored. The first body matches: "leak"
    // comes before "Valve", and ? stands for the "a".
    Walk(state, QStringLiteral("*leak*v?lve*"));
}

void BM_WalkWithoutMatching(benchmark::State &state)
{
    Walk(state, QString());
}

BENCHMARK(BM_FindBodyPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkWithoutMatching)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_FindBodyPattern", "BM_WalkWithoutMatching"}},
                                           {26, 24, 12, 3, "ms"});
}
