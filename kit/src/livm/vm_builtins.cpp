// The C-library functions byte code may call, registered under their own
// names. Texts and buffers are arena addresses, checked as every native's
// are. The stream functions and "remove" and "rename" would reach the
// process's own files and streams, which byte code must not touch: they
// answer what their C functions answer on failure and do nothing.
#include "livm.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

using rlvm::Refuse;

// Adapts C text, memory and maths functions to the native call shape: argument cells in a, the
// call context, and a result cell r. A working stub first checks the argument count, then turns
// arena addresses into host pointers through Text, Bytes or Span, and refuses if a check fails;
// only then does it call the C function and store the answer. The call pointer is cast without a
// test here, so Enough must come first. RlVmBuiltinsRegister ties the stubs to their names.
const RlVmCall &Call(void *call)
{
    return *static_cast<const RlVmCall *>(call);
}

// Tests call for null before reading its count, so it has to stand first in a stub's condition,
// ahead of any use of a.
bool Enough(void *call, LtNat32 count)
{
    return call && Call(call).count >= count;
}

// Type 0 marks both words and reals, so r alone does not tell which field of value was set.
LtStatus Word(LtData *r, uint32_t value)
{
    r->type = 0;
    r->value.n32 = value;
    return 0;
}

LtStatus Int(LtData *r, int value)
{
    return Word(r, static_cast<uint32_t>(value));
}

LtStatus Real(LtData *r, double value)
{
    r->type = 0;
    r->value.d = value;
    return 0;
}

LtStatus None(LtData *r)
{
    r->type = 1;
    return 0;
}

bool Text(void *call, LtData *a, size_t i, const char *&out)
{
    return rlvm::S::Get(Call(call), a, i, out);
}

// A zero count succeeds with a null pointer whatever the address is, so a caller must skip the
// access or use a function that allows null with size 0.
bool Bytes(void *call, uint32_t word, uint64_t count, uint8_t *&out)
{
    if (count == 0) {
        out = nullptr;
        return true;
    }
    return rlvm::Span<uint8_t>(Call(call), word, count, out);
}

// C fixes only the sign of a strcmp or memcmp result, so this gives byte code the same -1, 0 or 1
// with any library.
int Sign(int c)
{
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Two texts.
template <int (*F)(const char *, const char *)>
LtStatus TwoTexts(LtData *a, void *call, LtData *r)
{
    const char *x, *y;
    if (!Enough(call, 2) || !Text(call, a, 0, x) || !Text(call, a, 1, y))
        return Refuse(r);
    return Int(r, F(x, y));
}

int Strcspn(const char *x, const char *y)
{
    return static_cast<int>(std::strcspn(x, y));
}
int Strspn(const char *x, const char *y)
{
    return static_cast<int>(std::strspn(x, y));
}
int Strcoll(const char *x, const char *y)
{
    return std::strcoll(x, y);
}
// The first differing byte, compared as unsigned.
int Strcmp(const char *x, const char *y)
{
    return Sign(std::strcmp(x, y));
}

LtStatus Strncmp(LtData *a, void *call, LtData *r)
{
    const char *x, *y;
    if (!Enough(call, 3) || !Text(call, a, 0, x) || !Text(call, a, 1, y))
        return Refuse(r);
    return Int(r, std::strncmp(x, y, a[2].value.n32));
}

LtStatus Strxfrm(LtData *a, void *call, LtData *r)
{
    const char *src;
    uint8_t *dst;
    if (!Enough(call, 3) || !Text(call, a, 1, src) || !Bytes(call, a[0].value.n32, a[2].value.n32, dst))
        return Refuse(r);
    // With a count of 0, dst is null, which strxfrm permits. A result equal to the count or larger
    // means the text did not fit.
    size_t n = std::strxfrm(reinterpret_cast<char *>(dst), src, a[2].value.n32);
    return Word(r, static_cast<uint32_t>(n));
}

LtStatus Strlen(LtData *a, void *call, LtData *r)
{
    const char *x;
    if (!Enough(call, 1) || !Text(call, a, 0, x))
        return Refuse(r);
    return Word(r, static_cast<uint32_t>(std::strlen(x)));
}

LtStatus Strcpy(LtData *a, void *call, LtData *r)
{
    const char *src;
    uint8_t *dst;
    if (!Enough(call, 2) || !Text(call, a, 1, src))
        return Refuse(r);
    // The terminator is copied too, so "abc" needs 4 writable bytes.
    size_t n = std::strlen(src) + 1;
    if (!Bytes(call, a[0].value.n32, n, dst))
        return Refuse(r);
    // Both addresses come from byte code and may overlap, which memmove allows and strcpy does
    // not.
    std::memmove(dst, src, n);
    return Word(r, a[0].value.n32);
}

LtStatus Strcat(LtData *a, void *call, LtData *r)
{
    const char *dstText, *src;
    uint8_t *dst;
    if (!Enough(call, 2) || !Text(call, a, 0, dstText) || !Text(call, a, 1, src))
        return Refuse(r);
    // The span is checked from the start of the destination: "ab" plus "cd" gives have 2 and add
    // 3, so 5 bytes must be in range.
    size_t have = std::strlen(dstText), add = std::strlen(src) + 1;
    if (!Bytes(call, a[0].value.n32, have + add, dst))
        return Refuse(r);
    std::memmove(dst + have, src, add);
    return Word(r, a[0].value.n32);
}

LtStatus Memcpy(LtData *a, void *call, LtData *r)
{
    uint8_t *dst, *src;
    // n stays 0 when arguments are missing, so a[2] is not read; the repeated Enough below then
    // refuses the call.
    uint32_t n = Enough(call, 3) ? a[2].value.n32 : 0;
    if (!Enough(call, 3) || !Bytes(call, a[0].value.n32, n, dst) || !Bytes(call, a[1].value.n32, n, src))
        return Refuse(r);
    if (n)
        std::memmove(dst, src, n);
    return Word(r, a[0].value.n32);
}

LtStatus Memset(LtData *a, void *call, LtData *r)
{
    uint8_t *dst;
    uint32_t n = Enough(call, 3) ? a[2].value.n32 : 0;
    if (!Enough(call, 3) || !Bytes(call, a[0].value.n32, n, dst))
        return Refuse(r);
    if (n)
        std::memset(dst, static_cast<uint8_t>(a[1].value.n32), n);
    return Word(r, a[0].value.n32);
}

LtStatus Memcmp(LtData *a, void *call, LtData *r)
{
    uint8_t *x, *y;
    uint32_t n = Enough(call, 3) ? a[2].value.n32 : 0;
    if (!Enough(call, 3) || !Bytes(call, a[0].value.n32, n, x) || !Bytes(call, a[1].value.n32, n, y))
        return Refuse(r);
    // Zero bytes compare equal without handing memcmp the null pointers that Bytes gives for them.
    return Int(r, n ? Sign(std::memcmp(x, y, n)) : 0);
}

template <double (*F)(double)>
LtStatus OneReal(LtData *a, void *call, LtData *r)
{
    if (!Enough(call, 1))
        return Refuse(r);
    return Real(r, F(a[0].value.d));
}

double Ceil(double d)
{
    return std::ceil(d);
}
double Floor(double d)
{
    return std::floor(d);
}

LtStatus Frexp(LtData *a, void *call, LtData *r)
{
    int32_t *exponent;
    if (!Enough(call, 2) || !rlvm::Span<int32_t>(Call(call), a[1].value.n32, 1, exponent))
        return Refuse(r);
    // 8.0 gives the fraction 0.5 and the exponent 4.
    int e = 0;
    double fraction = std::frexp(a[0].value.d, &e);
    *exponent = e;
    return Real(r, fraction);
}

LtStatus Modf(LtData *a, void *call, LtData *r)
{
    double *whole;
    if (!Enough(call, 2) || !rlvm::Span<double>(Call(call), a[1].value.n32, 1, whole))
        return Refuse(r);
    // -2.5 stores -2.0 through whole and returns -0.5; both parts keep the sign.
    return Real(r, std::modf(a[0].value.d, whole));
}

LtStatus Ldexp(LtData *a, void *call, LtData *r)
{
    if (!Enough(call, 2))
        return Refuse(r);
    return Real(r, std::ldexp(a[0].value.d, a[1].value.i32));
}

// Looks at neither the arguments nor their count and answers a constant; -1 reaches r as the word
// 0xFFFFFFFF.
template <int Answer>
LtStatus Fails(LtData *, void *, LtData *r)
{
    return Int(r, Answer);
}

LtStatus Nothing(LtData *, void *, LtData *r)
{
    return None(r);
}

} // namespace

