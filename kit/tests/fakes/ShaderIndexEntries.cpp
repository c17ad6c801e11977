// The test shader index: entries a test lists, installed into the kit's
// real shader-index module in place of the shipped index.
#include "FakeEntityCreators.h"

#include "sn_shidx.h"
#include "sn_strng.h"

#include "limemman.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

std::map<LtNat32, std::pair<LtNat32, std::string>> &FakeShaderIndex()
{
    // Each of these accessors hands out a reference to one static map, so what a test fills in
    // stays until FakeShaderIndexClear.
    static std::map<LtNat32, std::pair<LtNat32, std::string>> index;
    return index;
}

std::map<LtNat32, std::vector<FakeIndexArgument>> &FakeShaderIndexArguments()
{
    static std::map<LtNat32, std::vector<FakeIndexArgument>> arguments;
    return arguments;
}

std::map<LtNat32, LtNat32> &FakeShaderIndexFlags()
{
    static std::map<LtNat32, LtNat32> flags;
    return flags;
}

std::map<LtNat32, std::string> &FakeShaderIndexLabels()
{
    static std::map<LtNat32, std::string> labels;
    return labels;
}

std::map<LtNat32, LtNat32> &FakeShaderIndexClasses()
{
    static std::map<LtNat32, LtNat32> classes;
    return classes;
}

void FakeShaderIndexAddDefaults()
{
    const struct
    {
        LtNat32 index, shaderClass;
        const char *name, *label;
    } entries[] = {{20, 0x50001, "plain", "Plain"},     {28, 0x50002, "matte", "Matte"},
                   {41, 0x50002, "plastic", "Plastic"}, {70, 0x50003, "none", "None"},
                   {80, 0x50004, "none", "None"},       {587, 0x50008, "goniometric", "Goniometric"},
                   {989, 0x50008, "sun", "Sun"}};
    for (const auto &e : entries) {
        // Assignment replaces entries a test listed under the same number and leaves its other
        // entries alone.
        FakeShaderIndex()[e.index] = {e.shaderClass, e.name};
        FakeShaderIndexLabels()[e.index] = e.label;
    }
    const char *classes[] = {"Colour",        "Reflectance", "Transparency", "Displacement",
                             "Texture Space", "Foreground",  "Background",   "Light"};
    for (LtNat32 i = 0; i < 8; ++i)
        FakeShaderIndexLabels()[i + 1] = classes[i];
    FakeShaderIndexInstall();
}

void FakeShaderIndexClear()
{
    // Only the lists are emptied. What is installed in the module stays until the next
    // FakeShaderIndexInstall.
    FakeShaderIndex().clear();
    FakeShaderIndexArguments().clear();
    FakeShaderIndexFlags().clear();
    FakeShaderIndexLabels().clear();
    FakeShaderIndexClasses().clear();
}

