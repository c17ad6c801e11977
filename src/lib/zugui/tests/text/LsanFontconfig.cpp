// Leak-checker suppressions of the window layer's test program.
//
// Fontconfig keeps a few blocks of its configuration parse unreachable when
// it loads its configuration files, and D-Bus (which Qt's platform
// integration starts) a buffer of its connection set-up; both once per
// process, inside the libraries. They are not ours and do not grow, so the
// leak checker is told to ignore allocations made inside those libraries.

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