LtStatus RlVmBuiltinsRegister(RlVmNatives &natives)
{
    static const RlVmTableRow kRows[] = {
        {"strcoll", TwoTexts<Strcoll>},
        {"strcspn", TwoTexts<Strcspn>},
        {"strncmp", Strncmp},
        {"strspn", TwoTexts<Strspn>},
        {"strxfrm", Strxfrm},
        {"ceil", OneReal<Ceil>},
        {"floor", OneReal<Floor>},
        {"frexp", Frexp},
        {"ldexp", Ldexp},
        {"modf", Modf},
        {"clearerr", Nothing},
        {"fclose", Fails<EOF>},
        {"feof", Fails<0>},
        {"ferror", Fails<0>},
        {"fflush", Fails<EOF>},
        {"fgetc", Fails<EOF>},
        {"fgetpos", Fails<-1>},
        {"fputc", Fails<EOF>},
        {"fputs", Fails<EOF>},
        {"fread", Fails<0>},
        {"fsetpos", Fails<-1>},
        {"fseek", Fails<-1>},
        {"ftell", Fails<-1>},
        {"fwrite", Fails<0>},
        {"getc", Fails<EOF>},
        {"getchar", Fails<EOF>},
        {"perror", Nothing},
        {"putc", Fails<EOF>},
        {"putchar", Fails<EOF>},
        {"puts", Fails<EOF>},
        {"remove", Fails<-1>},
        {"rename", Fails<-1>},
        {"rewind", Nothing},
        {"setbuf", Nothing},
        {"setvbuf", Fails<-1>},
        {"ungetc", Fails<EOF>},
        {"memcpy", Memcpy},
        {"memcmp", Memcmp},
        {"memset", Memset},
        {"strcpy", Strcpy},
        {"strcat", Strcat},
        {"strcmp", TwoTexts<Strcmp>},
        {"strlen", Strlen},
    };
    // The result kind is picked by comparing the stub with Nothing, so another stub answering
    // through None would need this test widened.
    for (const RlVmTableRow &row : kRows)
        natives.Register(row.name, row.stub,
                         row.stub == Nothing ? RlVmResultKind::None : RlVmResultKind::Value);
    return 0;
}
