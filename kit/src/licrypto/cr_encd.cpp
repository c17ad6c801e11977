// The encoder: the one way the kit enciphers and deciphers memory. Blocks
// are processed each on its own (no chaining, whatever init vector is set);
// a partial last block is padded and followed by a count byte. Each start
// makes one session key, which one processing call uses up.
#include "cr_encd.h"

#include <cstdio>
#include <cstring>
#include <string.h>

namespace
{

void Message(const char *text)
{
    RlCryptoMessage(text);
}

void FreeWiped(unsigned char *&buffer, LtNat32 size)
{
    if (buffer) {
        explicit_bzero(buffer, size);
        LiDeallocate(buffer);
        buffer = nullptr;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

LtNat32 LcEncryptionAlg::GetOutputSize(LtNat32 direction, LtNat32 length, const void *data) const
{
    uint64_t in = GetInputBlockSize(), out = GetOutputBlockSize(), n = length;
    uint64_t size;
    if (direction == 1) {
        size = n % in == 0 ? n / in * out : (n / in + 1) * out + 1;
    } else {
        if (n < out)
            return 0;
        size = n / out * in;
        if (n % out) {
            // Only one count byte may follow the blocks, and it must name
            // between 1 and block size - 1 missing bytes.
            if (n % out != 1 || !data)
                return 0;
            unsigned count = static_cast<const unsigned char *>(data)[n - 1];
            if (count == 0 || count >= in)
                return 0;
            size -= count;
        }
    }
    return size > 0xFFFFFFFFu ? 0 : static_cast<LtNat32>(size);
}

LcEncoder::~LcEncoder()
{
    DropSessionKey();
    LtNat32 size = m_algorithm ? m_algorithm->GetKeySize() : 0;
    FreeWiped(m_workingVector, size);
    FreeWiped(m_givenVector, size);
    delete m_algorithm;
}

void LcEncoder::DropSessionKey()
{
    if (m_sessionKey && m_algorithm)
        m_algorithm->DestroySessionKey(m_sessionKey);
    m_sessionKey = nullptr;
    explicit_bzero(m_keyBytes, sizeof m_keyBytes);
    m_keyLength = 0;
}

bool LcEncoder::HoldsKey(LtNat32 direction, LtNat32 length, const unsigned char *bytes) const
{
    return m_sessionKey && m_keyLength != 0 && direction == m_keyDirection && length == m_keyLength &&
           bytes && std::memcmp(bytes, m_keyBytes, length) == 0;
}

LtStatus LcEncoder::StartFromBytes(LtNat32 length, const unsigned char *bytes)
{
    LtStatus status = 0;
    m_sessionKey = m_algorithm->CreateSessionKey(m_direction, length, bytes, &status);
    if (!m_sessionKey && !status)
        status = 0x20000006;
    if (m_sessionKey && bytes && length <= sizeof m_keyBytes) {
        std::memcpy(m_keyBytes, bytes, length);
        m_keyLength = length;
        m_keyDirection = m_direction;
    }
    return status;
}

LtStatus LcEncoder::StartWithBuiltInKey(LtNat32 direction, LtNat32 length, const unsigned char *bytes)
{
    m_direction = direction;
    DropSessionKey();
    if (!m_algorithm)
        return 0x40000022;
    LtStatus status = 0;
    m_sessionKey = m_algorithm->CreateBuiltInSessionKey(m_direction, length, bytes, &status);
    if (!m_sessionKey && !status)
        status = 0x20000006;
    return status;
}

LtStatus LcEncoder::StartFromId(LtNat32 id)
{
    m_sessionKey = RlCryptoMakeSessionKey(m_algorithm, id, m_direction);
    return m_sessionKey ? 0 : 0x40000002;
}

LtStatus LcEncoder::start(LtNat32 direction, LtNat32 keyType, const LtData *descriptor)
{
    if (keyType == 1 && descriptor &&
        HoldsKey(direction, descriptor->value.arr.count,
                 static_cast<const unsigned char *>(descriptor->value.arr.elements))) {
        m_direction = direction;
        return 0;
    }
    m_direction = direction;
    DropSessionKey();
    if (!m_algorithm)
        return 0x40000022;
    if (keyType != 0 && !descriptor)
        return 0x40000012;
    switch (keyType) {
    case 0:
        return 0;
    case 1:
        return StartFromBytes(descriptor->value.arr.count,
                              static_cast<const unsigned char *>(descriptor->value.arr.elements));
    case 2: {
        const char *text = descriptor->value.str;
        size_t digits = text ? std::strlen(text) : 0;
        if (digits == 0 || digits % 2 || digits / 2 > 256)
            return 0x40000012;
        unsigned char bytes[256];
        LtStatus status = RlCryptoHexToBytes(text, static_cast<LtNat32>(digits / 2), bytes);
        if (status == 0)
            status = StartFromBytes(static_cast<LtNat32>(digits / 2), bytes);
        explicit_bzero(bytes, sizeof bytes);
        return status;
    }
    case 3:
        return StartFromId(descriptor->value.n32);
    case 4: {
        LtNat32 id = descriptor->value.str ? RlCryptoGetKeyIdByName(descriptor->value.str) : LI_KEY_ID_NONE;
        if (id == LI_KEY_ID_NONE) {
            Message("LcEncoder::start invalid key name.");
            return 0x40000002;
        }
        return StartFromId(id);
    }
    case 5: {
        const char *name = descriptor[0].value.str;
        if (name && RlCryptoGetKeyIdByName(name) != LI_KEY_ID_NONE)
            return StartFromId(RlCryptoGetKeyIdByName(name));
        LtNat32 id = RlCryptoNewKeyId();
        LtStatus status =
            RlCryptoAddKey(m_algorithm->GetId(), name, id, LI_CRYPTO_KEY_ENCRYPTED, &descriptor[2]);
        if (status)
            return status;
        return StartFromId(id);
    }
    default:
        return 0x40000102;
    }
}

LtStatus LcEncoder::SetInitVector(LtNat32 size, const void *bytes)
{
    if (!m_algorithm)
        return 0x40000022;
    LtNat32 keySize = m_algorithm->GetKeySize();
    FreeWiped(m_workingVector, keySize);
    if (size == 0) {
        if (!m_givenVector || !(m_workingVector = static_cast<unsigned char *>(LiAllocate(keySize))))
            return 0x40000002;
        std::memcpy(m_workingVector, m_givenVector, keySize);
        return 0;
    }
    FreeWiped(m_givenVector, keySize);
    if (size != keySize || !bytes)
        return 0x40000012;
    m_workingVector = static_cast<unsigned char *>(LiAllocate(keySize));
    m_givenVector = static_cast<unsigned char *>(LiAllocate(keySize));
    if (!m_workingVector || !m_givenVector) {
        FreeWiped(m_workingVector, keySize);
        FreeWiped(m_givenVector, keySize);
        return 0x40000002;
    }
    std::memcpy(m_workingVector, bytes, keySize);
    std::memcpy(m_givenVector, bytes, keySize);
    return 0;
}

LtStatus LcEncoder::ProcessMem(LtNat32 length, const void *data, LtNat32 *outLength, void **outBytes)
{
    if (!data || !outBytes || !outLength)
        return 0x40000012;
    *outBytes = nullptr;
    *outLength = 0;
    if (!m_algorithm)
        return 0x40000022;
    // A start that made no key (type 0, a failed start, or a key already
    // used by an earlier call) leaves nothing to process with.
    if (!m_sessionKey || (m_direction != 1 && m_direction != 2))
        return 0x40000002;
    const auto *in = static_cast<const unsigned char *>(data);
    LtNat32 bin = m_algorithm->GetInputBlockSize(), bout = m_algorithm->GetOutputBlockSize();
    LtNat32 size = m_algorithm->GetOutputSize(m_direction, length, data);
    if (m_direction == 2 && size == 0) {
        DropSessionKey();
        return 0x40000012;
    }
    auto *out = static_cast<unsigned char *>(LiAllocate(size ? size : 1));
    if (!out) {
        DropSessionKey();
        return 0x20000006;
    }
    if (m_direction == 1) {
        LtNat32 whole = length / bin, rest = length % bin;
        for (LtNat32 b = 0; b < whole; ++b)
            m_algorithm->EncipherBlock(m_sessionKey, in + b * bin, out + b * bout);
        if (rest)
            m_algorithm->EncipherLastBlock(m_sessionKey, rest, in + whole * bin, out + whole * bout);
    } else {
        LtNat32 blocks = length / bout;
        for (LtNat32 b = 0; b + 1 < blocks; ++b)
            m_algorithm->DecipherBlock(m_sessionKey, in + b * bout, out + b * bin);
        unsigned char scratch[32];
        m_algorithm->DecipherBlock(m_sessionKey, in + (blocks - 1) * bout, scratch);
        LtNat32 tail = size % bin ? size % bin : bin;
        std::memcpy(out + size - tail, scratch, tail);
        explicit_bzero(scratch, sizeof scratch);
    }
    *outBytes = out;
    *outLength = size;
    DropSessionKey();
    return 0;
}

LtStatus RlCryptoHexToBytes(const char *text, LtNat32 count, unsigned char *out)
{
    if (!text || !out)
        return 0x40000012;
    for (LtNat32 i = 0; i < count; ++i) {
        int high = HexDigit(text[2 * i]);
        int low = high < 0 ? -1 : HexDigit(text[2 * i + 1]);
        if (low < 0)
            return 0x40000012;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return 0;
}

LtStatus RlCryptoBytesToHex(LtNat32 count, const void *bytes, char **text)
{
    if (!text || (count && !bytes))
        return 0x40000012;
    static const char digits[] = "0123456789ABCDEF";
    auto *out = static_cast<char *>(LiAllocate(uint64_t(count) * 2 + 1));
    if (!out)
        return 0x20000006;
    const auto *in = static_cast<const unsigned char *>(bytes);
    for (LtNat32 i = 0; i < count; ++i) {
        out[2 * i] = digits[in[i] >> 4];
        out[2 * i + 1] = digits[in[i] & 15];
    }
    out[uint64_t(count) * 2] = '\0';
    *text = out;
    return 0;
}

LtEncoder RlEncoderCreate(LtNat32 algorithm)
{
    LcEncryptionAlg *alg = nullptr;
    if (algorithm == kCryptoAes128)
        alg = RlAes128Create();
    else if (algorithm == kCryptoBlowfish)
        alg = RlBlowfishCreate();
    else {
        char text[128];
        std::snprintf(text, sizeof text,
                      "RlEncoderCreate invalid call (encryption algorithm with ID = %i not yet implemented).",
                      static_cast<int>(algorithm));
        Message(text);
        return nullptr;
    }
    auto *encoder = new LcEncoder(alg);
    if (!encoder)
        delete alg;
    return encoder;
}

LtStatus RlEncoderDestroy(LtEncoder encoder)
{
    delete encoder;
    return 0;
}

LtStatus RlEncoderStart(LtEncoder encoder, LtNat32 direction, LtNat32 keyType, const LtData *descriptor)
{
    if (!encoder) {
        Message("RlEncoderStart called with LtEncoder enc equal to NULL");
        return 0x40000012;
    }
    return encoder->start(direction, keyType, descriptor);
}

LtStatus RlEncoderSetInitVector(LtEncoder encoder, LtNat32 size, const void *bytes)
{
    if (!encoder) {
        Message("RlEncoderSetInitVector called with LtEncoder enc equal to NULL");
        return 0x40000012;
    }
    return encoder->SetInitVector(size, bytes);
}

int32_t RlEncoderGetAlgId(LtEncoder encoder)
{
    if (!encoder) {
        Message("RlEncoderGetAlgId called with LtEncoder enc equal to NULL");
        return -1;
    }
    return encoder->Algorithm() ? static_cast<int32_t>(encoder->Algorithm()->GetId()) : -1;
}

LtNat32 RlEncoderGetOutputSize(LtEncoder encoder, LtNat32 length, const void *data)
{
    if (!encoder) {
        Message("RlEncoderGetOutputSize called with LtEncoder enc equal to NULL");
        return 0;
    }
    if (!encoder->Algorithm() || encoder->Direction() == 0)
        return 0;
    return encoder->Algorithm()->GetOutputSize(encoder->Direction(), length, data);
}

LtStatus RlEncoderProcessMem(LtEncoder encoder, LtNat32 length, const void *data, LtNat32 *outLength,
                             void **outBytes)
{
    if (!encoder) {
        Message("RlEncoderProcessMem called with LtEncoder enc equal to NULL");
        return 0x40000012;
    }
    return encoder->ProcessMem(length, data, outLength, outBytes);
}

LtStatus RlEncoderProcessText(LtEncoder encoder, const char *text, char **out)
{
    if (!encoder) {
        Message("RlEncoderProcessText called with LtEncoder enc equal to NULL");
        return 0x40000012;
    }
    if (!text || !out)
        return 0x40000012;
    *out = nullptr;
    if (!encoder->Algorithm())
        return 0x40000022;
    void *processed = nullptr;
    LtNat32 length = 0;
    LtStatus status;
    if (encoder->Direction() == 1) {
        status = encoder->ProcessMem(static_cast<LtNat32>(std::strlen(text)), text, &length, &processed);
        if (status)
            return status;
        char *encoded = nullptr;
        status = RlBase64Encode(length, processed, &encoded);
        LiDeallocate(processed);
        if (status)
            return status;
        *out = encoded;
        return 0;
    }
    void *decoded = nullptr;
    LtNat32 decodedLength = 0;
    if ((status = RlBase64Decode(text, &decodedLength, &decoded)) != 0)
        return status;
    status = encoder->ProcessMem(decodedLength, decoded ? decoded : "", &length, &processed);
    LiDeallocate(decoded);
    if (status)
        return status;
    auto *result = static_cast<char *>(LiAllocate(uint64_t(length) + 1));
    if (!result) {
        LiDeallocate(processed);
        return 0x20000006;
    }
    std::memcpy(result, processed, length);
    result[length] = '\0';
    LiDeallocate(processed);
    *out = result;
    return 0;
}

LtStatus RlEncoderProcessByte(LtEncoder encoder, LtNat32, unsigned char in, unsigned char *out)
{
    if (!encoder) {
        Message("RlEncoderProcessByte called with LtEncoder enc equal to NULL");
        return 0x40000012;
    }
    if (out)
        *out = in;
    return 0x102;
}
