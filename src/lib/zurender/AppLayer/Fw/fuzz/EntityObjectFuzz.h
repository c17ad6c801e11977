#pragma once
// The input of the entity-object fuzz target: the bytes of a clipboard or
// drag format, as any program may offer them. Reading must end with either
// a refusal that leaves nothing behind, or objects whose entity and key
// lists match; entities read are written again and must read back with
// the same names.
#include "OLE/LcObject.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::string FwFuzzObjectName(_LtEntity *entity)
{
    LtData name{};
    if ((LiEntityGetVariable(entity, 0x8001, &name) & 2) || name.type != LtTypeString || !name.value.str)
        return {};
    return name.value.str;
}

// 0 when the reading behaved; a non-zero answer names the broken promise.
inline int FwFuzzEntityObject(const std::uint8_t *data, std::size_t size)
{
    // Inputs above 1 MiB are passed over: the formats carry a few entities.
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::vector<LcObject::Read> reads;
    const LcObject::Error error = LcObject::ReadObjects(bytes, &reads);
    if (error != LcObject::eOK)
        return reads.empty() ? 0 : 1;
    int answer = 0;
    for (LcObject::Read &read : reads) {
        if (read.entities.size() != read.keys.size())
            answer = 2;
        _LtEntityRef *list = nullptr;
        for (std::size_t i = read.entities.size(); i-- > 0;)
            list = LiEntityRefPrepend(list, read.entities[i]);
        QByteArray again;
        LcObject::Read back;
        if (list && LcObject::Write(list, false, 0, &again) == LcObject::eOK &&
            LcObject::ReadFirst(again, &back) == LcObject::eOK) {
            if (back.entities.size() != read.entities.size())
                answer = 3;
            for (std::size_t i = 0; i < back.entities.size() && i < read.entities.size(); ++i)
                if (FwFuzzObjectName(back.entities[i]) != FwFuzzObjectName(read.entities[i]))
                    answer = 4;
            back.DestroyEntities();
        }
        LiEntityRefDestroy(list);
        read.DestroyEntities();
    }
    return answer;
}
