// The foreground and render-style elements and the light entity: equality
// by description before any kit entity exists, the descriptions a model
// brings and the kit's own entities in each kind of document, the
// automatic-exposure switch of documents from version 66 on, and damaged
// and cut records.
#include "MaterialTestModel.h"
#include "ModuleElementsTestRun.h"

#include "liitface.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using Action = LcOpElementRWContext::Action;
constexpr Action kPublished = LcOpElementRWContext::eACTION_TKD, kFileSet = LcOpElementRWContext::eACTION_TKF,
                 kCopy = LcOpElementRWContext::eACTION_COPY;
// The kit variables of an entity's name and of its shader.
constexpr LtNat32 kName = 0x8001, kShader = 0x41;

// A kit foreground or render-style entity of the kit's own shader, named.
LtEntity Foreground(const char *name, const char *type = "none")
{
    LtShader shader = LiShaderCreate(LcOwForegroundEntity::kShaderClass, type);
    LtEntity entity = LiEntityCreateForeground(name, shader);
    LiShaderDestroy(shader);
    return entity;
}

LtEntity RenderStyle(const char *name, const char *type)
{
    LtShader shader = LiInterfaceCreate(LcOwRenderStyleEntity::kShaderClass, type);
    LtEntity entity = LiEntityCreateRenderStyle(name, shader);
    LiShaderDestroy(shader);
    return entity;
}

// "name:type" of a kit entity; "(none)" for none.
std::string Show(LtEntity entity)
{
    if (!entity)
        return "(none)";
    LtData name{}, shader{};
    LiEntityGetVariable(entity, kName, &name);
    LiEntityGetVariable(entity, kShader, &shader);
    return std::string(name.type == LtTypeString && name.value.str ? name.value.str : "?") + ":" +
           (shader.type == LtTypeShader && shader.value.ptr
                ? ShaderName(static_cast<LtShader>(shader.value.ptr))
                : "?");
}

// The element keeps a copy of the entity it is given.
template <typename Element>
void SetKitEntity(Element *element, LtEntity entity)
{
    element->Set(entity);
    LiEntityDestroy(entity);
}

template <typename Entity>
void Describe(Entity *entity, const char *name, double density)
{
    entity->EditShader().SetName(name);
    entity->EditShader().AddFloatArg("density", density);
    entity->EditShader().AddColorArg("colour", 0.5, 0.5, 0.5);
}

// Equal descriptions, another argument value, another shader, and one
// side empty.
template <typename Entity>
std::string Compare()
{
    Entity a, same, other, renamed, empty;
    Describe(&a, "haze", 0.5);
    Describe(&same, "haze", 0.5);
    Describe(&other, "haze", 0.25);
    Describe(&renamed, "fog", 0.5);
    return std::to_string(a == same) + std::to_string(a == other) + std::to_string(a == renamed) +
           std::to_string(a == empty) + std::to_string(empty == Entity()) + std::to_string(a != other);
}

// What the element's shader holds: "entity", or the description's name
// and its first argument's value, or "(empty)".
std::string Show(const LcOwShaderEntity &entity)
{
    if (entity.IsEntityRep())
        return "entity";
    if (entity.IsEmpty())
        return "(empty)";
    const LcOaShader &shader = entity.GetShader();
    std::string text = shader.GetName();
    if (!shader.GetArgs().empty())
        text += " " + shader.GetArgs()[0]->m_name;
    return text;
}

template <typename Element>
std::string Write(Element *element, int version, Action action)
{
    MaterialTestModel model;
    return model.Write(version, action,
                       [&](LcOpElementWriteContext *context) { element->WriteContents(context, nullptr); });
}

template <typename Element>
int Read(const std::string &bytes, Element *element, Action action)
{
    MaterialTestModel model;
    return model.Read(bytes, action,
                      [&](LcOpElementReadContext *context) { element->ReadContents(context, nullptr); });
}

} // namespace

// The descriptions decide, not the kit entities, which none of these has.
TEST(LcOwShaderElementEntityTest, EqualDescriptionsCompareEqualBeforeAnyKitEntityExists)
{
    EXPECT_EQ(Compare<LcOwForegroundEntity>(), "100011");
    EXPECT_EQ(Compare<LcOwRenderStyleEntity>(), "100011");
    EXPECT_EQ(Compare<LcOwLightEntity>(), "100011");
}

// A description a model brought reads back equal in every kind of
// document; a cleared foreground reads back empty over one that was set.
TEST(LcOwForegroundElementTest, EachDocumentReadsBackTheDescription)
{
    const std::string answer = RunWithElements([] {
        LcOwForegroundElement described;
        Describe(&described.EditEntity(), "haze", 0.5);
        std::string text;
        for (int version : {15, 38, 53, 54, 66, 67, 72}) {
            for (Action action : {kPublished, kFileSet, kCopy}) {
                LcOwForegroundElement read;
                const int error = Read(Write(&described, version, action), &read, action);
                const std::string got = std::to_string(error) + " " + Show(read.GetEntity()) + " " +
                                        std::to_string(read.GetEntity() == described.GetEntity());
                if (got != "0 haze density 1")
                    text += std::to_string(version) + "/" + std::to_string(action) + ": " + got + "\n";
            }
        }
        LcOwForegroundElement cleared, back;
        Describe(&cleared.EditEntity(), "haze", 0.5);
        cleared.Set(nullptr);
        Describe(&back.EditEntity(), "haze", 0.25);
        const int error = Read(Write(&cleared, 72, kCopy), &back, kCopy);
        return text + "cleared " + std::to_string(error) + " " + Show(back.GetEntity());
    });
    EXPECT_EQ(answer, "cleared 0 (empty)");
}

