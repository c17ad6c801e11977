// Entry of the importer database (module 158): its context record, the
// class 5 handler that records importer plug-ins, and the questions asked
// of the importers' libraries.
#include "liplgdb.h"
#include "liplugin.h"
#include "limemman.h"
#include "pl_vars.h"
#include "ss_entry.h"

#include <cstring>
#include <dlfcn.h>

namespace
{

constexpr LtNat32 kModule = 158;
constexpr LtNat32 kTableSize = 100;

// One loaded importer library. The handle is what dlsym searches for the library's exports, and
// plugIn serves as the key by which Forget finds the entry.
struct Importer
{
    void *handle;
    RlPlugIn *plugIn;
};

// The module's state, held in the kit context under kModule. The importers list is circular and is
// held by its last node: importers->next is the first one loaded, and a null pointer means an
// empty list.
struct Record
{
    RlGenericReference *importers;
    RlPlugInHandler *handler;
    LtNat32 controls[4];
};

// The tables handed to callers; one set for the process, as callers keep
// the pointers.
const char *g_extensions[kTableSize];
// Both tables are filled with the same index, so a position in one belongs to the same importer as
// that position in the other. The next query writes over them from position 0.
const char *g_descriptions[kTableSize];

Record *Current()
{
    return static_cast<Record *>(LiContext(kModule));
}

typedef const char *(*TextFunc)(void);
typedef LtStatus (*SessionFunc)(void *session, const char *file);

void FreeImporter(void *importer)
{
    LiDeallocate(importer);
}

// A destroyed plug-in record leaves the importer list at once, so that no
// entry points at freed memory.
void Forget(RlPlugIn *plugIn)
{
    // Takes the list apart node by node and rebuilds it from the nodes that stay, which keeps
    // their order. The entry is freed with its node; the plug-in record itself is only compared,
    // not touched.
    Record *r = Current();
    if (!r)
        return;
    RlGenericReference *kept = nullptr;
    while (r->importers) {
        RlGenericReference *node = nullptr;
        r->importers = LiGenericReferenceRemove(r->importers, &node);
        if (static_cast<Importer *>(node->data)->plugIn == plugIn)
            LiGenericReferenceDestroy(node, FreeImporter);
        else
            kept = LiGenericReferenceAppend(kept, node);
    }
    r->importers = kept;
}

// The class 5 initialise function. A failing importer is answered with its
// failure, so that the plug-in module drops it (and with it its entry).
LtStatus ImporterHandler(RlPlugIn *p, LtFunc argument1, LtFunc argument2)
{
    Record *r = Current();
    if (!p || !r)
        return 18;
    LtData value{};
    if (LtStatus status = LiPlugInGetArg(p, "RLD:type", nullptr, &value))
        return status;
    // Type 0 succeeds without being recorded, type 2 goes on as a library, and other types are
    // refused with 18.
    if (value.value.n32 == 0)
        return 0;
    if (value.value.n32 != 2)
        return 18;
    if (LiPlugInGetArg(p, "RLD:handle", nullptr, &value))
        return 18;
    auto *importer = static_cast<Importer *>(LiAllocate(sizeof(Importer)));
    // The node is made only if the entry was allocated, so the single test below covers both
    // failures.
    RlGenericReference *node = importer ? LiGenericReferenceCreate(importer) : nullptr;
    if (!node) {
        LiDeallocate(importer);
        return 18;
    }
    importer->handle = value.value.ptr;
    importer->plugIn = p;
    // The entry joins the list before the library is initialised. On the failures below it stays
    // there until the plug-in record is destroyed and Forget removes it.
    r->importers = LiGenericReferenceAppend(r->importers, node);
    auto initialise =
        importer->handle
            ? reinterpret_cast<LtPlugInInitialiseFunc>(dlsym(importer->handle, "LiPlugInDLLInitialise"))
            : nullptr;
    if (!initialise)
        return 2;
    const char *name = plugin::NameOr(p, "Unknown");
    LtStatus status = initialise(p, argument1, argument2);
    if (status) {
        plugin::Post(plugin::kSeverityError, 1378, {plugin::Text(name)});
        return status;
    }
    plugin::Post(plugin::kSeverityInfo, 1377, {plugin::Text(name)});
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    Record *r = Current();
    // Codes 0x9E0001 to 0x9E0004 map to controls[0] to controls[3]; 0x9E0003, for example, reaches
    // controls[2]. The range test must come first, as the code is used directly as an index.
    if (!r || !value || code < 0x9E0001 || code > 0x9E0004)
        return 0x20000012;
    r->controls[code - 0x9E0001] = value->value.n32;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    Record *r = Current();
    if (!r || !value || code < 0x9E0001 || code > 0x9E0004)
        return 0x20000012;
    value->type = LtTypeNat32;
    value->value.n32 = r->controls[code - 0x9E0001];
    return 0;
}

LtStatus CopyRecord(void *record, void **copy)
{
    auto *c = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (!c)
        return 0x20000006;
    // A flat copy: both records then point at the same importer list and handler, and FreeRecord
    // releases the record block alone.
    std::memcpy(c, record, sizeof(Record));
    *copy = c;
    return 0;
}

LtStatus FreeRecord(void *record)
{
    LiDeallocate(record);
    return 0;
}

LtStatus Initialise()
{
    if (Current())
        return 0x20000012;
    auto *r = static_cast<Record *>(LiAllocate(sizeof(Record)));
    if (!r)
        return 0x20000006;
    std::memset(r, 0, sizeof(Record));
    r->controls[0] = 1;
    r->controls[1] = 5;
    r->controls[2] = 1;
    r->controls[3] = 20;
    LtStatus status = LiContextRegister(kModule, r, CopyRecord, FreeRecord, nullptr);
    // Only bit 2 counts as failure here. It is set in 0x20000012 and 0x20000006, for example,
    // while a status without it lets the set-up go on.
    if (status & 2) {
        LiDeallocate(r);
        return status;
    }
    r->handler = LiPlugInHandlerCreate();
    if (!r->handler)
        return 6;
    r->handler->words[plugin::kHClass] = 5;
    r->handler->words[plugin::kHLevel] = 0x1000000;
    r->handler->words[plugin::kHVersion] = 0x7040300;
    r->handler->words[plugin::kHRequired] = 0x7040300;
    r->handler->words[plugin::kHInitialise] = reinterpret_cast<uintptr_t>(ImporterHandler);
    // From here on a destroyed plug-in reports to Forget. It is hooked up before the handler is
    // set, so no importer can be recorded by this handler without it.
    RlPlugInSetForget(Forget);
    return LiPlugInHandlerSet(r->handler, 5);
}

LtStatus Terminate()
{
    Record *r = Current();
    if (!r)
        return 0x20000012;
    // Unhooked first, so Forget is no longer called while the list and the record are taken down.
    RlPlugInSetForget(nullptr);
    if (r->handler) {
        // The plug-in module must not keep a handler that is gone.
        if (LiPlugInHandlerGet(5) == r->handler)
            LiPlugInHandlerSet(nullptr, 5);
        LiPlugInHandlerDestroy(r->handler);
    }
    r->importers = LiGenericReferenceDestroy(r->importers, FreeImporter);
    LtStatus status = LiContextUnregister(kModule);
    LiDeallocate(r);
    return status;
}

LtStatus CallBacks(int, LtNat32, LtFunc *)
{
    return 18;
}

} // namespace

