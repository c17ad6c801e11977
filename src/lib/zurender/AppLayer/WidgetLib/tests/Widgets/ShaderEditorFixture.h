#pragma once
// A shader editor of widget type 51 made through the type table inside a
// parent that records the editor's notifications, and kit materials for
// it to edit.
// The kit header first: it names a member "slots", which Qt defines.
#include "lishader.h"

#include "ShaderArgFixture.h"

#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include <algorithm>
#include <memory>

// A kit material of a colour shader by name over a plastic reflectance.
inline _LtEntity *SeMaterial(const char *name, const char *colour)
{
    LtMaterial m = LiMaterialCreate();
    LtShader c = LiShaderCreate(0x50001, colour);
    LtShader r = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, c);
    LiMaterialSetShader(m, r);
    LiShaderDestroy(c);
    LiShaderDestroy(r);
    _LtEntity *e = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    return e;
}

inline int SeTextureSpaces(_LtEntity *material)
{
    const std::vector<_LtEntity *> children = LfEntityChildren(material);
    return static_cast<int>(std::count_if(children.begin(), children.end(),
                                          [](_LtEntity *c) { return LiEntityGetType(c, nullptr) == 13; }));
}

inline unsigned SeWord(_LtEntity *entity, LtNat32 code)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, code, &value) & 2))
        return 0xFFFFFFFFu;
    return value.value.n32;
}

// Clears mode bits of an entity's flags (0x92: every write bit).
inline void SeClearModes(_LtEntity *entity, LtNat32 bits)
{
    LtData flag{};
    flag.type = LtTypeBitfield;
    flag.value.n32 = 0x80000000u | bits;
    LiEntitySetVariable(entity, 0x8009, &flag);
}

// The editor's parent: the entity changes and preview requests it hears.
class SeParent : public ReportingParent
{
public:
    struct Change
    {
        _LtEntity *entity;
        unsigned flags;
    };
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changes.push_back({entity, flags});
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned) override
    {
        ++previews;
        return 0;
    }
    // The changes without an entity (the brackets), in order.
    std::vector<unsigned> Brackets() const
    {
        std::vector<unsigned> out;
        for (const Change &c : changes)
            if (!c.entity)
                out.push_back(c.flags);
        return out;
    }
    std::vector<Change> changes;
    int previews = 0;
};

class ShaderEditorTest : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        parent.resize(400, 600);
        parent.show();
        Open();
    }
    // Makes the editor (again).
    void Open()
    {
        widget = std::make_unique<LcWidgetShaderEditor>();
        ASSERT_EQ(widget->Create(&parent, "editor", 0x261), 0u);
        editor = dynamic_cast<LcShaderEditor *>(widget->GetWindow());
        ASSERT_NE(editor, nullptr);
        editor->resize(400, 600);
        widget->SetActive(1, 0);
    }
    void TearDown() override
    {
        Close();
        for (_LtEntity *e : made)
            LiEntityDestroy(e);
        WidgetLibTest::TearDown();
    }
    // Tears the editor down (no close request).
    void Close()
    {
        if (editor)
            delete editor;
        editor = nullptr;
        widget.reset();
    }
    _LtEntity *Keep(_LtEntity *e)
    {
        made.push_back(e);
        return e;
    }
    // The argument editor's window.
    template <class T>
    T *ArgWindow() const
    {
        return editor->ArgEditor() ? dynamic_cast<T *>(editor->ArgEditor()->GetWindow()) : nullptr;
    }

    SeParent parent;
    std::unique_ptr<LcWidgetShaderEditor> widget;
    LcShaderEditor *editor = nullptr;
    std::vector<_LtEntity *> made;
};