// The kit's own foreground reads back as a kit entity of the same name and
// shader in every kind of document, and an element set to it holds an
// entity, not a description; a cleared one reads back empty over it.
TEST(LcOwForegroundElementTest, EachDocumentReadsBackTheKitsForeground)
{
    const std::string answer = RunWithElements([] {
        LcOwForegroundElement set;
        SetKitEntity(&set, Foreground("Clear"));
        std::string text = Show(set.GetEntity()) + " " + Show(set.Get());
        for (int version : {15, 38, 53, 54, 66, 67, 72}) {
            for (Action action : {kPublished, kFileSet, kCopy}) {
                LcOwForegroundElement read;
                const int error = Read(Write(&set, version, action), &read, action);
                const std::string got = std::to_string(error) + " " + Show(read.Get());
                if (got != "0 Clear:none")
                    text += "; " + std::to_string(version) + "/" + std::to_string(action) + ": " + got;
            }
        }
        LcOwForegroundElement cleared, back;
        cleared.Set(nullptr);
        SetKitEntity(&back, Foreground("Clear"));
        const int error = Read(Write(&cleared, 72, kCopy), &back, kCopy);
        return text + "; cleared " + std::to_string(error) + " " + Show(back.GetEntity());
    });
    EXPECT_EQ(answer, "entity Clear:none; cleared 0 (empty)");
}

// A record of version 65 has no switch: reading it keeps the element's
// own; from 66 on the record's switch is read.
TEST(LcOwRenderStyleElementTest, TheAutoExposureSwitchIsReadFromVersion66On)
{
    struct Case
    {
        int version, written, before, expected;
    };
    const Case cases[] = {
        {65, 1, 0, 0}, {65, 0, 1, 1}, {66, 1, 0, 1}, {66, 0, 1, 0}, {72, 1, 0, 1}, {54, 1, 1, 1},
    };
    const std::string answer = RunWithElements([&] {
        std::string text;
        for (const Case &c : cases) {
            LcOwRenderStyleElement written, read;
            SetKitEntity(&written, RenderStyle("Shaded", "simple shaded"));
            written.SetAutoExposure(c.written);
            read.SetAutoExposure(c.before);
            const int error = Read(Write(&written, c.version, kFileSet), &read, kFileSet);
            text += std::to_string(c.version) + ":" + std::to_string(error) + " " + Show(read.Get()) + " " +
                    std::to_string(read.GetAutoExposure()) + "; ";
        }
        return text;
    });
    std::string expected;
    for (const Case &c : cases)
        expected +=
            std::to_string(c.version) + ":0 Shaded:simple shaded " + std::to_string(c.expected) + "; ";
    EXPECT_EQ(answer, expected);
}

// A bad entity type fails with 16; a record cut before its switch ends
// with the end of the data and leaves the switch; a cut anywhere else fails
// too.
TEST(LcOwRenderStyleElementTest, DamagedAndCutRecordsEndWithTheirExactError)
{
    const std::string answer = RunWithElements([] {
        LcOwRenderStyleElement written;
        SetKitEntity(&written, RenderStyle("Shaded", "simple shaded"));
        written.SetAutoExposure(1);
        MaterialTestModel model;
        auto document = [&](const std::function<void(LcUWriteStream *)> &body) {
            return model.Write(72, kCopy,
                               [&](LcOpElementWriteContext *context) { body(context->GetStream()); });
        };
        auto read = [&](const std::string &bytes) {
            LcOwRenderStyleElement element;
            element.SetAutoExposure(1);
            const int error = Read(bytes, &element, kCopy);
            return std::to_string(error) + " " + std::to_string(element.GetAutoExposure());
        };
        std::string text = "type " + read(document([](LcUWriteStream *out) { out->WriteEnum(3); }));
        text += "; no switch " + read(document([&](LcUWriteStream *out) {
                    const_cast<LcOwRenderStyleEntity &>(written.GetEntity())
                        .WriteContents(out, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
                }));
        const std::string bytes = Write(&written, 72, kCopy);
        const size_t head = document([](LcUWriteStream *) {}).size();
        for (size_t cut = head; cut < bytes.size(); ++cut) {
            const std::string result = read(bytes.substr(0, cut));
            if (result.rfind("18 ", 0) != 0 && result.rfind("15 ", 0) != 0 &&
                !(bytes.size() - cut <= 8 && result == "0 1"))
                text += "; cut " + std::to_string(cut) + ": " + result;
        }
        return text;
    });
    EXPECT_EQ(answer, "type 16 1; no switch 18 1");
}
