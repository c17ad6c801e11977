// The native function table and the reader of compiled modules: an image
// is read against its length at every step, so a damaged or cut image is
// refused with a reason instead of being read past its end.
#include "livm.h"

#include <atomic>
#include <cstring>

// Appends without looking for an existing entry of that name. With duplicates, Lookup and Kind
// scan from the front and answer from the earliest registration, so a later one takes effect only
// once the earlier is unregistered. A null name is the one refusal.
LtStatus RlVmNatives::Register(const char *name, RlVmStub function, RlVmResultKind kind)
{
    if (!name)
        return kRlVmFailed;
    // Capacity is a count kept here in units of kStep, apart from the vector's own; it grows by
    // one step just before the entry that would exceed it.
    if (m_entries.size() == m_capacity)
        m_capacity += kStep;
    m_entries.push_back({name, function, kind});
    return 0;
}

// Removes the first entry of that name only and fails when there is none, so a name registered
// twice needs two calls. Later entries move down by one, keeping their order.
LtStatus RlVmNatives::Unregister(const char *name)
{
    if (!name)
        return kRlVmFailed;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->name == name) {
            m_entries.erase(it);
            // Gives back a step only when the count is below the next lower capacity, not equal to
            // it. With capacity at two steps, it shrinks when one step minus one entry is left,
            // and it does not drop below one step.
            if (m_capacity > kStep && m_entries.size() < m_capacity - kStep)
                m_capacity -= kStep;
            return 0;
        }
    return kRlVmFailed;
}

RlVmStub RlVmNatives::Lookup(const char *name) const
{
    if (!name)
        return nullptr;
    for (const auto &entry : m_entries)
        if (entry.name == name)
            return entry.function;
    return nullptr;
}

// A null or unknown name yields Value, the same answer as a function registered with that kind, so
// this result cannot tell whether the name exists; Lookup can.
RlVmResultKind RlVmNatives::Kind(const char *name) const
{
    if (name)
        for (const auto &entry : m_entries)
            if (entry.name == name)
                return entry.kind;
    return RlVmResultKind::Value;
}

// Shared by the image reader and by RlVmGlobalGetValue and RlVmGlobalSetValue, so a change here
// alters both how an image is read and how storage is laid out. The second member is the value's
// size for Fixed and the element width for Array; the last is the zeroed record's size for Count.
// A Fixed value is copied to offset 8 of an LtData-sized record, so 8 plus its size must fit
// there: the 48-byte kind needs 56 bytes.
RlVmValueLayout RlVmGlobalLayout(LtNat32 type)
{
    using F = RlVmValueForm;
    switch (type) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 21:
    case 39:
        return {F::Fixed, 4, false, 0};
    case 33:
    case 34:
        return {F::Fixed, 2, false, 0};
    case 45:
        return {F::Fixed, 1, false, 0};
    case 3:
    case 4:
        return {F::Fixed, 8, true, 0};
    case 7:
    case 8:
    case 9:
    case 42:
    case 43:
        return {F::Fixed, 24, true, 0};
    case 31:
    case 49:
        return {F::Fixed, 32, true, 0};
    case 48:
        return {F::Fixed, 16, true, 0};
    case 44:
        return {F::Fixed, 48, true, 0};
    case 10:
        return {F::Text, 1, false, 0};
    case 23:
    case 24:
    case 27:
    case 41:
        return {F::Array, 4, false, 0};
    case 25:
    case 26:
        return {F::Array, 8, true, 0};
    case 37:
    case 38:
        return {F::Array, 2, false, 0};
    case 47:
        return {F::Array, 1, false, 0};
    case 32:
        return {F::Count, 0, false, 4}; // 32-bit arena addresses
    case 30:
        return {F::Count, 0, false, static_cast<uint8_t>(sizeof(LtData))};
    default:
        return {F::TypeOnly, 0, false, 0}; // pointer kinds hold a null value; others the type code alone
    }
}

