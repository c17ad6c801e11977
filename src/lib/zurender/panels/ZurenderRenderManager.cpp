/*
 * Keeps the manager's list and the document's render style element in step, in both directions. A
 * style added to or removed from the list is written to the element under an edit scope, and
 * RefreshFromDocument carries the element's style back into the list. Two counters from the base
 * class break the loop: while the list-update count is up the list callbacks return early, and
 * while the document-edit count is up a refresh does. Each Begin call with 1 therefore needs its
 * partner with 0.
 */
#include "panels/ZurenderRenderManager.h"

#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include "element/LcOwRenderStyleElement.h"
#include "scope/ZurenderEditScope.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"

#include <QCheckBox>

#include <string>

namespace
{
constexpr LtNat32 kMaskUnion = 0;
constexpr LtNat32 kDirectoryType = 1, kArchiveType = 5, kShaderIndexVariable = 0x8045;
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);

_LtEntityMask *StyleMask()
{
    const LtNat32 type = ZurenderRenderManager::kRenderStyleType;
    return LiEntityMaskOperation(kEmptyMask, kMaskUnion, 1, &type);
}

LtNat32 Type(_LtEntity *entity)
{
    LtNat32 link = 0;
    return entity ? LiEntityGetType(entity, &link) : 0;
}

// The kit's index of the entity's shader, or all bits for none.
LtNat32 ShaderIndex(_LtEntity *entity)
{
    // All bits stand for no entity or no readable value, so two styles without a shader compare
    // equal.
    LtData d{};
    return entity && !(LiEntityGetVariable(entity, kShaderIndexVariable, &d) & 2) ? d.value.n32 : ~LtNat32{0};
}

std::string Name(_LtEntity *entity)
{
    // A missing entity, a set bit 2 in the status or a null string all give an empty name, so
    // callers can use c_str() unchecked.
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, 0x8001, &d) & 2) || !d.value.str)
        return {};
    return d.value.str;
}

using Id = LcOwVistrelResourceFile::StringId;
} // namespace

ZurenderRenderManager::ZurenderRenderManager() : ZurenderManager("Render Width", 4)
{
    SetListFilter(StyleMask());
}

void ZurenderRenderManager::SetExposureCheck(int on)
{
    // setChecked does not emit clicked, the signal the page listens to, so setting the box here
    // does not come back as OnExposureToggled.
    if (m_box)
        m_box->setChecked(on != 0);
}

_LtEntity *ZurenderRenderManager::FindCurrentStyle() const
{
    return const_cast<ZurenderRenderManager *>(this)->GetList().FindByMask(StyleMask());
}

void ZurenderRenderManager::ShowEntity(_LtEntity *entity)
{
    // A style already in the list stays as it is. Null passes this test and goes on to empty the
    // list.
    if (m_showing || (entity && GetList().ContainsEntity(entity)))
        return;
    _LtEntity *current = FindCurrentStyle();
    if (current && current == entity)
        return;
    // The old style leaves before the copy comes in, so that FindByMask has one style to find.
    if (current)
        GetList().RemoveByName(Name(current).c_str());
    if (entity) {
        // A ShowEntity call arriving while the copy is put in returns at the test above.
        ++m_showing;
        GetList().PutCopy(entity);
        --m_showing;
    }
}

void ZurenderRenderManager::SetInDocument(_LtEntity *entity)
{
    // Edit takes the lock, so the lock comes first and lasts until the method returns. Without an
    // element both style and box stay unchanged.
    LcOpAutoLock lock(LcOwRenderStyleElement::GetClass(), GetState(), 0);
    if (LcOwRenderStyleElement *element = LcOwRenderStyleElement::Edit(GetState(), lock)) {
        element->Set(entity);
        SetExposureCheck(element->GetAutoExposure());
    }
}

void ZurenderRenderManager::OnListEntityAdded(_LtEntity *entity)
{
    // A list change made under BeginListUpdate is not the user's; writing it back would turn a
    // refresh into a document edit.
    if (Type(entity) != kRenderStyleType || GetListUpdateCount() || !GetState())
        return;
    BeginDocumentEdit(1);
    ZurenderEditScope scope;
    scope.Begin(GetState(), static_cast<Id>(kSetStyleEdit));
    SetInDocument(entity);
    scope.End();
    BeginDocumentEdit(0);
}

