// The crypto module's state: the generators it made, the SHA-512 context
// list, the key store and the buffers its operations hand out.
#pragma once

#include "licrypto.h"
#include "limemman.h"

struct RlCryptoKey
{
    LtNat32 id;
    char *name;
    LtNat32 algorithm;
    char *stored;
    bool removed;
    LtNat32 dependants;
    RlCryptoKey *encipheringKey;
    RlCryptoKey *previous, *next;
};

struct RlCryptoModuleState
{
    RlIsaac *generators = nullptr;
    RlFreeList *shaContexts = nullptr;
    RlBinaryTree *index = nullptr;
    RlCryptoKey *first = nullptr;
    LtNat32 liveKeys = 0;
    RlIsaac *generator = nullptr;
    // Buffers handed to callers; the next call of the same operation
    // overwrites them. Those that hold key material are wiped at the end.
    unsigned char keyBytes[256];
    unsigned char randomBytes[256];
    unsigned char randomVector[256];
    unsigned char exportBytes[258];
    char nameBuffer[513];
    char exportText[512];
    char digestText[128];
};

RlCryptoModuleState &RlCryptoState();
LtNat32 RlSha512ContextSize();
