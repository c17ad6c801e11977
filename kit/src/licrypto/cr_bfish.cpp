// Blowfish (id 4, "RLD:Blowfish"): 8-byte blocks, keys of 1 to 56 bytes.
#include "cr_bfish.h"
#include "cr_encd.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string.h>

namespace
{

constexpr LtNat32 kBlock = 8;
// Also the size of the key copy in each cache entry, so a longer key must be refused before it
// gets there.
constexpr LtNat32 kMaxKeyBytes = 56;

class LcBlowfishSessionKey : public LcSessionKey
{
public:
    ~LcBlowfishSessionKey() override { explicit_bzero(&words, sizeof words); }
    // The whole schedule, 18 subkeys and four boxes, 4168 bytes. It is a plain struct so that it
    // can be copied by assignment from the cache and wiped in one call.
    struct Words
    {
        uint32_t p[18];
        uint32_t s[4][256];
    } words;
};

// Each byte of x picks a word from its own box. The additions wrap at 32 bits, and the order add,
// XOR, add is part of the cipher.
inline uint32_t F(const LcBlowfishSessionKey::Words &k, uint32_t x)
{
    return ((k.s[0][x >> 24] + k.s[1][(x >> 16) & 0xFF]) ^ k.s[2][(x >> 8) & 0xFF]) + k.s[3][x & 0xFF];
}

// Two rounds per pass with the halves trading roles, which saves the swap after each round. The
// crossing that remains is made at the end, where left takes r and right takes l.
void Encipher(const LcBlowfishSessionKey::Words &k, uint32_t &left, uint32_t &right)
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= k.p[i];
        r ^= F(k, l);
        r ^= k.p[i + 1];
        l ^= F(k, r);
    }
    l ^= k.p[16];
    r ^= k.p[17];
    left = r;
    right = l;
}

// The same rounds with the subkeys taken backwards, from 17 down to 0. The boxes are used
// unchanged, so one schedule serves both directions.
void Decipher(const LcBlowfishSessionKey::Words &k, uint32_t &left, uint32_t &right)
{
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= k.p[i];
        r ^= F(k, l);
        r ^= k.p[i - 1];
        l ^= F(k, r);
    }
    l ^= k.p[1];
    r ^= k.p[0];
    left = r;
    right = l;
}

