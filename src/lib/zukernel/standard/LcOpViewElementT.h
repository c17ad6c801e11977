// LcOpViewElementT: the shape the current, plan and section view elements
// share: one nameless view (viewpoint and clip planes), copied whole,
// written in the view's stream form, and moved with the model when its
// world space changes.
#pragma once

#include "action/LcOpModelAction.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementT.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "views/LcOpAnonView.h"

template <class Class>
class LcOpViewElementT : public LcOpElementT<Class>
{
public:
    using LcOpElementT<Class>::Get;
    using LcOpElementT<Class>::Edit;

    const LcOpAnonView &Get() const { return m_view; }
    LcOpAnonView *Edit() { return &m_view; }
    void Set(const LcOpAnonView &view) { m_view = view; }

    void CopyFrom(const LcOpElement *other) override
    {
        if (other && other != this && other->GetTypeData() == this->GetTypeData())
            m_view = static_cast<const LcOpViewElementT *>(other)->m_view;
    }
    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        *context->GetStream() << m_view;
    }
    void ReadContents(LcOpElementReadContext *context, void *) override { *context->GetStream() >> m_view; }
    void UpdateModel(LcOpModelAction *action) override
    {
        if (action && action->GetType() == LcOpModelAction::eUPDATE_WORLD_SPACE)
            m_view.Transform(action->UpdateWorldSpace());
    }

protected:
    LcOpViewElementT() = default;
    LcOpViewElementT(const LcOpViewElementT &other) = default;
    LcOpViewElementT &operator=(const LcOpViewElementT &other) = default;

    LcOpAnonView m_view;
};
