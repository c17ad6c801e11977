// LcOpPluginModuleName: which files of the plug-in folder are plug-in
// modules, and the name a module's entry exports carry.
//
// A module file is lib<base>.so. Its base, lower-cased, names a plug-in
// module when it begins with "zup" (the plug-in modules) or "zurender" (the
// materials-lighting module) and is not a resource module: a base ending in
// "res" (libzupfoores.so) or in "res_" and a three-letter language code
// (libzupfoores_deu.so) holds only texts and is never mapped.
//
// The entry name's base drops a "_" and three letters at the end (a
// language variant) and is lower-cased: libzupfoo.so and libzupfoo_enu.so
// both enter through LcOpPluginMainzupfoo.
#pragma once

#include <string>

class LcOpPluginModuleName
{
public:
    // 1 when fileName (a name with extension, no folder, UTF-8) is a
    // plug-in module.
    static int IsPluginModule(const std::string &fileName);
    // The base of a module path (UTF-8) that its entry exports carry.
    static std::string GetEntryBase(const std::string &path);

private:
    LcOpPluginModuleName() = delete;
};