namespace
{

// A bounded little-endian reader over the image from one offset.
class Cursor
{
public:
    // The size is the offset where reading must stop, counted from the image start, not a length
    // from the starting offset. A start beyond it is allowed; reads then fail and Left gives 0.
    Cursor(const uint8_t *image, size_t size, size_t at) : m_image(image), m_size(size), m_at(at) {}
    template <typename T>
    bool Get(T &out)
    {
        // The first test keeps the unsigned subtraction from wrapping. At offset 10 of 12, a
        // 4-byte read sees 2 bytes left, fails, and leaves the position and the output unchanged.
        if (m_at > m_size || m_size - m_at < sizeof(T))
            return false;
        // Copied rather than read through a cast pointer, because fields in the image need not be
        // aligned.
        std::memcpy(&out, m_image + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    // Hands out a pointer into the image, not a copy, so it is valid only while the image is.
    bool Bytes(size_t n, const uint8_t *&out)
    {
        if (m_at > m_size || m_size - m_at < n)
            return false;
        out = m_image + m_at;
        m_at += n;
        return true;
    }
    bool Text(size_t n, std::string &out)
    {
        const uint8_t *p;
        if (!Bytes(n, p))
            return false;
        out.assign(reinterpret_cast<const char *>(p), n);
        return true;
    }
    size_t Left() const { return m_at > m_size ? 0 : m_size - m_at; }
    size_t At() const { return m_at; }

private:
    const uint8_t *m_image;
    size_t m_size;
    size_t m_at;
};

// Returns false so that a caller can set the reason and leave in one statement. Any earlier text
// is replaced.
bool Fail(RlVmError &error, const std::string &text)
{
    error.text = text;
    return false;
}

// Elements an array global's count stands for, so a count the image cannot
// back is refused before anything is allocated.
constexpr uint32_t kMaxUnbackedElements = 1u << 16;

// Reads a name length, the name, a type code and then a payload whose shape the layout decides.
// Storage ends up in the form RlVmGlobalSetValue builds: the type at offset 0, the value or count
// at offset 8, and string or array bytes after the LtData record.
bool ReadGlobal(Cursor &in, RlVmGlobal &global, RlVmError &error)
{
    uint32_t length;
    if (!in.Get(length) || !in.Text(length, global.name) || !in.Get(global.type))
        return Fail(error, "global cut short");
    const LtNat32 type = global.type;
    std::vector<uint8_t> &out = global.storage;
    out.assign(sizeof(LtData), 0);
    std::memcpy(out.data(), &type, 4);
    auto value = [&](size_t bytes) {
        const uint8_t *p;
        if (!in.Bytes(bytes, p))
            return false;
        std::memcpy(out.data() + 8, p, bytes);
        return true;
    };
    auto array = [&](size_t width, bool backed, size_t recordWidth) {
        uint32_t count;
        if (!in.Get(count))
            return false;
        std::memcpy(out.data() + 8, &count, 4);
        // Nothing is appended for a zero count, so RlVmGlobalGetValue finds no extra bytes and
        // reports null elements.
        if (count == 0)
            return true;
        if (backed) {
            const uint8_t *p;
            // Dividing what is left avoids a product that could wrap. With 10 bytes left and
            // 4-byte elements, 10 / 4 allows 2, so a count of 3 is refused before the insert.
            if (count > in.Left() / width || !in.Bytes(count * width, p))
                return false;
            out.insert(out.end(), p, p + count * width);
        } else {
            // These records have no bytes in the image to check the count against, so the fixed
            // limit bounds the allocation; 65536 passes and 65537 is refused.
            if (count > kMaxUnbackedElements)
                return false;
            out.resize(out.size() + count * recordWidth, 0);
        }
        return true;
    };
    const RlVmValueLayout layout = RlVmGlobalLayout(type);
    bool good = true;
    switch (layout.form) {
    case RlVmValueForm::Fixed:
        good = value(layout.bytes);
        break;
    case RlVmValueForm::Text: {
        uint32_t bytes;
        const uint8_t *p;
        good = in.Get(bytes) && in.Bytes(bytes, p);
        // The image's length excludes the terminator, which is added here: 3 bytes of text add 4
        // to storage. Zero length adds nothing and reads back as a null string, whereas
        // RlVmGlobalSetValue stores an empty non-null string as a single terminator.
        if (good && bytes > 0) {
            out.insert(out.end(), p, p + bytes);
            out.push_back(0);
        }
        break;
    }
    case RlVmValueForm::Array:
        good = array(layout.bytes, true, 0);
        break;
    case RlVmValueForm::Count:
        // The zero width would be a divisor in the backed branch, so this form must pass false for
        // it.
        good = array(0, false, layout.recordBytes);
        break;
    case RlVmValueForm::TypeOnly:
        break;
    }
    if (!good)
        return Fail(error, "global \"" + global.name + "\" cut short or too large");
    return true;
}

} // namespace

// Finds the directory, records the sections, fills the module from them, then checks instruction
// operands against the finished tables. On failure the module keeps whatever was read so far, so
// use it only when the result is true.
bool RlVmModuleParse(const uint8_t *image, size_t size, const RlVmNatives *natives, RlVmModule &module,
                     RlVmError &error, bool verify)
{
    static std::atomic<uint64_t> serials{0};
    module = RlVmModule{};
    // A fresh number is taken even for a parse that fails; the atomic counter keeps modules parsed
    // on different threads from sharing one.
    module.serial = ++serials;
    if (!image)
        return Fail(error, "no image");
    // The entry count is the byte at offset 4, and 9-byte entries follow: the first starts at
    // offset 5, the second at 14.
    Cursor top(image, size, 4);
    uint8_t entries;
    if (!top.Get(entries))
        return Fail(error, "image cut short in its header");
    bool found = false;
    uint32_t directory = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t kind;
        uint32_t offset, bytes;
        if (!top.Get(kind) || !top.Get(offset) || !top.Get(bytes))
            return Fail(error, "image cut short in its entries");
        if (kind == 1) {
            found = true;
            directory = offset;
            break;
        }
    }
    if (!found)
        return Fail(error, "no module directory");
    struct Section
    {
        bool present = false;
        uint32_t offset = 0, size = 0;
    } sections[10];
    Cursor dir(image, size, directory);
    uint8_t count;
    if (!dir.Get(count))
        return Fail(error, "directory cut short");
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind;
        uint32_t offset, bytes;
        if (!dir.Get(kind) || !dir.Get(offset) || !dir.Get(bytes))
            return Fail(error, "directory cut short");
        // Compared by subtraction so that offset plus length cannot wrap. In a 100-byte image,
        // offset 90 with 20 bytes fails because only 10 remain.
        if (offset > size || bytes > size - offset)
            return Fail(error, "section " + std::to_string(kind) + " past the image");
        // Kinds of 10 and above are skipped once their bounds are checked; a repeated kind
        // replaces the earlier one.
        if (kind < 10)
            sections[kind] = {true, offset, bytes};
    }
    // Presence is enough here: sections 1, 7 and 8 may be empty and are then skipped, but section
    // 3 must at least hold its function count.
    for (int required : {1, 3, 7, 8})
        if (!sections[required].present)
            return Fail(error, "no section " + std::to_string(required));
    auto within = [&](int kind) {
        // Ends the cursor at the section's end, so a read cannot run on into the next section,
        // while offsets still count from the image start.
        return Cursor(image, sections[kind].offset + size_t(sections[kind].size), sections[kind].offset);
    };

