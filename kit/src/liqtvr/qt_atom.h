// The movie file's atoms: each is a big-endian 32-bit size and a
// four-character type followed by its contents. An atom is begun with a
// placeholder size and patched when it ends, so the file must be seekable
// and open for reading too. The first failing read, write or seek is kept
// and every later call does nothing.
#pragma once

#include "lisystem.h"

#include <cstdint>
#include <cstdio>
#include <string>

class RlQtvrAtoms
{
public:
    // The placeholder an atom's size holds until the atom ends.
    static constexpr LtNat32 kPlaceholder = 0xDEADBEEF;

    explicit RlQtvrAtoms(FILE *file) : m_file(file) {}

    // Begins an atom at the current end; its start.
    int64_t Begin(const char *type);
    // Patches the size of the atom begun at start to reach the end.
    void End(int64_t start);
    void Nat8(LtNat32 v);
    void Nat16(LtNat32 v);
    void Nat32(LtNat32 v);
    // 16.16 fixed point, rounded toward zero, two's complement.
    void Fixed(double v);
    // 8.8 fixed point.
    void Fixed8(double v);
    void Code(const char *four);
    void Zeros(size_t n);
    // A count byte and the text (at most 255 bytes), the rest of a field of
    // field bytes (when nonzero) filled with zeros.
    void Counted(const char *text, size_t field = 0);
    // A user-data text item: length, language 0, the bytes.
    void TextItem(const std::string &text);
    void Matrix();
    // Seconds since 1904, the same value for every atom of one movie.
    void Time();
    int64_t Position();
    bool Failed() const { return m_failed; }

    // Seconds since the start of 1904 for now, in 32 bits (saturated).
    static LtNat32 Now1904();

private:
    void Bytes(const void *data, size_t n);

    FILE *m_file;
    bool m_failed = false;
    LtNat32 m_time = Now1904();
};
