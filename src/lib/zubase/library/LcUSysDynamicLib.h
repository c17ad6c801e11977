#pragma once
// LcUSysDynamicLib: loads a shared library, finds its functions by name and
// unloads it.
//
// A bare library name ("libzucollidor.so") and a relative path are looked up
// in the plug-in folder - the folder that holds the system's own libraries -
// and nowhere else: never in the current folder and never through the
// loader's search list. An absolute path is loaded as it is. The library's
// own dependencies are found beside it through its RUNPATH ($ORIGIN).
//
// Loading keeps the process's crash handling in force: a library whose
// start-up code installs handlers of its own for the fault signals has them
// replaced by the ones in place before, with a line in the log. After every
// load the paging policy works out its memory limits again.

typedef void *LcUSysDynamicLibHandle;

class LcUStringBuffer;
class LcUWideStringBuffer;

class LcUSysDynamicLib
{
public:
    // out = ".so".
    static void GetDynamicLibExtentionW(LcUWideStringBuffer *out);
    // The library's handle, or null on failure.
    static LcUSysDynamicLibHandle OpenW(const unsigned short *path);
    // The address of the exported function name, or null.
    static void *FindFunction(LcUSysDynamicLibHandle handle, const char *name);
    // Unloads the library; non-zero on success.
    static int Close(LcUSysDynamicLibHandle handle);
    // The plug-in folder: the folder of the library holding this code.
    static void GetPluginDirW(LcUWideStringBuffer *out);
    // The file that OpenW loads for path (UTF-8): path itself when absolute,
    // else path inside the plug-in folder. 0 when path is empty or a relative
    // path climbs out of the plug-in folder with "..".
    static int ResolvePath(const unsigned short *path, LcUStringBuffer *out);

private:
    LcUSysDynamicLib() = delete;
};
