// Path reader fuzz target: arbitrary documents read as a run of stored
// paths against a small fixed model with real geometry (so the geometric
// search runs), each entry an Enum choosing the single
// implicit form, the form that may store a null path, the tree form of many
// paths that shares one matcher, a path set, or a path link map followed by
// references through it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "TkArchiveFuzz.h"

#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "fuzz/TkPathFuzzModel.h"
#include "memory/LcUMemory.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathSet.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"
#include "node/LcOcShape.h"
#include "attribute/LcOaTransform.h"

namespace
{

constexpr int kMaxEntries = 64;
// Small enough that alike candidates cannot make one input slow.
constexpr std::int64_t kProbeBudget = 20000;

LcOaPartition *Start()
{
    TkFuzzStartQuiet();
    LcOaArchive::Initialise();
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    return TkPathFuzzModel::Make(nullptr, 1);
}

// The model is made before the first input and freed at exit, so that the
// leak checks see neither its making as an input's nor its keeping as a
// leak.
LcOaPartition *g_model = nullptr;

void Stop()
{
    if (g_model)
        g_model->Unref();
    g_model = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_model = Start();
    std::atexit(Stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_model)
        LLVMFuzzerInitialize(nullptr, nullptr);
    LcOaPartition *model = g_model;
    std::vector<unsigned char> bytes(data, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    archive.GetZFilter()->SetReadLimit(16 << 20);
    if (!archive.BeginRead(0))
        return 0;
    LcUReadStream *stream = archive.GetReadStream();
    for (int i = 0; i < kMaxEntries && !stream->IsError(); ++i) {
        unsigned kind = stream->ReadEnum();
        if (stream->IsError())
            break;
        LcOaTempPath path;
        if (kind == 0) {
            path.ReadContentsImplicit(model, stream, 0);
        } else if (kind == 1) {
            LcOaBasePath::ReadImplicitTK3(model, stream, &path, LcOaBasePath::ImplicitReadRejectAmbiguous);
        } else if (kind == 2) {
            LcOaImplicitPathMatcher matcher(model->GetRootLink(), LcOaBasePath::ImplicitReadPartial,
                                            stream->GetCurrentReadVersion(), 32);
            matcher.SetProbeBudget(kProbeBudget);
            matcher.ReadPathHeader(stream);
            matcher.ReadTree(stream, [&](int, const LcOaTempPath &best, LcOaBasePath::ImplicitMatch) {
                if (!best.IsEmpty() && best.GetHead() != model)
                    __builtin_trap();
            });
        } else if (kind == 3) {
            LcOaPathSet set;
            set.ReadContentsImplicit(model, stream, 0);
            for (LcOaPathSetIt it = set.Begin(); it.IsValid(); ++it)
                if (it->GetHead() != model)
                    __builtin_trap();
        } else if (kind == 4) {
            LcOaPathLinkMap map(model->GetRootLink());
            map.ReadContentsImplicit(stream, 0);
            LcUConstPtrVector<LcOaPathLink> links;
            map.ReadPathLinks(stream, &links, 0);
            LcOaBasePath::ImplicitMatch match = LcOaBasePath::ImplicitNone;
            map.ReadNode(stream, &match);
            for (int l = 0; l < links.Size(); ++l)
                if (links[l] && links[l]->GetHeadLink() != model->GetRootLink())
                    __builtin_trap();
        } else {
            break;
        }
        if (!path.IsEmpty() && path.GetHead() != model)
            __builtin_trap();
    }
    archive.EndRead(0);
    return 0;
}
