#pragma once
// The input of the entity-rename fuzz target: the find text, the
// replacement and the entity names, separated by 0x01 bytes. The names
// become directories; the rename must end (a replacement that holds the
// find text is not searched again), an empty find text must change
// nothing, and every renamed entity must carry its old name with each
// occurrence replaced once, as a plain scan computes it.
#include "Dialogs/LcMultipleEntityRenameDlg.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The expected name, by a scan that shares nothing with the dialog's.
inline std::string FwFuzzReplaceByScan(const std::string &name, const std::string &find,
                                       const std::string &replacement)
{
    if (find.empty())
        return name;
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        if (name.compare(i, find.size(), find) == 0) {
            out += replacement;
            i += find.size();
        } else {
            out += name[i++];
        }
    }
    return out;
}

inline std::string FwFuzzEntityName(_LtEntity *entity)
{
    LtData name{};
    if ((LiEntityGetVariable(entity, 0x8001, &name) & 2) || name.type != LtTypeString || !name.value.str)
        return {};
    return name.value.str;
}

inline int FwFuzzEntityRename(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01)
            fields.emplace_back();
        else if (data[i] != 0)
            fields.back() += static_cast<char>(data[i]);
    }
    // At most 16 names, so a run stays short.
    while (fields.size() < 3)
        fields.emplace_back();
    if (fields.size() > 18)
        fields.resize(18);
    const std::string &find = fields[0], &replacement = fields[1];

    std::vector<_LtEntity *> entities;
    std::vector<std::string> before;
    std::vector<_LtEntityRef> chain;
    for (std::size_t i = 2; i < fields.size(); ++i)
        if (_LtEntity *entity = LiEntityCreateDirectory(fields[i].c_str(), nullptr)) {
            entities.push_back(entity);
            before.push_back(FwFuzzEntityName(entity));
        }
    chain.resize(entities.size());
    for (std::size_t i = 0; i < entities.size(); ++i)
        chain[i] = {entities[i], i + 1 < entities.size() ? &chain[i + 1] : nullptr};

    const int renamed =
        LcMultipleEntityRenameDlg::RenameEntities(chain.empty() ? nullptr : chain.data(), find, replacement);
    int bad = 0;
    int changed = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const std::string after = FwFuzzEntityName(entities[i]);
        if (after != before[i]) {
            ++changed;
            if (after != FwFuzzReplaceByScan(before[i], find, replacement))
                bad = 1;
        }
        LiEntityDestroy(entities[i]);
    }
    if (renamed < 0 || renamed > static_cast<int>(entities.size()) || changed > renamed)
        bad = 1;
    if (find.empty() && renamed != 0)
        bad = 1;
    return bad;
}
