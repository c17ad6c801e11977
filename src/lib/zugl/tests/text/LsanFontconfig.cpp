// Leak-checker suppressions of the zugl test program.
//
// Fontconfig keeps a few blocks of its configuration parse unreachable when it
// loads its configuration files (once per process, inside the library). They
// are not ours and do not grow, so the leak checker is told to ignore
// allocations made inside fontconfig.

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
