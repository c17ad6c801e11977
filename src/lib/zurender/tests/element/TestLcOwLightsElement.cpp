// The lights element: the lights taken from a model as one undo step, the
// names lights read under, documents read back and saved again, each edit
// undone and redone through the kernel's undo records, and damaged and cut
// records.
//
// A kit entity's record is not the same bytes twice: the current form
// (documents from version 54 on) is sealed with a fresh random key at each
// write and every form carries the time its shader was described. Lights
// are therefore compared by what they hold (names, order, kinds and
// arguments), never by their bytes.
#include "MaterialTestModel.h"
#include "ModuleElementsTestRun.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "string/LcUWideStringBuffer.h"
#include "vector/LcLVecTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

using Action = LcOpElementRWContext::Action;
constexpr Action kPublished = LcOpElementRWContext::eACTION_TKD, kFileSet = LcOpElementRWContext::eACTION_TKF,
                 kCopy = LcOpElementRWContext::eACTION_COPY;
// The kit variables of an entity's name and of a light's shader.
constexpr LtNat32 kName = 0x8001, kLightShader = 0x700002;

LtData Triple(LtNat32 type, double a, double b, double c)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = a;
    d.value.v[1] = b;
    d.value.v[2] = c;
    return d;
}

// A kit entity destroyed with the holder, for the entities the edits copy.
class Held
{
public:
    explicit Held(LtEntity entity) : m_entity(entity) {}
    ~Held()
    {
        if (m_entity)
            LiEntityDestroy(m_entity);
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    operator LtEntity() const { return m_entity; }

private:
    LtEntity m_entity;
};

// A kit light entity of that type at (x, 0, 0).
LtEntity Light(const char *name, const char *type = "point", double x = 1)
{
    LtShader shader = LiShaderCreate(0x50008, type);
    const LtData location = Triple(LtTypePoint, x, 0, 0);
    LiShaderSetArg(shader, "location", &location);
    return LiEntityCreateLight(name, shader);
}

std::string Number(double v)
{
    char text[32];
    // A negative zero shows as zero.
    std::snprintf(text, sizeof text, "%g", v + 0.0);
    return text;
}

// "name:type" for each light, an ambient light's colour and intensity and
// a point light's x or a distant light's location after it; "(none)"
// without an element.
std::string Show(const LcOwLightsElement *lights)
{
    if (!lights)
        return "(none)";
    std::string text;
    for (int i = 0; i < lights->GetNum(); ++i) {
        LtData name{}, shader{};
        LiEntityGetVariable(lights->Get(i), kName, &name);
        LiEntityGetVariable(lights->Get(i), kLightShader, &shader);
        auto *light = static_cast<LtShader>(shader.value.ptr);
        const std::string type = ShaderName(light);
        text += std::string(i ? " | " : "") +
                (name.type == LtTypeString && name.value.str ? name.value.str : "?") + ":" + type;
        LtData d{};
        if (type == "ambient") {
            LiShaderGetArg(light, "colour", &d);
            text +=
                " (" + Number(d.value.v[0]) + " " + Number(d.value.v[1]) + " " + Number(d.value.v[2]) + ")";
            LiShaderGetArg(light, "intensity", &d);
            text += " " + Number(d.value.d);
        } else if (type == "point") {
            LiShaderGetArg(light, "location", &d);
            text += " x" + Number(d.value.v[0]);
        } else if (type == "distant") {
            LiShaderGetArg(light, "location", &d);
            text += " at (" + Number(d.value.v[0]) + " " + Number(d.value.v[1]) + " " + Number(d.value.v[2]) +
                    ")";
        }
        LiShaderGetArg(light, "intensity", &d);
        if (type != "ambient" && d.value.d != 1)
            text += " i" + Number(d.value.d);
    }
    return text;
}

// The element's document bytes at version with action.
std::string Bytes(const LcOwLightsElement *lights, int version = 72, Action action = kCopy)
{
    MaterialTestModel model;
    return model.Write(version, action,
                       [&](LcOpElementWriteContext *context) { lights->WriteContents(context, nullptr); });
}

std::string NextUndo(const LcOpKernel &kernel)
{
    LcUWideStringBuffer name;
    return kernel.GetNextUndo(&name) ? Utf8(name.GetString()) : "-";
}

// A model light held by a reference while it is set up.
template <typename Light>
Light *Made(const LcLVec3f &colour)
{
    auto *light = new Light;
    light->SetDiffuseColor(colour);
    return light;
}

// A kernel over a root partition with the given lights and ambient colour.
class LitModel
{
public:
    LitModel(const std::vector<LcOaLight *> &lights, const LcLVec3f &ambient)
    {
        auto *root = new LcOaPartition;
        root->Ref();
        for (LcOaLight *light : lights)
            root->AddLight(light);
        root->SetGlobalAmbient(ambient);
        m_kernel.SetRootPartition(root);
        root->Unref();
    }
    LcOpKernel m_kernel;
};

// Two spot lights with a distant light between them.
std::vector<LcOaLight *> TwoSpotsAndADistantLight()
{
    auto *spot = Made<LcOaSpotLight>(LcLVec3f(1, 1, 1));
    spot->SetPosition(LcLPos3f(0, 0, 5));
    spot->SetDirection(LcLUnitVec3f(0, 0, -1));
    spot->SetCutoffAngle(0.5);
    auto *distant = Made<LcOaDistantLight>(LcLVec3f(0.5, 0.5, 0.5));
    distant->SetDirection(LcLUnitVec3f(0, 0, -1));
    auto *second = Made<LcOaSpotLight>(LcLVec3f(0, 1, 0));
    second->SetPosition(LcLPos3f(5, 0, 0));
    second->SetDirection(LcLUnitVec3f(-1, 0, 0));
    second->SetCutoffAngle(0.25);
    return {spot, distant, second};
}

} // namespace

