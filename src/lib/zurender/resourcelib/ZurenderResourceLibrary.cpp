// The materials-lighting module's resource library (libzurenderres.so in the
// plug-in folder). Its texts live in the module's string tables; the library
// itself marks that the module's resources are installed, and the module
// refuses to start its plug-ins without it.

extern "C" __attribute__((visibility("default"))) int ZurenderResourceLibraryVersion()
{
    return 1;
}
