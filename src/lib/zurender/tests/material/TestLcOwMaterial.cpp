// Materials and shader entities of the module: their records by document
// version and write action (stubs of scene materials in file sets, the
// entity type a published document implies, descriptions kept as they are),
// a material whose entity cannot be read, shaders built from descriptions,
// and file names re-pointed through the installed resolver.
#include "KitTestRun.h"
#include "MovedFiles.h"
#include "ZurenderTestStreams.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "material/LcOwFileResolver.h"
#include "material/LcOwMaterial.h"
#include "material/LcOwShaderEntity.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{

using Action = LcOpElementRWContext::Action;
// The write and the read action are passed to RoundTrip separately, so a case can save a material
// under one action and load it under another, as the publish-then-file-set cases do.
constexpr Action kUndo = LcOpElementRWContext::eACTION_DO, kPublished = LcOpElementRWContext::eACTION_TKD,
                 kFileSet = LcOpElementRWContext::eACTION_TKF, kCopy = LcOpElementRWContext::eACTION_COPY;
// Written directly after a record and read back directly after it: if ReadContents takes more or
// fewer bytes than WriteContents made, another value comes back and RoundTrip adds " misread".
constexpr int kMarker = 0x5A5A5A5A;

// Builds a new description on every call. Make stores one and RoundTrip compares against another,
// so "described" means equal content, not the same object.
LcOaVistrelMaterial RedPlain()
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", 1, 0, 0);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    return description;
}

// A material as the cases make it: a user material with a kit entity, a
// scene material with one, or a scene material described only.
std::unique_ptr<LcOwMaterial> Make(char kind)
{
    auto material = std::make_unique<LcOwMaterial>();
    material->SetTKMaterial(RedPlain());
    material->SetWideName(W(U16(kind == 'u' ? "Brick" : "Slate")));
    // Without this call the material keeps just the description set above, which is the state the
    // 'd' cases start from.
    if (kind != 'd')
        material->RequireEntity();
    material->SetType(kind == 'u' ? LcOwSerialize::eENTITY_USER : LcOwSerialize::eENTITY_SCENE);
    return material;
}

// The material read back: "type name entity|described", "stub" for an
// empty one, and " error N" when the stream failed.
std::string RoundTrip(LcOwMaterial *material, int version, Action write, Action read)
{
    const std::string bytes = WriteStreamBytes(version, [&](LcUWriteStream *out) {
        material->WriteContents(out, write, LcOwSerialize::eHINT_SINGLE);
        out->WriteInt32(kMarker);
    });
    // A fresh material, so whatever the text reports about it came out of the stream or from its
    // defaults.
    LcOwMaterial back;
    // Starts at 0, so a read that never gets as far as the marker is reported as misread too.
    int marker = 0;
    const int error = ReadStreamBytes(bytes, version, [&](LcUReadStream *in) {
        back.ReadContents(in, read, LcOwSerialize::eHINT_SINGLE);
        marker = in->ReadInt32();
    });
    std::string text;
    // All three conditions must hold. A material of stub type that still carried a name or an
    // entity would be printed in the long form and fail its case.
    if (back.GetType() == LcOwSerialize::eENTITY_STUB && !back.IsEntityRep() &&
        LcUWideString::IsEmpty(back.GetWideName()))
        text = "stub";
    else
        text = std::to_string(back.GetType()) + " " + Utf8(back.GetWideName()) + " " +
               (back.IsEntityRep()                   ? "entity"
                : back.GetTKMaterial() == RedPlain() ? "described"
                                                     : "lost");
    if (marker != kMarker)
        text += " misread";
    if (error)
        text += " error " + std::to_string(error);
    return text;
}