void ZurenderRenderManager::OnListEntityRemoved(_LtEntity *entity)
{
    // A null entity passes the type test and clears the document's style too.
    if (GetListUpdateCount() || !GetState() || (entity && Type(entity) != kRenderStyleType))
        return;
    BeginDocumentEdit(1);
    ZurenderEditScope scope;
    scope.Begin(GetState(), static_cast<Id>(kClearStyleEdit));
    SetInDocument(nullptr);
    scope.End();
    BeginDocumentEdit(0);
    CancelEditDialog(0);
}

void ZurenderRenderManager::RefreshFromDocument()
{
    // The manager's own document edit is still running, and the list already has or is getting its
    // result.
    if (GetDocumentEditCount())
        return;
    // The element's own Get (its style) hides the class's look-up.
    const LcOwRenderStyleElement *element =
        LcOpElementT<LcOwRenderStyleElement, LcOpElement>::Get(static_cast<const LcOpState *>(GetState()));
    _LtEntity *style = element ? const_cast<LcOwRenderStyleElement *>(element)->Get() : nullptr;
    // Held up around ShowEntity so that its removal and insertion are not written to the document
    // again.
    BeginListUpdate(1);
    ShowEntity(style);
    if (element)
        SetExposureCheck(element->GetAutoExposure());
    BeginListUpdate(0);
}

void ZurenderRenderManager::OnExposureToggled()
{
    if (!GetState())
        return;
    BeginDocumentEdit(1);
    ZurenderEditScope scope;
    scope.Begin(GetState(), static_cast<Id>(kExposureEdit));
    {
        // The inner block gives the lock back before the edit scope ends. A missing box counts as
        // switched off.
        LcOpAutoLock lock(LcOwRenderStyleElement::GetClass(), GetState(), 0);
        if (LcOwRenderStyleElement *element = LcOwRenderStyleElement::Edit(GetState(), lock))
            element->SetAutoExposure(m_box && m_box->isChecked() ? 1 : 0);
    }
    scope.End();
    BeginDocumentEdit(0);
}

unsigned ZurenderRenderManager::OnSetEntity(_LtEntity *entity, void *context)
{
    if (!entity)
        return 0;
    const LtNat32 type = Type(entity);
    // Archives and their folders open nothing.
    if (type == kArchiveType || type == kDirectoryType)
        return 0;
    if (type == kRenderStyleType) {
        if (GetList().ContainsEntity(entity)) {
            // The review's style: edited where it is.
            OpenEditDialog(entity, Name(entity).c_str());
        } else {
            // A library style becomes the review's, then the copy in the
            // list is edited: under the list style's own name when one of
            // the same name but another shader was there (the copy then
            // took a name of its own), else under the library style's.
            _LtEntity *before = FindCurrentStyle();
            // Worked out before OnAddEntity replaces the old style. With "Matte" of shader 3 in
            // the list and a library "Matte" of shader 7 this is true; with shader 3 on both it is
            // false.
            const bool clash =
                before && Name(before) == Name(entity) && ShaderIndex(before) != ShaderIndex(entity);
            // Passing the list's own directory as parent selects the replacing branch of
            // OnAddEntity instead of the base handler.
            OnAddEntity(GetList().GetDirectory(), entity);
            if (_LtEntity *shown = FindCurrentStyle())
                OpenEditDialog(shown, (clash ? Name(shown) : Name(entity)).c_str());
        }
    }
    return LcHandler::OnSetEntity(entity, context);
}

unsigned ZurenderRenderManager::OnAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (!parent || parent != GetList().GetDirectory())
        return LcHandler::OnAddEntity(parent, entity);
    if (Type(entity) != kRenderStyleType)
        return kRefused;
    BeginDocumentEdit(1);
    ZurenderEditScope scope;
    if (GetState())
        scope.Begin(GetState(), static_cast<Id>(kSetStyleEdit));
    // The document is written explicitly below; with the count down, OnListEntityAdded would write
    // it as well.
    BeginListUpdate(1);
    ShowEntity(entity);
    BeginListUpdate(0);
    if (GetState())
        SetInDocument(entity);
    scope.End();
    BeginDocumentEdit(0);
    return 0;
}
