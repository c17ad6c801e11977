/*
 * Manages a loaded file's scene and partition under two ownership rules, sole ownership for the
 * scene and a counted reference for the partition, and copies the model's settings onto a
 * partition on request.
 */
#include "model/LcOpModel.h"

#include <string>

#include "partition/LcOaPartition.h"
#include "scene/LcOpScene.h"
#include "transform/LcLTransform3f.h"

LcOpModel::LcOpModel() = default;

LcOpModel::~LcOpModel()
{
    delete m_scene;
    SetPartition(nullptr);
}

void LcOpModel::SetScene(LcOpScene *scene)
{
    // Without this test, setting the scene already held would delete it and keep a dangling
    // pointer.
    if (scene == m_scene)
        return;
    delete m_scene;
    m_scene = scene;
}

void LcOpModel::SetPartition(LcOaPartition *partition)
{
    if (partition == m_partition)
        return;
    // The new reference is taken before the old one is dropped, in case the old partition is what
    // keeps the new one alive.
    if (partition)
        partition->Ref();
    if (m_partition)
        m_partition->Unref();
    m_partition = partition;
}

void LcOpModel::ApplyToPartition(LcOaPartition *partition)
{
    if (!partition)
        return;
    // Override flags that old documents kept with the model: the masked
    // bits take the stored values, the others stay.
    if (unsigned mask = GetOverrideMask()) {
        unsigned current = partition->GetOverrides();
        // With mask 0x0F, values 0x05 and current 0xA3 this gives 0x05 | 0xA0 = 0xA5.
        unsigned wanted = ((mask & GetOverrideValues()) | (~mask & current)) & 0xFFu;
        if (wanted != current) {
            partition->SetOverrides(wanted);
            partition->Update(LcOaPartition::eUPDATE_IF_NEEDED);
        }
        // A zero mask makes later calls skip this block, so overrides set on the partition since
        // then are kept.
        SetOverrides(0, 0);
    }
    partition->SetUserName(GetName().GetString());
    const unsigned short *file = GetFilename().GetString();
    std::u16string name;
    for (const unsigned short *c = file; c && *c; ++c)
        name.push_back((char16_t)*c);
    partition->SetFilename(name);
    partition->SetLinearUnits((int)GetLinearUnits());
    partition->SetUpVector(GetUpVector());
    partition->SetNorthVector(GetNorthVector());
    partition->UpdateTransform(LcLTransform3f(GetMatrix(), GetTranslation()), 0, partition);
}
