#include "document/LcOpTkdDocument.h"

#include "attribute/LcOaExPublishAttribute.h"
#include "partition/LcOaPartition.h"

LcOpTkdDocument::~LcOpTkdDocument()
{
    SetPartition(nullptr);
}

void LcOpTkdDocument::SetPartition(LcOaPartition *partition)
{
    if (partition)
        partition->Ref();
    if (m_partition)
        m_partition->Unref();
    m_partition = partition;
}

LcOaExPublishAttribute *LcOpTkdDocument::FindPublishAttribute() const
{
    if (!m_partition || !LcOaExPublishAttribute::GetClassType())
        return nullptr;
    return static_cast<LcOaExPublishAttribute *>(
        m_partition->FindAttribute(LcOaExPublishAttribute::GetClassType()));
}
