// Shader and material export and import as printable text: the object is
// written to a memory object stream as one (kind, object) pair, kind 64 for
// a shader instance and 65 for a material, and the stream's bytes become
// Base64 text with CR LF after every 72 characters. Import decodes the text
// into a new memory stream and reads the object back. The stream calls are
// the archive module's, reached through the kit's callback table; every
// path that makes a stream releases it.
#include "LcArchiveValue.h"
#include "LcDataSourceMemory.h"
#include "licrypto.h"
#include "limemman.h"
#include "sd_vars.h"

namespace
{

constexpr int32_t kShaderKind = 64;
constexpr int32_t kMaterialKind = 65;
constexpr LtStatus kNoInstance = 18;
constexpr LtStatus kNoHooks = 0x20000102;
constexpr LtStatus kNoStream = 0x40000006;

struct StreamHooks
{
    LtStatus (*read)(LcDataSource *source, RlArchiveValue *out);
    LtStatus (*write)(LcDataSource *source, const RlArchiveValue *value);
    LcDataSource *(*create)(int text);
    LtStatus (*attach)(LcDataSourceMemory *source, const void *data, LtNat32 length);
    LtNat32 (*data)(LcDataSourceMemory *source, const void **bytes);
    LcDataSource *(*release)(LcDataSource *source);
    LtStatus (*free)(RlArchiveValue *value);
};

template <typename F>
void Take(F &slot, LtNat32 code)
{
    slot = reinterpret_cast<F>(LiCallBackGet(code));
}

bool Hooks(StreamHooks *h)
{
    Take(h->read, 0x960435);
    Take(h->write, 0x960436);
    Take(h->create, 0x960438);
    Take(h->attach, 0x960439);
    Take(h->data, 0x96043A);
    Take(h->release, 0x96043B);
    Take(h->free, 0x96044C);
    return h->read && h->write && h->create && h->attach && h->data && h->release;
}

LtStatus Export(int32_t kind, void *object, char **text)
{
    if (!text)
        return kNoInstance;
    *text = nullptr;
    if (!object)
        return kNoInstance;
    StreamHooks h{};
    if (!Hooks(&h))
        return kNoHooks;
    LcDataSource *stream = h.create(0);
    if (!stream)
        return kNoStream;
    RlArchiveValue value;
    value.code = kind;
    value.value = object;
    LtStatus status = h.write(stream, &value);
    if (status == 0) {
        const void *bytes = nullptr;
        LtNat32 length = h.data(static_cast<LcDataSourceMemory *>(stream), &bytes);
        status = RlBase64Encode(length, bytes, text);
    }
    h.release(stream);
    if (status != 0 && *text) {
        LiDeallocate(*text);
        *text = nullptr;
    }
    return status;
}

void *Import(int32_t kind, const char *text)
{
    StreamHooks h{};
    if (!text || !Hooks(&h))
        return nullptr;
    LtNat32 length = 0;
    void *bytes = nullptr;
    if (RlBase64Decode(text, &length, &bytes) != 0) {
        LiDeallocate(bytes);
        return nullptr;
    }
    LcDataSource *stream = h.create(0);
    if (!stream) {
        LiDeallocate(bytes);
        return nullptr;
    }
    LtStatus status = h.attach(static_cast<LcDataSourceMemory *>(stream), bytes, length);
    LiDeallocate(bytes);
    RlArchiveValue value;
    if (status == 0)
        status = h.read(stream, &value);
    h.release(stream);
    // Only the kind asked for is handed out: a material's text imported as
    // a shader (or the reverse) would give the caller an object of the
    // other type. Anything else the text held is freed.
    if (status != 0 || value.code != kind) {
        if (value.value && h.free)
            h.free(&value);
        return nullptr;
    }
    return value.value;
}

} // namespace

LtStatus LiShaderExport(LtShader shader, char **text)
{
    return Export(kShaderKind, shader, text);
}

LtStatus LiMaterialExport(LtMaterial material, char **text)
{
    return Export(kMaterialKind, material, text);
}

LtShader LiShaderImport(const char *text)
{
    return static_cast<LtShader>(Import(kShaderKind, text));
}

LtMaterial LiMaterialImport(const char *text)
{
    return static_cast<LtMaterial>(Import(kMaterialKind, text));
}
