// Feeds arbitrary bytes to the readers of the module's material records, at
// every document version and write action, over the kit as the module
// starts it: the material dictionary in a document over a small model, one
// material record, one shader-entity record, material library lists
// appended and merged, and the older dictionary form behind a path map.
// The first byte chooses the reader, the second the version (0 to 72), the
// third the action (0 to 6); the rest is the data. A reader must end with a
// sound object or a failed stream, never crash, and what a dictionary kept
// must write again and read back as many materials and assignments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MaterialTestModel.h"
#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "material/LcOwShaderEntity.h"
#include "pathset/LcOaPathMap.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

// The kit's start and stop, which the element keeps to its friends.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
};

namespace
{

constexpr int kLatestVersion = 72, kActions = 7, kFirstSingleEntityVersion = 54;
MaterialTestModel *g_model = nullptr;
// The run's own folder for the user's settings, state and cache.
char g_folder[] = "/tmp/zurender-fuzz-XXXXXX";

// The kit stays up to the end of the process: its stop at exit would run
// after the thread-local state it keeps has gone.
void Stop()
{
    delete g_model;
    g_model = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// A read of bytes at version through body, as one element stream.
void ReadRaw(const uint8_t *data, size_t size, int version, void (*body)(LcUReadStream *, int), int action)
{
    std::string copy(reinterpret_cast<const char *>(data), size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(copy.data()), (int)copy.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream in(&buffer);
    if (!in.Begin(0, 0))
        return;
    in.SetCurrentReadVersion(version);
    body(&in, action);
    in.End(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TkFuzzStartQuiet();
    if (!mkdtemp(g_folder))
        std::abort();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TK_MACHINE_CONFIG"})
        setenv(name, g_folder, 1);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOwUtil::Initialise();
    LcUWideStringBuffer dir;
    dir.SetFromUTF8String(ZURTKIT_LIBRARY_DIR);
    if (LcOwVistrelElementKitAccess::Initialise(dir.GetString()) != 0)
        std::abort();
    g_model = new MaterialTestModel;
    std::atexit(Stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_model)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size < 3)
        return 0;
    const int reader = data[0] % 6, version = data[1] % (kLatestVersion + 1), action = data[2] % kActions;
    data += 3;
    size -= 3;
    const auto act = static_cast<LcOpElementRWContext::Action>(action);
    switch (reader) {
    case 0: {
        LcOwMaterialDict dict;
        int read = 0;
        const int error = g_model->Read(std::string(reinterpret_cast<const char *>(data), size), act,
                                        [&](LcOpElementReadContext *context) {
                                            read = context->GetStream()->GetCurrentReadVersion();
                                            dict.ReadContents(context->GetStream(), act);
                                        });
        // Documents before 54 hold their entities as kit sequences the kit
        // leaves open on the stream; the round trip is asked of later ones.
        if (error != 0 || read < kFirstSingleEntityVersion)
            return 0;
        // Kept whole: it writes again and reads back alike.
        const std::string again = g_model->Write(
            kLatestVersion, LcOpElementRWContext::eACTION_COPY, [&](LcOpElementWriteContext *context) {
                dict.WriteContents(context->GetStream(), LcOpElementRWContext::eACTION_COPY);
            });
        LcOwMaterialDict back;
        if (again.empty() ||
            g_model->Read(again, LcOpElementRWContext::eACTION_COPY,
                          [&](LcOpElementReadContext *context) {
                              back.ReadContents(context->GetStream(), LcOpElementRWContext::eACTION_COPY);
                          }) != 0 ||
            back.GetNumMaterials() != dict.GetNumMaterials() ||
            back.GetNumMappings() != dict.GetNumMappings())
            std::abort();
        break;
    }
    case 5: {
        // The older form behind the element's path map.
        LcOwMaterialDict dict;
        g_model->Read(std::string(reinterpret_cast<const char *>(data), size), act,
                      [&](LcOpElementReadContext *context) {
                          LcOaPathMap map;
                          map.ReadContentsImplicit(g_model->m_partition, context->GetStream(), 0);
                          if (!context->GetStream()->IsError())
                              dict.ReadTK3(context->GetStream(), context, &map);
                      });
        break;
    }
    case 1:
        ReadRaw(
            data, size, version,
            [](LcUReadStream *in, int a) {
                LcOwMaterial material;
                material.ReadContents(in, static_cast<LcOpElementRWContext::Action>(a),
                                      LcOwSerialize::eHINT_SINGLE);
            },
            action);
        break;
    case 2:
        ReadRaw(
            data, size, version,
            [](LcUReadStream *in, int a) {
                LcOwShaderEntity shader;
                shader.ReadContents(in, static_cast<LcOpElementRWContext::Action>(a),
                                    LcOwSerialize::eHINT_SINGLE);
            },
            action);
        break;
    case 3:
        ReadRaw(
            data, size, version,
            [](LcUReadStream *in, int) {
                LcOwMaterialDict dict;
                const std::u16string qualifier = u"library";
                dict.ReadAppendMaterialList(in, reinterpret_cast<const unsigned short *>(qualifier.c_str()));
            },
            action);
        break;
    default:
        ReadRaw(
            data, size, version, [](LcUReadStream *in, int) { LcOwMaterialDict().ReadMergeMaterialList(in); },
            action);
        break;
    }
    return 0;
}
