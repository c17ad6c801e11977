// SHA-512 over nettle; contexts come from the module's free list.
#include "cr_vars.h"

#include <nettle/sha2.h>
#include <string.h>

// Wraps nettle's SHA-512 in contexts drawn from the free list in the module state. A context
// passes through Init, then Update or Transform as often as needed, then Final, and goes back
// through ContextFree; RlSha512Digest runs that sequence for one buffer.
struct RlSha512Context
{
    sha512_ctx ctx;
};

RlSha512Context *RlSha512ContextAllocate()
{
    RlFreeList *list = RlCryptoState().shaContexts;
    return list ? static_cast<RlSha512Context *>(LiFreeListAllocate(list)) : nullptr;
}

void RlSha512ContextFree(RlSha512Context *context)
{
    if (!context)
        return;
    // Wiped before the list takes it back, since the state derives from the hashed bytes;
    // explicit_bzero is not optimised away as a dead store.
    explicit_bzero(context, sizeof *context);
    LiFreeListDeallocate(RlCryptoState().shaContexts, context);
}

void RlSha512Init(RlSha512Context *context)
{
    sha512_init(&context->ctx);
}

void RlSha512Update(RlSha512Context *context, const void *bytes, size_t length)
{
    sha512_update(&context->ctx, length, static_cast<const uint8_t *>(bytes));
}

void RlSha512Transform(RlSha512Context *context, const unsigned char block[128])
{
    sha512_update(&context->ctx, 128, block);
}

// nettle's sha512_digest also resets the context, so it can start another message without Init.
void RlSha512Final(RlSha512Context *context, unsigned char digest[64])
{
    sha512_digest(&context->ctx, SHA512_DIGEST_SIZE, digest);
}

LtStatus RlSha512Digest(const void *bytes, size_t length, unsigned char digest[64])
{
    RlSha512Context *context = RlSha512ContextAllocate();
    if (!context)
        return 0x20000006;
    RlSha512Init(context);
    RlSha512Update(context, bytes, length);
    RlSha512Final(context, digest);
    RlSha512ContextFree(context);
    return 0;
}

LtNat32 RlSha512ContextSize()
{
    return sizeof(RlSha512Context);
}