TEST(LcOwMaterialTest, RecordsFollowTheDocumentVersionAndTheWriteAction)
{
    // One round trip: the letter for Make, the document version used for both writing and reading,
    // the two actions, and the text RoundTrip must give.
    struct Case
    {
        char kind;
        int version;
        Action write, read;
        const char *expected;
    } cases[] = {
        // From 67 a scene material in a file set is a stub, in a published
        // document it is the scene's, in a copy or an undo record it stays.
        {'s', 72, kFileSet, kFileSet, "stub"},
        {'s', 67, kFileSet, kFileSet, "stub"},
        {'s', 72, kPublished, kPublished, "1 Slate entity"},
        {'u', 72, kPublished, kFileSet, "1 Brick entity"},
        {'u', 72, kFileSet, kFileSet, "0 Brick entity"},
        {'s', 72, kCopy, kCopy, "1 Slate entity"},
        {'s', 72, kUndo, kUndo, "1 Slate entity"},
        // Before 67 no type is stored: the reader's action implies it.
        {'u', 66, kPublished, kPublished, "1 Brick entity"},
        {'u', 66, kPublished, kFileSet, "0 Brick entity"},
        {'s', 66, kFileSet, kFileSet, "0 Slate entity"},
        // Entities of documents before 54 are the first of a kit sequence.
        {'u', 53, kFileSet, kFileSet, "0 Brick entity"},
        {'u', 38, kFileSet, kFileSet, "0 Brick entity"},
        // A description stays one from 15 on; before, it becomes an entity.
        {'d', 72, kCopy, kCopy, "1 Slate described"},
        {'d', 15, kFileSet, kFileSet, "0 Slate described"},
        {'d', 14, kFileSet, kFileSet, "0 Slate entity"},
    };
    std::string expected;
    // Labels are put together exactly as in the loop below, for instance "s@72/" followed by the
    // two action numbers, so a mismatch in the one long string still shows which case it belongs
    // to.
    for (const Case &c : cases)
        expected += std::string(1, c.kind) + "@" + std::to_string(c.version) + "/" + std::to_string(c.write) +
                    std::to_string(c.read) + ": " + c.expected + "; ";
    const std::string answer = RunWithModule([&] {
        std::string text;
        for (const Case &c : cases) {
            // Every case gets its own material, so nothing a write may do to it, such as turning a
            // description into an entity, reaches the next case.
            std::unique_ptr<LcOwMaterial> material = Make(c.kind);
            text += std::string(1, c.kind) + "@" + std::to_string(c.version) + "/" + std::to_string(c.write) +
                    std::to_string(c.read) + ": " + RoundTrip(material.get(), c.version, c.write, c.read) +
                    "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, expected);
}

TEST(LcOwMaterialTest, AMaterialWhoseEntityCannotBeReadStaysMarkedWithParseError)
{
    const std::string answer = RunWithModule([] {
        std::unique_ptr<LcOwMaterial> brick = Make('u');
        const std::string bytes = WriteStreamBytes(
            72, [&](LcUWriteStream *out) { brick->WriteContents(out, kCopy, LcOwSerialize::eHINT_SINGLE); });
        std::string text;
        // Cut inside the entity, and the entity's bytes overwritten.
        std::string scrambled = bytes;
        // The first 24 bytes stay as written and the length does not change; only the content
        // after them is replaced, by a pattern that depends on the position. Byte 24 becomes 0xC3
        // ^ 0x18 = 0xDB.
        for (size_t i = 24; i < scrambled.size(); ++i)
            scrambled[i] = char(0xC3 ^ i);
        for (const std::string &damaged : {bytes.substr(0, 40), scrambled}) {
            LcOwMaterial back;
            const int error = ReadStreamBytes(damaged, 72, [&](LcUReadStream *in) {
                back.ReadContents(in, kCopy, LcOwSerialize::eHINT_SINGLE);
            });
            // The kit name is asked for only when there is an entity. The string returned belongs
            // to the caller, hence the LiGStringDestroy below once it has been copied into text.
            char *kitName = back.IsEntityRep() ? back.GetName() : nullptr;
            text += Utf8(back.GetWideName()) + " / " + (kitName ? kitName : "(none)") + " " +
                    (back.GetMaterial() ? "material" : "-") + " " + std::to_string(error) + "; ";
            if (kitName)
                LiGStringDestroy(kitName);
        }
        return text;
    });
    // Both kinds of damage must end alike: the name Brick is replaced in the wide name and in the
    // kit's name, the entity still has a material, and the read reports 16.
    EXPECT_EQ(answer, "ERROR !!! / ERROR !!! material 16; ERROR !!! / ERROR !!! material 16; ");
}

TEST(LcOwMaterialTest, AnEntityTypeOutsideTheThreeFailsTheRead)
{
    // The record is nothing but the type value. The accepted ones are eENTITY_USER, eENTITY_SCENE
    // and eENTITY_STUB, so 3 must end the read with a parse error before any entity is made.
    const std::string bytes = WriteStreamBytes(72, [](LcUWriteStream *out) { out->WriteEnum(3); });
    LcOwMaterial back;
    const int error = ReadStreamBytes(
        bytes, 72, [&](LcUReadStream *in) { back.ReadContents(in, kCopy, LcOwSerialize::eHINT_SINGLE); });
    EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
    EXPECT_FALSE(back.IsEntityRep());
}

TEST(LcOwMaterialTest, ShaderEntitiesKeepDescriptionsUntilNeededAndBuildTheirClassesEntity)
{
    const std::string answer = RunWithModule([] {
        std::string text;
        LcOwShaderEntity described;
        described.EditShader().SetName("plain");
        described.EditShader().AddColorArg("colour", 0, 1, 0);
        // Written and read back, the description stays one.
        const std::string bytes = WriteStreamBytes(72, [&](LcUWriteStream *out) {
            described.WriteContents(out, kFileSet, LcOwSerialize::eHINT_SINGLE);
        });
        LcOwShaderEntity back;
        ReadStreamBytes(bytes, 72, [&](LcUReadStream *in) {
            back.ReadContents(in, kFileSet, LcOwSerialize::eHINT_SINGLE);
        });
        // This has to be looked at before GetEntity is called, because that call replaces the
        // description with an entity.
        text +=
            std::string(back.IsEntityRep() ? "entity " : "described ") + back.GetShader().GetName() + "; ";
        // Needed, it becomes a shader entity of that shader.
        _LtEntity *entity = back.GetEntity(0x50001);
        text += std::string(entity ? "built " : "none ") + (back.IsEmpty() ? "empty " : "") +
                (*back.GetShader().GetName() ? "kept" : "dropped") + " " +
                std::to_string(entity ? LiEntityGetType(entity, nullptr) : 0) + "; ";
        // An entity record reads back as an entity.
        const std::string entityBytes = WriteStreamBytes(
            72, [&](LcUWriteStream *out) { back.WriteContents(out, kCopy, LcOwSerialize::eHINT_SINGLE); });
        // Since back now holds an entity, this second trip covers the entity form of the record,
        // where the first covered the description. The type must again be 4.
        LcOwShaderEntity again;
        const int error = ReadStreamBytes(entityBytes, 72, [&](LcUReadStream *in) {
            again.ReadContents(in, kCopy, LcOwSerialize::eHINT_SINGLE);
        });
        text += std::string(again.IsEntityRep() ? "entity " : "none ") +
                std::to_string(again.IsEntityRep() ? LiEntityGetType(again.GetEntity(0x50001), nullptr) : 0) +
                " " + std::to_string(error) + "; ";
        // Neither entity nor description: nothing to build.
        LcOwShaderEntity empty;
        text += empty.GetEntity(0x50001) ? "built" : "nothing";
        return text;
    });
    EXPECT_EQ(answer, "described plain; built dropped 4; entity 4 0; nothing");
}

TEST(LcOwMaterialTest, ATextureSpaceIsTakenOverFromAnotherEntityOrDropped)
{
    const std::string answer = RunWithModule([] {
        std::string text;
        LcOwMaterial material;
        material.SetWideName(W(U16("Brick")));
        material.RequireEntity();
        LtEntity with = LiEntityCreateMaterial("With", nullptr),
                 without = LiEntityCreateMaterial("Without", nullptr);
        LtEntity space = LiEntityCreateTextureSpace("Texture Space", nullptr);
        // Attaches the space to one of the two entities; 0 is the kit's success status and opens
        // the expected text. The space is not destroyed on its own below, only the two materials
        // are.
        text += std::to_string(LiEntitySetEntity(with, space, nullptr, 0x30000)) + " ";
        text += std::string(LcOwMaterial::GetTextureSpace(with) ? "has " : "lacks ") +
                (LcOwMaterial::GetTextureSpace(without) ? "has; " : "lacks; ");
        material.SetEntityTS(with);
        text += std::string(LcOwMaterial::GetTextureSpace(material.GetEntity()) ? "taken " : "missing ");
        // The order matters: the material has a texture space by now, so taking over from an
        // entity that lacks one shows that the old space is removed and not merely left alone.
        material.SetEntityTS(without);
        text += std::string(LcOwMaterial::GetTextureSpace(material.GetEntity()) ? "kept" : "dropped");
        LiEntityDestroy(with);
        LiEntityDestroy(without);
        return text;
    });
    EXPECT_EQ(answer, "0 has lacks; taken dropped");
}

TEST(LcOwMaterialTest, FileTypesFollowTheShaderClass)
{
    struct Case
    {
        unsigned shaderClass;
        int type;
    } cases[] = {{0x50001, 1}, {0x50002, 1}, {0x50003, 1}, {0x50004, 1}, {0x50005, 0},
                 {0x50006, 1}, {0x50007, 1}, {0x50009, 0}, {0x40001, 0}};
    for (const Case &c : cases) {
        // Neither a description nor an entity is set, so the answer can depend only on the class
        // passed in.
        LcOwShaderEntity shader;
        EXPECT_EQ(int(shader.GetFileType(c.shaderClass)), c.type) << std::hex << c.shaderClass;
    }
}

TEST(LcOwMaterialTest, FileNamesAreAskedOfTheInstalledResolverOnly)
{
    MovedFiles resolver;
    LcUWideStringBuffer resolved, alternative;
    const std::u16string name = U16("old/brick.jpg");
    EXPECT_EQ(LcOwUtil::ResolveFileName(W(name), 1, &resolved, &alternative), 0) << "no resolver";
    // The resolver is installed for the whole process and lives on this test's stack, so it must
    // be removed again before the test returns.
    LcOwUtil::SetFileResolver(&resolver);
    EXPECT_EQ(LcOwUtil::GetFileResolver(), &resolver);
    // 1 means the name was re-pointed and resolved holds the new one. In the next call the
    // resolver is asked but has nothing to change, and the answer is 0.
    EXPECT_EQ(LcOwUtil::ResolveFileName(W(name), 2, &resolved, &alternative), 1);
    EXPECT_EQ(Utf8(resolved.GetString()), "new/brick.jpg");
    EXPECT_EQ(LcOwUtil::ResolveFileName(W(U16("here/a.jpg")), 1, &resolved, &alternative), 0);
    LcOwUtil::SetFileResolver(nullptr);
    EXPECT_EQ(LcOwUtil::ResolveFileName(W(name), 1, &resolved, &alternative), 0) << "removed";
    // The log holds the file type and name of each question. Just two entries appear, so the calls
    // made before installing and after removing never reached the resolver.
    EXPECT_EQ(resolver.asked, "2:old/brick.jpg 1:here/a.jpg ");
    // Nothing to re-point without an entity.
    EXPECT_EQ(LcOwShaderEntity::ResolveShaderFilenames(LcOwFileResolver::eFILE_IMAGE, nullptr, nullptr), 0);
}

} // namespace