    if (sections[5].present && sections[5].size) {
        Cursor in = within(5);
        uint32_t blocks;
        // Each block takes at least its 4-byte length, so 40 bytes left allow at most 10 blocks.
        if (!in.Get(blocks) || blocks > in.Left() / 4)
            return Fail(error, "constants cut short");
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t bytes;
            const uint8_t *p;
            if (!in.Get(bytes) || !in.Bytes(bytes, p))
                return Fail(error, "constant " + std::to_string(i) + " cut short");
            module.constants.emplace_back(p, p + bytes);
        }
    }
    if (sections[1].size) {
        Cursor in = within(1);
        uint16_t names;
        if (!in.Get(names))
            return Fail(error, "imports cut short");
        for (uint32_t i = 0; i < names; ++i) {
            uint16_t length;
            std::string name;
            if (!in.Get(length) || !in.Text(length, name))
                return Fail(error, "import " + std::to_string(i) + " cut short");
            // Without a native table the module still parses: names are kept, stubs are null and
            // kinds are Value.
            RlVmStub stub = natives ? natives->Lookup(name.c_str()) : nullptr;
            if (natives && !stub) {
                error.missingImport = name;
                return Fail(error, "import \"" + name + "\" is not a native function");
            }
            // The three lists grow together, so one import index serves them all.
            module.imports.push_back(name);
            module.natives.push_back(stub);
            module.nativeKinds.push_back(natives ? natives->Kind(name.c_str()) : RlVmResultKind::Value);
        }
    }
    Cursor table = within(3);
    uint16_t functions;
    if (!table.Get(functions) || functions > table.Left() / 8)
        return Fail(error, "function table cut short");
    // Functions without code keep their default entry, so indices stay in step with the name and
    // return type sections.
    module.functions.resize(functions);
    for (uint32_t i = 0; i < functions; ++i) {
        uint32_t offset, presence;
        if (!table.Get(offset) || !table.Get(presence))
            return Fail(error, "function table cut short");
        RlVmFunction &fn = module.functions[i];
        if (presence == 0)
            continue;
        // The offset counts from the image start and the body is bounded by the whole image, not
        // by section 3.
        Cursor body(image, size, offset);
        if (!body.Get(fn.slotCount) || !body.Get(fn.maxDepth))
            return Fail(error, "function " + std::to_string(i) + " cut short");
        if (fn.slotCount == 0)
            continue;
        if (fn.maxDepth > RlVmMachine::kValueSlots)
            return Fail(error, "function " + std::to_string(i) + " declares a value stack too deep");
        fn.codeOffset = body.At();
        // The decoder's reason is joined into the new message before Fail overwrites error.text.
        if (!RlVmCodeDecode(image + body.At(), body.Left(), fn.slotCount, fn, error))
            return Fail(error, "function " + std::to_string(i) + ": " + error.text);
        fn.hasCode = true;
    }
    if (sections[7].size) {
        Cursor in = within(7);
        // Names are matched by position, so functions without code need one too.
        for (RlVmFunction &fn : module.functions) {
            uint32_t length;
            if (!in.Get(length) || !in.Text(length, fn.name))
                return Fail(error, "function names cut short");
        }
    }
    if (sections[8].size) {
        Cursor in = within(8);
        for (RlVmFunction &fn : module.functions)
            if (!in.Get(fn.returnType))
                return Fail(error, "return types cut short");
    }
    if (sections[9].present && sections[9].size) {
        Cursor in = within(9);
        uint32_t globals;
        // A global needs at least 8 bytes, its name length and type code, which bounds the resize
        // below.
        if (!in.Get(globals) || globals > in.Left() / 8)
            return Fail(error, "globals cut short");
        module.globals.resize(globals);
        for (RlVmGlobal &global : module.globals)
            if (!ReadGlobal(in, global, error))
                return false;
    }
    // Every index an instruction carries names an entry the module has.
    for (size_t f = 0; f < module.functions.size(); ++f) {
        const RlVmFunction &fn = module.functions[f];
        for (size_t at = 0; at < fn.code.size(); ++at) {
            const RlVmInstruction &slot = fn.code[at];
            // As unsigned values, negative operands become huge, so one upper-bound test also
            // refuses them: -1 becomes 4294967295.
            const uint32_t a = static_cast<uint32_t>(slot.a), b = static_cast<uint32_t>(slot.b);
            const char *what = nullptr;
            if ((slot.opcode == 583 || slot.opcode == 584) && a >= module.globals.size())
                what = "global";
            else if (slot.opcode == 452 && a >= module.constants.size())
                what = "constant";
            else if (slot.opcode == 475 && a >= module.imports.size())
                what = "import";
            else if (slot.opcode == 495 && a >= RlVmMachine::kNativeArgs)
                what = "native argument";
            else if (slot.opcode == 453 && b >= module.functions.size())
                what = "function";
            if (what)
                return Fail(error, "function " + std::to_string(f) + " slot " + std::to_string(at) + ": " +
                                       what + " index out of range");
        }
    }
    // Verification runs only when a native table was given and the caller asked for it; otherwise
    // passing the checks above is enough.
    return !natives || !verify || RlVmModuleVerify(module, error);
}
