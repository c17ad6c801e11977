// A global's value between its callers' typed values and the arena form a
// machine copies into its arena: a record whose pointer words become arena
// addresses, with a string's or an array's bytes following it.
#include "livm.h"

#include <cstring>

namespace
{

bool Special(const RlVmGlobal &global)
{
    return global.name == "$shader_globals" || global.name == "$vertex";
}

} // namespace

void RlVmGlobalGetValue(const RlVmGlobal &global, LtData &value)
{
    value = LtData{};
    if (global.storage.size() >= sizeof(LtData))
        std::memcpy(&value, global.storage.data(), sizeof(LtData));
    value.type = global.type;
    if (Special(global))
        return;
    const uint8_t *extra =
        global.storage.size() > sizeof(LtData) ? global.storage.data() + sizeof(LtData) : nullptr;
    const RlVmValueLayout layout = RlVmGlobalLayout(global.type);
    switch (layout.form) {
    case RlVmValueForm::Fixed:
        break;
    case RlVmValueForm::Text:
        value.value.str = reinterpret_cast<const char *>(extra);
        break;
    case RlVmValueForm::Array:
    case RlVmValueForm::Count: {
        uint32_t count;
        std::memcpy(&count, global.storage.data() + 8, 4);
        value.value.arr.count = count;
        value.value.arr.elements = const_cast<uint8_t *>(extra);
        break;
    }
    case RlVmValueForm::TypeOnly:
        value.value.ptr = nullptr;
        break;
    }
}

void RlVmGlobalSetValue(RlVmGlobal &global, const LtData &value)
{
    global.type = value.type;
    ++global.version;
    std::vector<uint8_t> &out = global.storage;
    out.assign(sizeof(LtData), 0);
    if (Special(global)) {
        std::memcpy(out.data(), &value, sizeof(LtData));
        return;
    }
    std::memcpy(out.data(), &value.type, 4);
    const RlVmValueLayout layout = RlVmGlobalLayout(value.type);
    switch (layout.form) {
    case RlVmValueForm::Fixed:
        std::memcpy(out.data() + 8, &value.value, layout.bytes);
        break;
    case RlVmValueForm::Text:
        if (value.value.str) {
            const char *text = value.value.str;
            out.insert(out.end(), text, text + std::strlen(text) + 1);
        }
        break;
    case RlVmValueForm::Array:
    case RlVmValueForm::Count: {
        uint32_t count = value.value.arr.count;
        // Elements the caller holds are copied; records of a count form
        // (typed values, pointers) start empty, as an image's do.
        const size_t width = layout.form == RlVmValueForm::Array ? layout.bytes : layout.recordBytes;
        if (count > 0 && (layout.form == RlVmValueForm::Count || value.value.arr.elements)) {
            std::memcpy(out.data() + 8, &count, 4);
            const size_t at = out.size();
            out.resize(at + size_t(count) * width, 0);
            if (layout.form == RlVmValueForm::Array)
                std::memcpy(out.data() + at, value.value.arr.elements, size_t(count) * width);
        }
        break;
    }
    case RlVmValueForm::TypeOnly:
        break; // pointer kinds: null in the arena
    }
}