// Data is read low byte first, so 01 02 03 04 becomes 0x04030201, while MakeSchedule takes key
// bytes high byte first. Changing either order changes the ciphertext.
inline uint32_t Le32(const unsigned char *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void PutLe32(uint32_t w, unsigned char *b)
{
    b[0] = static_cast<unsigned char>(w);
    b[1] = static_cast<unsigned char>(w >> 8);
    b[2] = static_cast<unsigned char>(w >> 16);
    b[3] = static_cast<unsigned char>(w >> 24);
}

// Sorts a copy, because the order of the words in the box itself is part of the schedule; equal
// words then lie side by side.
bool HasRepeatedWord(const uint32_t box[256])
{
    uint32_t sorted[256];
    std::memcpy(sorted, box, sizeof sorted);
    std::sort(sorted, sorted + 256);
    return std::adjacent_find(sorted, sorted + 256) != sorted + 256;
}

// Schedules of the built-in keys met. Archives are enciphered with one of
// the kit's built-in keys (32 of them are Blowfish keys), and a schedule
// costs 521 encipherments and a sort of each box, so a built-in key met
// again copies the schedule made for it before. Keys given as bytes (the
// random key of each archive, a user's key) get a schedule of their own
// that goes with their session key: nothing of them is kept here. The
// copies are wiped when the key store is reset and when the crypto module
// stops.
struct ScheduleCache
{
    static constexpr int kEntries = 32;
    struct Entry
    {
        // Zero marks an empty entry. No lookup matches it, since NewKey refuses keys of length 0.
        LtNat32 length = 0;
        unsigned char bytes[kMaxKeyBytes];
        LcBlowfishSessionKey::Words words;
    };
    // Guards the entries and next.
    std::mutex lock;
    Entry entries[kEntries];
    int next = 0; // the entry a new key replaces, in turn
};

ScheduleCache &Cache()
{
    static ScheduleCache cache;
    return cache;
}

// XORs the key into the P words, repeating it as often as needed: the key 01 02 03 gives
// 0x01020301, then 0x02030102. The length must not be 0, as it is the divisor.
void MakeSchedule(LcBlowfishSessionKey::Words &k, LtNat32 length, const unsigned char *bytes)
{
    std::memcpy(k.p, kBlowfishInitialP, sizeof k.p);
    std::memcpy(k.s, kBlowfishInitialS, sizeof k.s);
    for (LtNat32 i = 0, j = 0; i < 18; ++i) {
        uint32_t w = 0;
        for (int b = 0; b < 4; ++b, j = (j + 1) % length)
            w = w << 8 | bytes[j];
        k.p[i] ^= w;
    }
    // One chained pair runs through P and then the four boxes, each result being stored before the
    // next encipherment uses the changed schedule. That is 9 + 512 = 521 steps whose order can't
    // be altered.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        Encipher(k, l, r);
        k.p[i] = l;
        k.p[i + 1] = r;
    }
    for (auto &box : k.s)
        for (int i = 0; i < 256; i += 2) {
            Encipher(k, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    for (const auto &box : k.s)
        if (HasRepeatedWord(box)) {
            // A box with a repeated word is only reported, once per schedule; the key is used all
            // the same.
            RlCryptoMessage("Blowfish weak key found.");
            break;
        }
}

class LcBlowfish : public LcEncryptionAlg
{
public:
    // The direction is ignored, as one schedule does for both. This path stays clear of the cache,
    // so keys given as bytes leave nothing there.
    LcSessionKey *CreateSessionKey(LtNat32, LtNat32 length, const unsigned char *bytes,
                                   LtStatus *status) override
    {
        LcBlowfishSessionKey *key = NewKey(length, bytes, status);
        if (key) {
            MakeSchedule(key->words, length, bytes);
            *status = 0;
        }
        return key;
    }
    LcSessionKey *CreateBuiltInSessionKey(LtNat32, LtNat32 length, const unsigned char *bytes,
                                          LtStatus *status) override
    {
        // Comes before the lookup because it checks the length and pointer that the comparison
        // below relies on.
        LcBlowfishSessionKey *key = NewKey(length, bytes, status);
        if (!key)
            return nullptr;
        ScheduleCache &cache = Cache();
        // Held while a schedule is made, and so during RlCryptoMessage, which must not call back
        // into the cache: std::mutex can't be locked twice by one thread.
        std::lock_guard<std::mutex> hold(cache.lock);
        ScheduleCache::Entry *found = nullptr;
        for (auto &entry : cache.entries)
            if (entry.length == length && std::memcmp(entry.bytes, bytes, length) == 0) {
                found = &entry;
                break;
            }
        if (!found) {
            // Entries are replaced in rotation, however recently they were used.
            found = &cache.entries[cache.next];
            cache.next = (cache.next + 1) % ScheduleCache::kEntries;
            MakeSchedule(found->words, length, bytes);
            std::memcpy(found->bytes, bytes, length);
            found->length = length;
        }
        // Copied under the lock, so a later replacement or wipe of the entry doesn't reach this
        // session key.
        key->words = found->words;
        *status = 0;
        return key;
    }
    void EncipherBlock(LcSessionKey *key, const unsigned char *in, unsigned char *out) override
    {
        uint32_t l = Le32(in), r = Le32(in + 4);
        Encipher(static_cast<LcBlowfishSessionKey *>(key)->words, l, r);
        PutLe32(l, out);
        PutLe32(r, out + 4);
    }
    // With 5 bytes ending in 0x10 the fill is 0x10 ^ 1 = 0x11, 0x11 ^ 2 = 0x13 and 0x13 ^ 3 =
    // 0x10, and the count 3 follows in clear. So out needs 9 bytes, and count must be at least 1.
    void EncipherLastBlock(LcSessionKey *key, LtNat32 count, const unsigned char *in,
                           unsigned char *out) override
    {
        unsigned char block[kBlock];
        std::memcpy(block, in, count);
        // Each missing byte is the one before it XOR its index within its half.
        for (LtNat32 i = count; i < kBlock; ++i)
            block[i] = static_cast<unsigned char>(block[i - 1] ^ (i % 4));
        EncipherBlock(key, block, out);
        out[kBlock] = static_cast<unsigned char>(kBlock - count);
    }
    void DecipherBlock(LcSessionKey *key, const unsigned char *in, unsigned char *out) override
    {
        uint32_t l = Le32(in), r = Le32(in + 4);
        Decipher(static_cast<LcBlowfishSessionKey *>(key)->words, l, r);
        PutLe32(l, out);
        PutLe32(r, out + 4);
    }
    const char *GetName() const override { return "RLD:Blowfish"; }
    LtNat32 GetId() const override { return kCryptoBlowfish; }
    LtNat32 GetInputBlockSize() const override { return kBlock; }
    LtNat32 GetOutputBlockSize() const override { return kBlock; }

private:
    // Checks the arguments and gives a key whose words aren't filled in yet. On success the status
    // is left for the caller to set once the schedule is there.
    static LcBlowfishSessionKey *NewKey(LtNat32 length, const unsigned char *bytes, LtStatus *status)
    {
        if (length == 0 || length > kMaxKeyBytes || !bytes) {
            *status = 0x40000012;
            return nullptr;
        }
        auto *key = new LcBlowfishSessionKey;
        if (!key)
            *status = 0x20000006;
        return key;
    }
};

} // namespace

// Wipes the cached keys and schedules. Setting the length to 0 makes an entry empty for the lookup
// and the count. Session keys already handed out hold their own copies and go on working.
void RlBlowfishForgetSchedule()
{
    ScheduleCache &cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    for (auto &entry : cache.entries) {
        explicit_bzero(entry.bytes, sizeof entry.bytes);
        explicit_bzero(&entry.words, sizeof entry.words);
        entry.length = 0;
    }
    cache.next = 0;
}

// Counts the entries in use, which are those with a nonzero length.
LtNat32 RlBlowfishKeptSchedules()
{
    ScheduleCache &cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    LtNat32 count = 0;
    for (const auto &entry : cache.entries)
        count += entry.length != 0;
    return count;
}

LcEncryptionAlg *RlBlowfishCreate()
{
    return new LcBlowfish;
}