// Lights are counted by kind; the ambient light comes last, white of the
// grey's intensity; the set is one undo step, undone and redone as one; a
// state that has lights takes none.
TEST(LcOwLightsElementTest, TheModelsLightsComeAsOneUndoStepCountedByKind)
{
    const std::string answer = RunWithElements([] {
        LitModel model(TwoSpotsAndADistantLight(), LcLVec3f(0.2f, 0.2f, 0.2f));
        LcOpKernel &kernel = model.m_kernel;
        LcOwLightsElement::AddSceneLightsIfNeeded(&kernel);
        std::string text = Show(LcOwLightsElement::Get(&kernel)) + "; step " + NextUndo(kernel);
        const unsigned size = kernel.GetUndoList().GetSize();
        LcOwLightsElement::AddSceneLightsIfNeeded(&kernel);
        text += "; again " + std::string(kernel.GetUndoList().GetSize() == size ? "same" : "changed") + " " +
                Show(LcOwLightsElement::Get(&kernel));
        const int undone = kernel.Undo();
        text += "; undo " + std::to_string(undone) + " " + Show(LcOwLightsElement::Get(&kernel));
        text += " then " + std::to_string(kernel.Undo());
        const int redone = kernel.Redo();
        text += "; redo " + std::to_string(redone) + " " + Show(LcOwLightsElement::Get(&kernel));
        return text;
    });
    // White light is intensity sqrt(3) of unit colour, green 1; the distant
    // light of grey 0.5 shines from where it points away from.
    const std::string lit = "Spot Light 1:spot i1.73205 | Distant Light 1:distant at (0 0 1) i0.866025 | "
                            "Spot Light 2:spot | Ambient Light:ambient (1 1 1) 0.2";
    // The step takes the class's user name ("Undo Vistrel" without the
    // module's texts).
    EXPECT_EQ(answer,
              lit + "; step Undo Vistrel; again same " + lit + "; undo 1 (none) then 0; redo 1 " + lit);
}

