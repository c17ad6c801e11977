// tkOaPartition: the automation wrapper of a partition, the top group of one
// loaded model. Beside the group's members it reports the file the model
// came from (the current name and the first name the partition was given),
// its units as the kernel keeps them (linear units 5 to 10 have no name in
// the script constants but are passed on as they are) and its up and north
// directions as new unit vectors. Those vectors are copies under the state's
// read-only lock: a script can read them but not write them (503), and a
// scene reset invalidates them (513).
//
// A partition cannot be renamed through its wrapper (506 after the write
// checks).
#pragma once

#include "ItkOaPartition3.h"
#include "partition/LcOaPartition.h"
#include "scene/tkOaNode.h"

// {395F8D3C-3D2B-4035-B8ED-B0F55E590038}
constexpr IID IID_ItkOaPartition = {
    0x395F8D3C, 0x3D2B, 0x4035, {0xB8, 0xED, 0xB0, 0xF5, 0x5E, 0x59, 0x00, 0x38}};
// {DFCB4D14-4795-4F28-9A42-5EF4C0701DC3}
constexpr IID IID_ItkOaPartition2 = {
    0xDFCB4D14, 0x4795, 0x4F28, {0x9A, 0x42, 0x5E, 0xF4, 0xC0, 0x70, 0x1D, 0xC3}};

class tkOaPartition : public tkOaGroupImpl<tkOaPartition, ItkOaPartition3, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaPartition";
    static const LcAuMemberTable &Table() { return kItkOaPartition3Table; }
    static bool AnswersBase(REFIID iid)
    {
        return iid == IID_ItkOaPartition || iid == IID_ItkOaPartition2 ||
               tkOaGroupImpl<tkOaPartition, ItkOaPartition3, false>::AnswersBase(iid);
    }

    HRESULT get_filename(BSTR *result) override;
    HRESULT get_AngularUnits(std::int32_t *result) override;
    HRESULT get_LinearUnits(std::int32_t *result) override;
    HRESULT GetNorthVector(IDispatch **result) override;
    HRESULT GetUpVector(IDispatch **result) override;
    HRESULT get_SourceFilename(BSTR *result) override;

private:
    LcOaPartition *ReadPartition() const;
    HRESULT Direction(bool up, IDispatch **result);
};
