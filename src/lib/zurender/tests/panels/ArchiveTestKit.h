// The archive repository's tests: work run in a child with the kit started
// as the module starts it, the user's and the machine's data folders and
// the plug-in folder in a scratch folder, the module's texts loaded, and
// message boxes answered by a script that records what they said. Archive
// files are kit trees saved by the kit's own writer.
#pragma once

#include "FuzzSeedFiles.h"
#include "KitTestRun.h"
#include "ZurenderTestSupport.h"

#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"
#include "sn_store.h"

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "panels/ZurenderArchiveFilter.h"
#include "resource/LcUResource.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace archivetest
{

// The folders a child works in, below the kit folders' scratch folder.
struct Folders
{
    std::string user, machine, plugins, module, library;
};

// Every message box's text, answered with `answer`.
struct Boxes
{
    std::vector<std::string> texts;
    int answer = LcUError::eID_YES;
    void Install()
    {
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            texts.push_back(text.toStdString());
            return answer;
        });
    }
};

// Runs body in a child: XDG_DATA_HOME and TK_MACHINE_DATA in the scratch
// folder, the kit started over a fresh plug-in folder, the module's texts
// loaded, a Qt core application for the message boxes.
inline std::string RunWithArchives(const std::function<std::string(const Folders &)> &body)
{
    KitFolders folders;
    if (!folders.Ready())
        return "no data library";
    return RunInChild([&] {
        Folders f;
        f.user = folders / "share/tarnwick/Vistrel";
        f.machine = folders / "machine/tarnwick/Vistrel";
        f.plugins = folders.Plugins();
        f.module = f.plugins + "/Vistrel";
        f.library = folders.Data();
        setenv("XDG_DATA_HOME", (folders / "share").c_str(), 1);
        setenv("TK_MACHINE_DATA", (folders / "machine/tarnwick").c_str(), 1);
        std::system(("mkdir -p '" + f.user + "' '" + f.machine + "'").c_str());
        LcUResource::SetAppName(W(u"tarnwick"));
        static int argc = 1;
        static char name[] = "zurender_tests";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        LcUResource::AddStrings(W(U16(ZURENDER_PLUGIN_FOLDER)), nullptr, nullptr);
        folders.Enter();
        if (StartKit() != 0)
            return std::string("no start");
        LcOwUtil::Initialise();
        const std::string text = body(f);
        LcOwUtil::Terminate();
        LcOwVistrelElementKitAccess::Terminate();
        return text;
    });
}

inline _LtEntity *Directory(const char *name, std::initializer_list<_LtEntity *> children = {})
{
    _LtEntity *d = LiEntityCreateDirectory(name, nullptr);
    for (_LtEntity *child : children)
        LiEntitySetEntity(d, child, nullptr, 0x30000);
    return d;
}

inline _LtEntity *Material(const char *name)
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", 0.5, 0.25, 0.125);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    _LtMaterial *material = LcOwUtil::MakeMaterial(description);
    _LtEntity *entity = LiEntityCreateMaterial(name, material);
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

inline _LtEntity *Light(const char *name)
{
    return LiEntityCreateLight(name, LiShaderCreate(0x50008, "point"));
}

inline _LtEntity *Background(const char *name)
{
    _LtShader *shader = LiShaderCreate(0x50007, "plain");
    _LtEntity *entity = LiEntityCreateBackground(name, shader);
    LiShaderDestroy(shader);
    return entity;
}

inline _LtEntity *RenderStyle(const char *name)
{
    _LtShader *shader = LiShaderCreate(0x8C0001, "photorealistic");
    _LtEntity *entity = LiEntityCreateRenderStyle(name, shader);
    LiShaderDestroy(shader);
    return entity;
}

// Saves the tree into path with the kit's writer and destroys it; 1 on
// success.
inline int Save(_LtEntity *top, const std::string &path)
{
    const LtStatus status = LiEntitySave(top, path.c_str());
    unlink((path + ".bak").c_str());
    LiEntityDestroy(top);
    return (status & 2) ? 0 : 1;
}

// A stock archive named top with a folder for materials, lighting,
// backgrounds and render styles (no foregrounds).
inline int StockArchive(const std::string &path, const char *top)
{
    return Save(Directory(top, {Directory("#lcow_material", {Material("Oak"), Material("Steel")}),
                                Directory("#lcow_lighting", {Light("Lamp")}),
                                Directory("#lcow_background", {Background("Sky")}),
                                Directory("#lcow_render_style", {RenderStyle("Photo")})}),
                path);
}

// The user-archive template: one empty folder of each panel's types.
inline int TemplateArchive(const std::string &path)
{
    return Save(
        Directory(ZurenderArchiveFilter::kTemplateName,
                  {Directory("#lcow_material"), Directory("#lcow_lighting"), Directory("#lcow_background"),
                   Directory("#lcow_foreground"), Directory("#lcow_render_style")}),
        path);
}

inline std::string Bytes(const std::string &path)
{
    return FuzzSeedContents(path);
}

inline std::vector<_LtEntity *> Children(_LtEntity *entity)
{
    std::vector<_LtEntity *> out;
    LtEntityRef list = nullptr;
    LiEntityGetChildren(entity, nullptr, 0, &list);
    for (LtEntityRef node = list; node; node = node->next)
        out.push_back(node->entity);
    if (list)
        LiEntityRefDestroy(list);
    return out;
}

// "name" for a leaf, "name[kind]{children}" down to depth levels; kind is
// a for a kit archive, r for a reference, d for a directory.
inline std::string Shape(_LtEntity *entity, int depth)
{
    LtNat32 link = 0;
    const LtNat32 type = LiEntityGetType(entity, &link);
    std::string text = ZurenderArchiveFilter::Name(entity);
    (void)type;
    (void)link;
    if (depth <= 0)
        return text;
    text += "{";
    bool first = true;
    for (_LtEntity *child : Children(entity)) {
        text += (first ? "" : ",") + Shape(child, depth - 1);
        first = false;
    }
    return text + "}";
}

} // namespace archivetest
