// The data dictionary, the shared argument definitions shader constructors
// take their common arguments from, and the shading-context accessors that
// forward to a prototype's accessor entries.
#include "limemman.h"
#include "sd_vars.h"

namespace
{

// Keeps one dictionary record in each database state, made on first request, whose definitions
// live in a prototype that acts as its head. Adding definitions runs the ordinary prototype
// builder and adopts the pending prototype it leaves; look-up by id then searches that head's
// current parameters. Destroying the record gives back the references it accounts for and clears
// the state's pointers to it. The context accessors share only the prototype record format with
// this: they fetch a function from a prototype's entry table and call it.
LtStatus CallAccessor(RlShaderAccessor *record, LtNat32 code, void *result)
{
    if (!record || !RlIsPrototype(record->prototype))
        return 0x40000022;
    LtData entry{};
    // A failed look-up and an entry with no function are refused alike, so the call below has a
    // function to run.
    if (LiShaderPrototypeGetEntryCode(record->prototype, code, 0, &entry) != 0 || !entry.value.func)
        return 0x40000022;
    return reinterpret_cast<RlShaderAccessorFunc>(entry.value.func)(record->context, result);
}

} // namespace

RlDataDictionary *LiDataDictionaryGet(LtNat32 number)
{
    RlShaderDbState *s = RlShaderDb();
    if (!s)
        return nullptr;
    // The number is stored only when the record is made; later calls get that same record whatever
    // number they pass.
    if (!s->dictionary) {
        auto *dictionary = static_cast<RlDataDictionary *>(LiAllocate(sizeof(RlDataDictionary)));
        if (!dictionary)
            return nullptr;
        *dictionary = RlDataDictionary{nullptr, number};
        s->dictionary = dictionary;
    }
    return s->dictionary;
}

LtStatus LiDataDictionaryAdd(RlDataDictionary *dictionary, RlCollection *names, RlCollection *parameters,
                             RlCollection *histories)
{
    if (!dictionary)
        return 18;
    // A dictionary is filled once: the builder runs only while there is no head.
    if (dictionary->head)
        return 0x20000102;
    LtStatus status = RlShaderPrototypeBuild(kRlDictionaryClass, names, parameters, histories, nullptr);
    dictionary->head = RlShaderPrototypeGetPending();
    // The head stays the pending prototype, which a commit may register:
    // the dictionary holds a reference of its own so that the class table
    // and the dictionary can each release theirs.
    if (dictionary->head)
        ++dictionary->head->references;
    return status;
}

LtStatus LiDataDictionaryFindDefinition(RlDataDictionary *dictionary, LtNat32 id, RlParameter **out)
{
    if (out)
        *out = nullptr;
    if (!dictionary || !out)
        return 18;
    // An empty dictionary answers 0 with a null result, so a caller must test the result as well
    // as the status.
    _LtShaderPrototype *head = dictionary->head;
    if (!head || !head->current || !head->current->parameters)
        return 0;
    LtData key = RlDataNat32(id);
    LtNat32 position = 0;
    void *found = nullptr;
    LtStatus status = LiCollectionSearchBy(head->current->parameters, 1, &key, 0, &position, &found);
    *out = static_cast<RlParameter *>(found);
    return status;
}

LtStatus LiDataDictionaryFindHistory(RlDataDictionary *, const char *, RlCollection **out)
{
    if (out)
        *out = nullptr;
    return 0;
}

LtStatus LiDataDictionaryDestroy(RlDataDictionary *dictionary)
{
    if (!dictionary)
        return 0;
    RlShaderDbState *s = RlShaderDb();
    LtStatus status = 0;
    if (dictionary->head) {
        _LtShaderPrototype *head = dictionary->head;
        // Asked before any release, since the first one may already free the head.
        bool registered = RlShaderPrototypeIsRegistered(head);
        if (s && s->pending == head)
            s->pending = nullptr;
        status = LiShaderPrototypeDestroyInstance(head);
        // No class table will release an unregistered head, so both references go here; a
        // registered one keeps the table's.
        if (!registered)
            status |= LiShaderPrototypeDestroyInstance(head);
    }
    if (s && s->dictionary == dictionary)
        s->dictionary = nullptr;
    LiDeallocate(dictionary);
    return status;
}

void RlShaderDictionaryTerminate(RlShaderDbState *s)
{
    if (s->dictionary)
        LiDataDictionaryDestroy(s->dictionary);
    // Cleared here as well, because the destroy call clears the pointer only in the calling
    // context's state.
    s->dictionary = nullptr;
}

#define RL_DEFINE_ACCESSOR(name, code)                                                                       \
    LtStatus LiShaderContextGet##name(RlShaderAccessor *record, void *result)                                \
    {                                                                                                        \
        return CallAccessor(record, code, result);                                                           \
    }
// Each pair becomes one function: X(Ci, 100) defines LiShaderContextGetCi, which calls
// CallAccessor with code 100.
RL_SHADER_CONTEXT_ACCESSORS(RL_DEFINE_ACCESSOR)
#undef RL_DEFINE_ACCESSOR