LtNat32 LiPlugInDBGetAvailImportDescs(const char ***extensions, const char ***descriptions)
{
    Record *r = Current();
    if (!r || (!extensions && !descriptions) || !r->importers)
        return 0;
    if (extensions)
        *extensions = g_extensions;
    if (descriptions)
        *descriptions = g_descriptions;
    LtNat32 filled = 0;
    // Starts at the oldest entry, as the list pointer names the newest.
    RlGenericReference *node = r->importers->next;
    do {
        auto *importer = static_cast<Importer *>(node->data);
        // Advanced before the tests, because continue in a do loop jumps to the condition, which
        // must already see the next node.
        node = node->next;
        if (!importer->handle)
            continue;
        auto ext = reinterpret_cast<TextFunc>(dlsym(importer->handle, "LiPlugInDLLImpFileExt"));
        auto desc = reinterpret_cast<TextFunc>(dlsym(importer->handle, "LiPlugInDLLImpFileDesc"));
        if (ext)
            g_extensions[filled] = ext();
        if (desc)
            g_descriptions[filled] = desc();
        // An importer with either export takes one position, and one with neither takes none: of
        // three importers where the second has neither, the third lands at position 1 and the
        // answer is 2.
        if (ext || desc)
            ++filled;
    } while (filled < kTableSize && node != r->importers->next);
    return filled;
}

LtStatus LiPlugInDBGetSessionFromFile(void *session, const char *file)
{
    Record *r = Current();
    if (!r || !session || !file || !r->importers)
        return 2;
    // Stays 2 if no importer exports a reader; otherwise the last reader asked decides. If the
    // first answers 18 and the second has no reader, the result is 18.
    LtStatus status = 2;
    RlGenericReference *node = r->importers->next;
    do {
        auto *importer = static_cast<Importer *>(node->data);
        node = node->next;
        auto read =
            importer->handle
                ? reinterpret_cast<SessionFunc>(dlsym(importer->handle, "LiPlugInDLLImpSessionFromFile"))
                : nullptr;
        if (!read)
            continue;
        status = read(session, file);
        // The first importer that reads the file ends the search: another
        // would read it into the same session a second time.
        if (status == 0)
            break;
    } while (node != r->importers->next);
    return status;
}

LtStatus LiEntryPlugInDataBase(LtNat32 query, LtData *answer)
{
    // These two queries are answered here with functions that do nothing, before the module table
    // is consulted. The plus sign turns each lambda into a plain function pointer, which the cast
    // needs.
    if (query == 20 || query == 21) {
        if (!answer)
            return 0x20000012;
        answer->type = LtTypeFunc;
        answer->value.func = query == 20 ? reinterpret_cast<LtFunc>(+[](const char *) {})
                                         : reinterpret_cast<LtFunc>(+[]() -> LtStatus { return 0; });
        return 0;
    }
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 158},
        .initialise = Initialise,
        .name = "lidbplg",
        .execute = [](LtNat32) -> LtStatus { return 0x100; },
        .terminate = Terminate,
        .start = []() -> LtStatus { return 0; },
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D84A},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