// A coloured ambient light keeps its colour at intensity 1; a black one
// gives no ambient light.
TEST(LcOwLightsElementTest, TheAmbientColourGivesItsLightOrNone)
{
    struct Case
    {
        LcLVec3f ambient;
        const char *expected;
    };
    const Case cases[] = {
        {LcLVec3f(0.1f, 0.2f, 0.3f), "Ambient Light:ambient (0.1 0.2 0.3) 1 step Undo Vistrel"},
        {LcLVec3f(0.5f, 0.5f, 0.5f), "Ambient Light:ambient (1 1 1) 0.5 step Undo Vistrel"},
        {LcLVec3f(0, 0, 0.25f), "Ambient Light:ambient (0 0 0.25) 1 step Undo Vistrel"},
        {LcLVec3f(0, 0, 0), "(none) step -"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithElements([&] {
            LitModel model({}, c.ambient);
            LcOwLightsElement::AddSceneLightsIfNeeded(&model.m_kernel);
            return Show(LcOwLightsElement::Get(&model.m_kernel)) + " step " + NextUndo(model.m_kernel);
        });
        EXPECT_EQ(answer, c.expected) << c.expected;
    }
}

// A state without a model, or a model without lights and with a black
// ambient colour, gets no lights and no undo step.
TEST(LcOwLightsElementTest, NoModelOrADarkModelGivesNoLights)
{
    const std::string answer = RunWithElements([] {
        LcOpKernel empty;
        LcOwLightsElement::AddSceneLightsIfNeeded(&empty);
        LcOwLightsElement::AddSceneLightsIfNeeded(nullptr);
        LitModel dark({}, LcLVec3f(0, 0, 0));
        LcOwLightsElement::AddSceneLightsIfNeeded(&dark.m_kernel);
        return Show(LcOwLightsElement::Get(&empty)) + " " + NextUndo(empty) + "; " +
               Show(LcOwLightsElement::Get(&dark.m_kernel)) + " " + NextUndo(dark.m_kernel) + " " +
               std::to_string(dark.m_kernel.IsEditing());
    });
    EXPECT_EQ(answer, "(none) -; (none) - 0");
}

// Lights without a usable name are "???", and every name is made unique
// among the lights read before it.
TEST(LcOwLightsElementTest, NamesReadAreUniqueAndAnUnnamedLightIsCalledQuestionMarks)
{
    const std::string answer = RunWithElements([] {
        LcOwLightsElement written;
        // The kit names a light made without a name itself ("New Light").
        for (const char *name : {"<Null>", "Lamp", "<Null>", "Lamp", "???"}) {
            LcOwLightsDelta add;
            add.SetKind(LcOwLightsDelta::eADD);
            add.TakeEntity(Light(name));
            written.ApplyDelta(&add);
        }
        const std::string bytes = Bytes(&written);
        MaterialTestModel model;
        LcOwLightsElement read;
        const int error = model.Read(
            bytes, kCopy, [&](LcOpElementReadContext *context) { read.ReadContents(context, nullptr); });
        return std::to_string(error) + " " + Show(&read);
    });
    EXPECT_EQ(answer,
              "0 ???:point x1 | Lamp:point x1 | ??? (1):point x1 | Lamp (1):point x1 | ??? (2):point x1");
}

// Published documents, file sets and copies at the versions where the
// records change read back the same lights, and a second save of what was
// read reads back the same again.
TEST(LcOwLightsElementTest, EachDocumentReadsBackTheSameLightsAndSavesAgainTheSame)
{
    const std::string answer = RunWithElements([] {
        LcOwLightsElement written;
        for (LtEntity entity : {Light("Lamp", "point", 2), Light("Desk", "spot"), Light("Eye", "eye")}) {
            LcOwLightsDelta add;
            add.SetKind(LcOwLightsDelta::eADD);
            add.TakeEntity(entity);
            written.ApplyDelta(&add);
        }
        std::string text;
        for (int version : {37, 38, 53, 54, 66, 67, 72}) {
            for (Action action : {kPublished, kFileSet, kCopy}) {
                auto read = [&](const std::string &bytes, LcOwLightsElement *into) {
                    MaterialTestModel model;
                    return model.Read(bytes, action, [&](LcOpElementReadContext *context) {
                        into->ReadContents(context, nullptr);
                    });
                };
                const std::string bytes = Bytes(&written, version, action);
                LcOwLightsElement first, second;
                const int error = read(bytes, &first);
                const std::string again = Bytes(&first, version, action);
                const int secondError = read(again, &second);
                const bool same = Show(&second) == Show(&written);
                if (error || secondError || bytes.empty() || Show(&first) != Show(&written) || !same)
                    text += std::to_string(version) + "/" + std::to_string(action) + ": " +
                            std::to_string(error) + " " + Show(&first) +
                            (same ? "" : " (second save differs)") + "\n";
            }
        }
        return text.empty()
                   ? Show(&written) + " " + std::to_string(written.EstimateWriteSize(nullptr, nullptr))
                   : text;
    });
    EXPECT_EQ(answer, "Lamp:point x2 | Desk:spot | Eye:eye 12");
}

// A copy holds lights of its own: changing them leaves the original; an
// element of another class is not copied.
TEST(LcOwLightsElementTest, ACopyHoldsLightsOfItsOwn)
{
    const std::string answer = RunWithElements([] {
        LcOwLightsElement original, copy;
        for (LtEntity entity : {Light("Lamp", "point", 2), Light("Desk", "spot")}) {
            LcOwLightsDelta add;
            add.SetKind(LcOwLightsDelta::eADD);
            add.TakeEntity(entity);
            original.ApplyDelta(&add);
        }
        copy.CopyFrom(&original);
        copy.EditLight(Held(Light("Lamp", "point", 7)));
        copy.RenameLight(Held(Light("Desk")), "Sky");
        LcOwForegroundElement other;
        LcOwLightsElement untouched;
        untouched.CopyFrom(&other);
        return Show(&original) + "; copy " + Show(&copy) + "; other " + std::to_string(untouched.GetNum());
    });
    EXPECT_EQ(answer, "Lamp:point x2 | Desk:spot; copy Lamp:point x7 | Sky:spot; other 0");
}

// Each kind of edit through the kernel changes the element and marks the
// review modified; its undo, read back from the kernel's undo record, gives
// the lights as they were before, and its redo those after.
TEST(LcOwLightsElementTest, EachEditUndoneAndRedoneGivesTheLightsBeforeAndAfter)
{
    struct Case
    {
        const char *edit;
        std::function<int(LcOpState *)> make;
        const char *expected;
    };
    const Case cases[] = {
        {"add",
         [](LcOpState *s) { return LcOwLightsElement::DeltaAddLight(s, Held(Light("Lamp 4", "point", 4))); },
         "Lamp 1:point x1 | Lamp 2:point x2 | Lamp 3:point x3 | Lamp 4:point x4"},
        {"edit",
         [](LcOpState *s) { return LcOwLightsElement::DeltaEditLight(s, Held(Light("Lamp 2", "point", 9))); },
         "Lamp 1:point x1 | Lamp 2:point x9 | Lamp 3:point x3"},
        {"rename", [](LcOpState *s) { return LcOwLightsElement::DeltaRenameLight(s, "Lamp 2", "Desk"); },
         "Lamp 1:point x1 | Desk:point x2 | Lamp 3:point x3"},
        // The middle light goes, and its undo puts it back in the middle.
        {"remove", [](LcOpState *s) { return LcOwLightsElement::DeltaRemoveLight(s, Held(Light("Lamp 2"))); },
         "Lamp 1:point x1 | Lamp 3:point x3"},
        {"add shader",
         [](LcOpState *s) {
             return LcOwLightsElement::DeltaAddLight(s, W(u"Desk"), LiShaderCreate(0x50008, "spot"));
         },
         "Lamp 1:point x1 | Lamp 2:point x2 | Lamp 3:point x3 | Desk:spot"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithElements([&] {
            LitModel model({}, LcLVec3f(0, 0, 0));
            LcOpKernel &kernel = model.m_kernel;
            for (int i = 1; i <= 3; ++i)
                LcOwLightsElement::DeltaAddLight(
                    &kernel, Held(Light(("Lamp " + std::to_string(i)).c_str(), "point", i)));
            const std::string before = Show(LcOwLightsElement::Get(&kernel));
            kernel.ClearModifiedFlags();
            const int done = c.make(&kernel);
            const std::string after = Show(LcOwLightsElement::Get(&kernel));
            // The edit marks the review modified, so that it is saved.
            std::string text = std::to_string(done) + " " + std::to_string(kernel.IsModified()) + " " + after;
            kernel.Undo();
            const std::string undone = Show(LcOwLightsElement::Get(&kernel));
            text += undone == before ? "; undo same" : "; undo " + undone;
            kernel.Redo();
            const std::string redone = Show(LcOwLightsElement::Get(&kernel));
            text += redone == after && after != before ? "; redo same" : "; redo " + redone;
            return text;
        });
        EXPECT_EQ(answer, std::string("1 1 ") + c.expected + "; undo same; redo same") << c.edit;
    }
}

// Edits of a light the element does not have, or of an element the state
// does not have, are not committed and leave no undo step.
TEST(LcOwLightsElementTest, EditsOfAMissingLightOrElementAreNotCommitted)
{
    const std::string answer = RunWithElements([] {
        LitModel model({}, LcLVec3f(0, 0, 0));
        LcOpKernel &kernel = model.m_kernel;
        // Each answer is taken before anything is shown.
        std::string text;
        auto answers = [&](std::initializer_list<int> done) {
            for (int d : done)
                text += std::to_string(d);
        };
        answers({LcOwLightsElement::DeltaRemoveLight(&kernel, Held(Light("Lamp"))),
                 LcOwLightsElement::DeltaEditLight(&kernel, Held(Light("Lamp"))),
                 LcOwLightsElement::DeltaRenameLight(&kernel, "Lamp", "Desk")});
        text += " " + Show(LcOwLightsElement::Get(&kernel)) + "; ";
        LcOwLightsElement::DeltaAddLight(&kernel, Held(Light("Lamp")));
        kernel.ClearUndo();
        kernel.ClearModifiedFlags();
        answers({LcOwLightsElement::DeltaRemoveLight(&kernel, Held(Light("Desk"))),
                 LcOwLightsElement::DeltaEditLight(&kernel, Held(Light("Desk"))),
                 LcOwLightsElement::DeltaRenameLight(&kernel, "Desk", "Lamp"),
                 LcOwLightsElement::DeltaAddLight(&kernel, nullptr)});
        text += " " + Show(LcOwLightsElement::Get(&kernel)) + " step " + NextUndo(kernel) + " modified " +
                std::to_string(kernel.IsModified());
        return text;
    });
    EXPECT_EQ(answer, "000 (none); 0000 Lamp:point x1 step - modified 0");
}

// A cut anywhere ends the read with the end of the data; a count larger
// than the records reads those there are; a record that makes no light is
// dropped and the rest are read; a bad entity type or kit bytes the kit
// cannot read fail the stream with error 16; the lights read before the
// damage stay.
TEST(LcOwLightsElementTest, DamagedAndCutRecordsEndWithTheirExactError)
{
    const std::string answer = RunWithElements([] {
        LcOwLightsElement written;
        for (LtEntity entity : {Light("Lamp", "point", 2), Light("Desk", "spot")}) {
            LcOwLightsDelta add;
            add.SetKind(LcOwLightsDelta::eADD);
            add.TakeEntity(entity);
            written.ApplyDelta(&add);
        }
        MaterialTestModel model;
        auto read = [&](const std::string &bytes) {
            LcOwLightsElement lights;
            const int error = model.Read(bytes, kCopy, [&](LcOpElementReadContext *context) {
                lights.ReadContents(context, nullptr);
            });
            return std::to_string(error) + " " + std::to_string(lights.GetNum());
        };
        const std::string bytes = Bytes(&written, 72);
        std::string text;
        // Every cut past the archive's header (what an empty document
        // holds) ends with the end of the data, or, when it leaves part of
        // the zero padding that closes a kit entity's 8-byte block, with the
        // stream's malformed padding (15); only a cut into the archive's
        // trailer may miss nothing.
        const size_t head = model.Write(72, kCopy, [](LcOpElementWriteContext *) {}).size();
        for (size_t cut = head; cut < bytes.size(); ++cut) {
            const std::string result = read(bytes.substr(0, cut));
            const bool failed = result.rfind("18 ", 0) == 0 || result.rfind("15 ", 0) == 0;
            if (!failed && !(bytes.size() - cut <= 8 && result == "0 2"))
                text += "cut " + std::to_string(cut) + ": " + result + "\n";
        }
        // Writes one light record after the count, optionally changed.
        auto record = [&](int count, const std::function<void(LcUWriteStream *)> &body) {
            return model.Write(72, kCopy, [&](LcOpElementWriteContext *context) {
                context->GetStream()->WriteInt32(count);
                body(context->GetStream());
            });
        };
        auto light = [&](LcUWriteStream *out) {
            written.GetLights()[0]->WriteContents(out, LcOpElementRWContext::eACTION_NONE,
                                                  LcOwSerialize::eHINT_SINGLE);
        };
        text += "inflated " + read(record(1000000, light));
        text += "; negative " + read(record(-1, light));
        // A stub record makes no light: it is dropped and the next is read.
        text += "; stub " + read(record(2, [&](LcUWriteStream *out) {
                    out->WriteEnum(LcOwSerialize::eENTITY_STUB);
                    light(out);
                }));
        text += "; type " + read(record(2, [&](LcUWriteStream *out) {
                    light(out);
                    out->WriteEnum(7);
                }));
        text += "; kit " + read(record(2, [&](LcUWriteStream *out) {
                    light(out);
                    out->WriteEnum(0);
                    out->WriteBoolean(1);
                    for (int i = 0; i < 64; ++i)
                        out->WriteNat8(0xA5);
                }));
        return text;
    });
    EXPECT_EQ(answer, "inflated 18 1; negative 0 0; stub 0 1; type 16 1; kit 16 1");
}

// A delta record reads back what was written; a kind outside 1 to 4 ends
// it; a cut one ends with the end of the data; kit bytes the kit cannot
// read fail with 16.
TEST(LcOwLightsElementTest, DeltaRecordsReadBackAndDamagedOnesFail)
{
    const std::string answer = RunWithElements([] {
        MaterialTestModel model;
        auto write = [&](const LcOwLightsDelta &delta) {
            return model.Write(72, LcOpElementRWContext::eACTION_DO,
                               [&](LcOpElementWriteContext *context) { delta.WriteContents(context); });
        };
        auto read = [&](const std::string &bytes, LcOwLightsDelta *delta) {
            return model.Read(bytes, LcOpElementRWContext::eACTION_DO,
                              [&](LcOpElementReadContext *context) { delta->ReadContents(context); });
        };
        std::string text;
        const size_t head =
            model.Write(72, LcOpElementRWContext::eACTION_DO, [](LcOpElementWriteContext *) {}).size();
        for (unsigned kind : {1u, 2u, 3u, 4u, 0u, 9u}) {
            LcOwLightsDelta delta;
            delta.SetKind(kind);
            delta.TakeEntity(Light("Lamp", "point", kind));
            delta.SetNewName("Desk");
            delta.SetPosition(2);
            LcOwLightsDelta back, cut;
            const std::string bytes = write(delta);
            const int error = read(bytes, &back);
            const int cutError = read(bytes.substr(0, (head + bytes.size()) / 2), &cut);
            LtData name{};
            LiEntityGetVariable(back.GetEntity(), kName, &name);
            text += std::to_string(kind) + ":" + std::to_string(error) + " " +
                    std::to_string(back.GetKind()) + " " +
                    (back.GetEntity() && name.value.str ? name.value.str : "-") + " " +
                    (back.GetNewName() ? back.GetNewName() : "-") + " " + std::to_string(back.GetPosition()) +
                    (kind >= 1 && kind <= 4 ? " cut " + std::to_string(cutError) : std::string()) + "; ";
        }
        LcOwLightsDelta damaged;
        text += "kit " + std::to_string(read(model.Write(72, LcOpElementRWContext::eACTION_DO,
                                                         [&](LcOpElementWriteContext *context) {
                                                             context->GetStream()->WriteEnum(1);
                                                             for (int i = 0; i < 64; ++i)
                                                                 context->GetStream()->WriteNat8(0xA5);
                                                         }),
                                             &damaged));
        return text;
    });
    EXPECT_EQ(answer, "1:0 1 Lamp - 2 cut 18; 2:0 2 Lamp - -1 cut 18; 3:0 3 Lamp Desk -1 cut 18; "
                      "4:0 4 Lamp - 2 cut 18; 0:0 0 - - -1; 9:0 9 - - -1; kit 16");
}