void FakeShaderIndexInstall()
{
    RlShaderIndexState *ix = RlShaderIndex();
    if (!ix)
        return;
    // The old entries go first, so each install rebuilds the index from the lists and can be
    // repeated after they change.
    RlShaderIndexFree();
    // Starts at 8 because class entries 1 to 8 are made whatever the lists hold. The table is
    // indexed by entry number, so it needs one slot more than the largest: the defaults end at 989
    // and ask for 990.
    LtNat32 largest = 8;
    for (const auto &[index, entry] : FakeShaderIndex())
        largest = std::max(largest, index);
    for (const auto &[number, code] : FakeShaderIndexClasses())
        largest = std::max(largest, number);
    for (const auto &[shader, arguments] : FakeShaderIndexArguments())
        for (const FakeIndexArgument &a : arguments)
            largest = std::max(largest, a.index);
    if (RlShaderIndexGrow(largest + 1) != 0)
        return;
    // Makes one entry, stores it in the table and links it under its parent. Classes, shaders and
    // arguments share one number space, so a number used twice would replace the earlier entry's
    // slot. Numbers must also fit 16 bits, the width of the entry's number and parent.
    auto put = [ix](LtNat32 type, LtNat32 number, const char *name, LtNat32 parent) {
        RlShaderIndexEntry *e = RlShaderIndexEntryMake(type);
        const size_t n = std::strlen(name) + 1;
        e->number = static_cast<uint16_t>(number);
        e->parent = static_cast<uint16_t>(parent);
        // The name is copied because the class loops pass the text of a temporary string, which is
        // gone after the call.
        e->name = static_cast<char *>(LiAllocate(n));
        std::memcpy(e->name, name, n);
        auto label = FakeShaderIndexLabels().find(number);
        if (label != FakeShaderIndexLabels().end())
            e->label = RlSessionStringOps()->duplicate(label->second.c_str());
        auto flags = FakeShaderIndexFlags().find(number);
        if (flags != FakeShaderIndexFlags().end())
            e->flags = static_cast<uint16_t>(flags->second);
        ix->table[number] = e;
        ++ix->count;
        if (RlShaderIndexEntry *p = RlShaderIndexEntryGet(parent)) {
            // A new entry goes to the head of its parent's child list, so children run in the
            // reverse of the order they were made: with the defaults, 28 then 41 are put under
            // class 2 and the list reads 41, 28.
            e->nextSibling = p->firstChild;
            p->firstChild = e->number;
        }
        return e;
    };
    // Counting down makes the root chain run upwards, as each class is placed before the last one
    // made: 8, then 7 before 8, ending with 1 at the root.
    for (LtNat32 c = 8; c >= 1; --c) {
        RlShaderIndexEntry *e = put(kRlShidxClass, c, ("class " + std::to_string(c)).c_str(), 0);
        e->code = 0x50000 + c;
        e->nextSibling = static_cast<uint16_t>(ix->classRoot);
        ix->classRoot = c;
    }
    // Further classes go in front of the eight. They have to be in the table before the shader
    // loop, since put looks the parent up there to link the child.
    for (const auto &[number, code] : FakeShaderIndexClasses()) {
        RlShaderIndexEntry *e = put(kRlShidxClass, number, ("class " + std::to_string(number)).c_str(), 0);
        e->code = code;
        e->nextSibling = static_cast<uint16_t>(ix->classRoot);
        ix->classRoot = number;
    }
    // Finds the entry number of a class code. Listed classes are tried first; otherwise the code
    // must be one of the eight, whose number is its offset: 0x50008 gives 8.
    auto classEntry = [](LtNat32 code) {
        for (const auto &[number, c] : FakeShaderIndexClasses())
            if (c == code)
                return number;
        return code - 0x50000;
    };
    for (const auto &[index, entry] : FakeShaderIndex()) {
        put(kRlShidxShader, index, entry.second.c_str(), classEntry(entry.first));
        // Arguments in their listed order: made last to first.
        auto arguments = FakeShaderIndexArguments().find(index);
        if (arguments == FakeShaderIndexArguments().end())
            continue;
        // The flags set here replace those put may have taken from FakeShaderIndexFlags for the
        // same number.
        for (auto a = arguments->second.rbegin(); a != arguments->second.rend(); ++a)
            put(0x103, a->index, a->name.c_str(), index)->flags = static_cast<uint16_t>(a->flags);
    }
}

void FakeShaderIndexRemove(LtNat32 index)
{
    RlShaderIndexEntry *e = RlShaderIndexEntryGet(index);
    if (!e)
        return;
    RlShaderIndexEntry *c = RlShaderIndexEntryGet(e->parent);
    // The walk holds the address of the link and not the entry, so a first child and a later one
    // are unlinked alike. With the list 41, 28, removing 41 sets the class's firstChild to 28.
    for (uint16_t *link = &c->firstChild; *link; link = &RlShaderIndexEntryGet(*link)->nextSibling)
        if (*link == index) {
            *link = e->nextSibling;
            break;
        }
    // The slot is cleared before the entry is freed, so no look-up reaches freed memory. The
    // test's lists are untouched, so the next install brings the entry back.
    RlShaderIndex()->table[index] = nullptr;
    --RlShaderIndex()->count;
    RlShaderIndexEntryFree(e);
}
