// The drop-target mixin of the framework's controls.
#include "OLE/LcOLEDT.h"

#include "OLE/LcOleDropTarget.h"

#include <new>

LcOLEDT::LcOLEDT() : m_dropTarget(new (std::nothrow) LcOleDropTarget(this)) {}

LcOLEDT::~LcOLEDT()
{
    delete m_dropTarget;
}

unsigned LcOLEDT::ODTDragEnterOverride(const QPoint &, unsigned *, int)
{
    return 2;
}

unsigned LcOLEDT::ODTInDragDropOverride(const QPoint &, unsigned *, int)
{
    return 2;
}

unsigned LcOLEDT::ODTOverrideStandardDrop(_LtEntity *, _LtEntity *, _LtEntity *, unsigned, int)
{
    return 2;
}

void LcOLEDT::RegisterDropTarget(QWidget *window)
{
    if (m_dropTarget)
        m_dropTarget->Register(window);
}

void LcOLEDT::RevokeDropTarget()
{
    if (m_dropTarget)
        m_dropTarget->Revoke();
}

void LcOLEDT::SetSourceDrag(int on)
{
    if (m_dropTarget)
        m_dropTarget->m_sourceDrag = on;
}

int LcOLEDT::IsSourceDrag() const
{
    return m_dropTarget ? m_dropTarget->m_sourceDrag : 0;
}

void LcOLEDT::SetExtraDropFlags(unsigned flags)
{
    if (m_dropTarget)
        m_dropTarget->m_extraDropFlags = flags;
}

unsigned LcOLEDT::GetExtraDropFlags() const
{
    return m_dropTarget ? m_dropTarget->m_extraDropFlags : 0;
}

void LcOLEDT::SetExtraDropFlag(unsigned bit, bool on)
{
    const unsigned flags = GetExtraDropFlags();
    SetExtraDropFlags(on ? (flags | bit) : (flags & ~bit));
}
