#pragma once
// What the drag-and-drop tests share: a control that records what the
// drop target asks of it, and drag data as this process or another one
// would offer it.
#include "OLE/LcOLEDT.h"
#include "OLE/LcObject.h"
#include "OLE/LcOleMimeData.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QMimeData>

#include <cstring>
#include <vector>

class RecordingDropControl : public LcOLEDT
{
public:
    struct Added
    {
        _LtEntity *target, *entity;
        unsigned flags;
    };
    _LtEntity *ODTDragEnter(const QPoint &) override { return target; }
    unsigned ODTDragLeave() override { return ++leaves, 0; }
    unsigned ODTDragDrop() override { return ++drops, 0; }
    _LtEntity *ODTInDragDrop(const QPoint &) override { return target; }
    unsigned ODTAddLcObjects(_LtEntity *to, _LtEntity *entity, unsigned flags) override
    {
        const size_t index = added.size();
        added.push_back({to, entity, flags});
        if (index < refuse.size() && refuse[index])
            return 2;
        // A move takes the entity out of its parent; the rest is added.
        const LtNat32 mode = (flags & kMove) ? 0x30000 : 0x20000;
        return LiEntitySetEntity(to, entity, nullptr, mode) & 2;
    }
    _LtEntity *target = nullptr;
    std::vector<Added> added;
    std::vector<bool> refuse;
    int leaves = 0, drops = 0;
};

// The entity data of the list as another process would offer it: the
// same bytes with another process id.
inline QMimeData *OtherProcessData(_LtEntityRef *list)
{
    QByteArray full, headers;
    LcObject::Write(list, false, 0, &full);
    LcObject::Write(list, true, 0, &headers);
    // The process id follows the count, the class record, the data length
    // and the kind.
    constexpr int kPidAt = 4 + 14 + 4 + 4;
    for (QByteArray *bytes : {&full, &headers}) {
        uint32_t pid = 0;
        std::memcpy(&pid, bytes->constData() + kPidAt, 4);
        pid ^= 0x40000000u;
        std::memcpy(bytes->data() + kPidAt, &pid, 4);
    }
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(LcOleMimeData::kObjectFormat), full);
    data->setData(QString::fromLatin1(LcOleMimeData::kHeaderFormat), headers);
    return data;
}
