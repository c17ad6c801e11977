// Hash dictionary keyed by borrowed wide text, and the unique names
// made from its keys.

#include "container/LcUWideTempStrVoidPtrDict.h"

#include "container/LcUDictOps.h"
#include "string/LcUWideStringBuffer.h"

// Forwards entry operations to LcUDictOps, treating a null m_table as empty where it is
// dereferenced here, and derives names that are not yet keys. MakeUniqueName splits a name into
// base and counter, then builds candidates in the caller's buffer and looks each one up until one
// is free. It does not enter the name it finds, so a second call before the caller enters it can
// give the same one again.
LcUWideTempStrVoidPtrDict::LcUWideTempStrVoidPtrDict() : m_table(LcUWideStrVoidPtrDictTable::Create()) {}

LcUWideTempStrVoidPtrDict::LcUWideTempStrVoidPtrDict(const LcUWideTempStrVoidPtrDict &other)
    : m_table(LcUDictOps::Copy(other.m_table))
{}

LcUWideTempStrVoidPtrDict &LcUWideTempStrVoidPtrDict::operator=(const LcUWideTempStrVoidPtrDict &other)
{
    LcUDictOps::Assign(m_table, other.m_table);
    return *this;
}

LcUWideTempStrVoidPtrDict::~LcUWideTempStrVoidPtrDict()
{
    LcUWideStrVoidPtrDictTable::Destroy(m_table);
}

int LcUWideTempStrVoidPtrDict::Enter(const unsigned short *key, void *value)
{
    return LcUDictOps::Enter(m_table, key, value);
}

void *&LcUWideTempStrVoidPtrDict::Enter(const unsigned short *key)
{
    return LcUDictOps::EnterSlot(m_table, key);
}

int LcUWideTempStrVoidPtrDict::Find(const unsigned short *key, void **value) const
{
    return LcUDictOps::Find(m_table, key, value);
}

void **LcUWideTempStrVoidPtrDict::Find(const unsigned short *key)
{
    return LcUDictOps::FindSlot(m_table, key);
}

int LcUWideTempStrVoidPtrDict::Remove(const unsigned short *key)
{
    const unsigned short *stored;
    void *value;
    return LcUDictOps::Remove(m_table, key, &stored, &value);
}

void *LcUWideTempStrVoidPtrDict::FindAndRemove(const unsigned short *key)
{
    const unsigned short *stored;
    void *value = nullptr;
    LcUDictOps::Remove(m_table, key, &stored, &value);
    return value;
}

void LcUWideTempStrVoidPtrDict::RemoveAll()
{
    if (m_table)
        m_table->RemoveAll(nullptr);
}

int LcUWideTempStrVoidPtrDict::Size() const
{
    return m_table ? static_cast<int>(m_table->Count()) : 0;
}

void LcUWideTempStrVoidPtrDict::Swap(LcUWideTempStrVoidPtrDict &other)
{
    LcUWideStrVoidPtrDictTable *table = m_table;
    m_table = other.m_table;
    other.m_table = table;
}

LcUWideStrVoidPtrDictIt LcUWideTempStrVoidPtrDict::Begin() const
{
    return LcUWideStrVoidPtrDictIt(m_table);
}

namespace
{
const unsigned short kUnnamed[] = {'?', '?', '?', 0};

int EndsInSpace(const unsigned short *text, int length)
{
    return length > 0 && text[length - 1] == ' ';
}

// out = base, a space unless base ends in one, "(", inner and ")".
void AppendBracketed(LcUWideStringBuffer *out, const unsigned short *base, int baseLength,
                     const unsigned short *inner)
{
    // out is rewritten before inner is appended, so inner must not lie in out's own text.
    out->SetString(base, baseLength);
    if (!EndsInSpace(base, baseLength))
        out->Append(static_cast<unsigned short>(' '));
    out->Append(static_cast<unsigned short>('('));
    out->Append(inner);
    out->Append(static_cast<unsigned short>(')'));
}

// The decimal text of a counter.
void CounterText(long long n, unsigned short text[24])
{
    unsigned short digits[24];
    int count = 0;
    // Digits come out lowest first and are turned round below: 120 gives 0, 2, 1. Testing after
    // the body lets 0 yield one digit. n must not be negative; the longest value has 19 digits,
    // which fits in 24 with the terminator.
    do {
        digits[count++] = static_cast<unsigned short>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = 0;
}

void Candidate(LcUWideStringBuffer *out, const unsigned short *base, int baseLength, long long n)
{
    unsigned short text[24];
    CounterText(n, text);
    AppendBracketed(out, base, baseLength, text);
}
} // namespace

int LcUWideTempStrVoidPtrDict::MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *name,
                                              const unsigned short *qualifier) const
{
    if (!LcUDictOps::Find(m_table, name, nullptr)) {
        out->SetString(name);
        return 0;
    }
    if (!name || !name[0])
        name = kUnnamed;
    int length = LcUWideString::GetLength(name);

    // A trailing counter "(d)" is taken off the base and counting goes on
    // from d. Digits are read backwards but never from the first character.
    int baseLength = length;
    long long n = 0;
    // For "Box (3)" the length is 7 and i stops at 4, the bracket: digits is 1, n becomes 3 and
    // the base is the first 4 characters, "Box ", whose space is reused. "Box ()" has no digits
    // and counts from 0.
    if (length >= 2 && name[length - 1] == ')') {
        int i = length - 2;
        while (i > 0 && name[i] >= '0' && name[i] <= '9')
            --i;
        int digits = length - 2 - i;
        // More digits than a 64-bit counter holds are not taken as a counter.
        if (name[i] == '(' && digits <= 18) {
            for (int k = i + 1; k < length - 1; ++k)
                n = n * 10 + (name[k] - '0');
            baseLength = i;
        }
    }

    // The text of the base lives in a buffer of its own, since out may be
    // rebuilt from it.
    LcUWideStringBuffer base;
    base.SetString(name, baseLength);
    // A name such as "(5)" leaves an empty base, where a null string is no sign of failure.
    if (baseLength && !base.GetString())
        return -1;

    if (qualifier && qualifier[0]) {
        AppendBracketed(out, base.GetString(), baseLength, qualifier);
        if (!out->GetString())
            return -1;
        base.SetString(out->GetString());
        baseLength = base.GetLength();
        // A counter taken off the name is tried unchanged first: "Box (3)" with "Copy" gives "Box
        // (Copy) (3)", and only if that is taken does the loop go on to 4. Without a counter "Box
        // (Copy)" itself is tried.
        if (n > 0)
            Candidate(out, base.GetString(), baseLength, n);
        if (!out->GetString())
            return -1;
        if (!LcUDictOps::Find(m_table, out->GetString(), nullptr))
            return 1;
    }
    // Each pass makes a different name and the table is finite, so a free one turns up. Counting
    // starts one above n, at 1 when there was no counter.
    do {
        ++n;
        Candidate(out, base.GetString(), baseLength, n);
        if (!out->GetString())
            return -1;
    } while (LcUDictOps::Find(m_table, out->GetString(), nullptr));
    return 1;
}

unsigned LcUWideTempStrVoidPtrDict::GetBucketCount() const
{
    return m_table ? m_table->BucketCount() : 0;
}
