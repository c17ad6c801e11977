// Kit entities inline in element streams: the kit's write version chosen
// from the document's, lists of entities sharing one kit object stream,
// the byte source's skip, entity names and shader class names.
#include "KitTestRun.h"
#include "ZurenderTestStreams.h"

#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "serial/LcOwEntityIO.h"
#include "serial/LcOwSerialize.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Written right after an entity and read back after it. It matches only if the reader consumed
// exactly the bytes the writer produced, so a wrong length shows even when the entity itself reads
// well.
constexpr int kMarker = 0x5A5A5A5A;

// The caller owns the entity and ends it with LiEntityDestroy.
LtEntity Material(const char *name)
{
    return LiEntityCreateMaterial(name, LiMaterialCreate());
}

// A null entity gets a text of its own, so a failed read shows up in the compared string instead
// of ending the test early.
std::string KitName(LtEntity entity)
{
    if (!entity)
        return "(none)";
    LcUWideStringBuffer name;
    LcOwUtil::GetEntityName(entity, &name);
    return Utf8(name.GetString());
}

// Without prefix or leading zeros: 0x07000300 becomes "7000300", the form used in the expected
// texts.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The data starts zeroed, so a control that gives nothing reads as version 0, which no test
// expects.
unsigned KitWriteVersion()
{
    LtData d{};
    LiControlGet(0x950002, &d);
    return d.value.n32;
}

// The version is a setting of the kit and not of a stream, so it stays in force after the write
// that set it. Tests that depend on it set it themselves first.
void SetKitWriteVersion(unsigned version)
{
    const LtData d = RlDataNat32(version, LtTypeEnum);
    LiControlSet(0x950002, &d);
}

TEST(LcOwSerializeTest, SequenceHintsMarkFirstMiddleLastAndSingle)
{
    struct Case
    {
        // The range is half-open. In the expected hints 4 is present when another entity follows
        // and 2 when one came before, so the middle of three has 6 and a lone entity 0. Positions
        // count from first: index 5 of [5, 6) is single.
        int index, first, end;
        unsigned hint;
    } cases[] = {{0, 0, 1, 0}, {0, 0, 3, 4}, {1, 0, 3, 6}, {2, 0, 3, 2},
                 {0, 0, 2, 4}, {1, 0, 2, 2}, {5, 5, 6, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(unsigned(LcOwSerialize::SequenceHint(c.index, c.first, c.end)), c.hint)
            << c.index << " of [" << c.first << ", " << c.end << ")";
}

TEST(LcOwSerializeTest, ShaderClassStringsNameMaterialTextureSpaceAndBackgroundClasses)
{
    struct Case
    {
        unsigned shaderClass;
        const char *name;
    } cases[] = {{0x50001, "colour"},       {0x50002, "reflectance"},   {0x50003, "transparency"},
                 {0x50004, "displacement"}, {0x50005, "texture space"}, {0x50006, nullptr},
                 {0x50007, "background"},   {0x50008, nullptr},         {0, nullptr}};
    for (const Case &c : cases) {
        const char *name = LcOwUtil::GetShaderClassString(c.shaderClass);
        // A class without a name gives null, from which a std::string must not be built, so both
        // sides turn null into the same text.
        EXPECT_EQ(std::string(name ? name : "(none)"), std::string(c.name ? c.name : "(none)"))
            << std::hex << c.shaderClass;
    }
}

TEST(LcOwSerializeTest, TheKitsWriteVersionFollowsTheDocumentsAndTheEntityReadsBack)
{
    const std::string answer = RunWithModule([] {
        std::string text;
        // The versions sit on both sides of each step: the kit's version changes between 37 and 38
        // and between 53 and 54, and stays the same across 66 and 67.
        for (int version : {14, 37, 38, 53, 54, 66, 67, 72}) {
            LtEntity brick = Material("Brick");
            unsigned kit = 0;
            const std::string bytes = WriteStreamBytes(version, [&](LcUWriteStream *out) {
                // Each pass starts from the same low version, so one left over from the pass
                // before cannot be taken for this one's choice.
                SetKitWriteVersion(0x07000300);
                LcOwUtil::WriteEntity(out, brick, LcOwSerialize::eHINT_SINGLE);
                // Read inside the writer, straight after the entity, to catch the version that was
                // in force for it.
                kit = KitWriteVersion();
                out->WriteInt32(kMarker);
            });
            // The original goes before the bytes are read, so the name found below can come only
            // from the stream.
            LiEntityDestroy(brick);
            std::string name;
            int marker = 0;
            const int error = ReadStreamBytes(bytes, version, [&](LcUReadStream *in) {
                LtEntity read = LcOwUtil::ReadEntity(in, LcOwSerialize::eHINT_SINGLE);
                name = KitName(read);
                if (read)
                    LiEntityDestroy(read);
                marker = in->ReadInt32();
            });
            // A good pass prints like "38:7020300 Brick; ". A lost marker or a stream error adds
            // its own text, so one comparison covers the version, the name, the length and the
            // error.
            text += std::to_string(version) + ":" + Hex(kit) + " " + name +
                    (marker == kMarker ? "" : " (lost)") + (error ? " error " + std::to_string(error) : "") +
                    "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "14:7000300 Brick; 37:7000300 Brick; 38:7020300 Brick; 53:7020300 Brick; "
                      "54:7040300 Brick; 66:7040300 Brick; 67:7040300 Brick; 72:7040300 Brick; ");
}

TEST(LcOwSerializeTest, AListSharesOneKitStreamAndSetsTheVersionOnceBeforeItsFirst)
{
    const std::string answer = RunWithModule([] {
        std::string text;
        // The object-stream forms, in which a list's entities follow one
        // another in one kit stream.
        for (int version : {37, 53}) {
            const char *names[] = {"Brick", "Slate", "Oak"};
            std::string versions;
            const std::string bytes = WriteStreamBytes(version, [&](LcUWriteStream *out) {
                // The entities of one sequence live while it is written, as
                // those of a list do.
                LtEntity list[3];
                for (int i = 0; i < 3; ++i)
                    list[i] = Material(names[i]);
                for (int i = 0; i < 3; ++i) {
                    // The hints run 4, 6, 2 for the three entities. The reader below has to pass
                    // the same ones in the same order, since they tell both sides where the shared
                    // kit stream begins and ends.
                    LcOwUtil::WriteEntity(out, list[i], LcOwSerialize::SequenceHint(i, 0, 3));
                    versions += Hex(KitWriteVersion()) + " ";
                }
                for (LtEntity m : list)
                    LiEntityDestroy(m);
                out->WriteInt32(kMarker);
                LtEntity single = Material("Lone");
                // A single entity after a finished list shows that the list's kit stream was
                // closed and that a new one can begin in the same document stream.
                LcOwUtil::WriteEntity(out, single, LcOwSerialize::SequenceHint(0, 0, 1));
                LiEntityDestroy(single);
                out->WriteInt32(kMarker);
            });
            std::string read;
            const int error = ReadStreamBytes(bytes, version, [&](LcUReadStream *in) {
                for (int i = 0; i < 3; ++i) {
                    LtEntity m = LcOwUtil::ReadEntity(in, LcOwSerialize::SequenceHint(i, 0, 3));
                    read += KitName(m) + " ";
                    // Each entity is destroyed before the next one is read, so the later ones of a
                    // sequence must not depend on the earlier ones staying alive.
                    if (m)
                        LiEntityDestroy(m);
                }
                // The first marker follows the whole list, so it is found only if the last
                // entity's read also left the kit's shared stream at its end.
                read += in->ReadInt32() == kMarker ? "| " : "(lost) ";
                LtEntity m = LcOwUtil::ReadEntity(in, LcOwSerialize::eHINT_SINGLE);
                read += KitName(m);
                if (m)
                    LiEntityDestroy(m);
                read += in->ReadInt32() == kMarker ? " |" : " (lost)";
            });
            text +=
                std::to_string(version) + ": " + versions + "-> " + read + " " + std::to_string(error) + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "37: 7000300 7000300 7000300 -> Brick Slate Oak | Lone | 0; "
                      "53: 7020300 7020300 7020300 -> Brick Slate Oak | Lone | 0; ");
}

TEST(LcOwSerializeTest, TheVersionIsNotSetForAnEntityThatContinuesASequence)
{
    const std::string answer = RunWithModule([] {
        unsigned after = 0;
        WriteStreamBytes(72, [&](LcUWriteStream *out) {
            LtEntity first = Material("Brick"), last = Material("Slate");
            LcOwUtil::WriteEntity(out, first, LcOwSerialize::eHINT_FIRST);
            // Changed between the two entities on purpose. For document version 72 a fresh write
            // would choose 7040300, so finding 7020300 afterwards proves that the second entity
            // left the setting alone.
            SetKitWriteVersion(0x07020300);
            LcOwUtil::WriteEntity(out, last, LcOwSerialize::eHINT_LAST);
            after = KitWriteVersion();
            // Both entities live until the sequence is written, as in the list test.
            LiEntityDestroy(first);
            LiEntityDestroy(last);
        });
        return Hex(after);
    });
    EXPECT_EQ(answer, "7020300");
}

TEST(LcOwSerializeTest, ANullEntityFailsTheStreamWithParseErrorAndWritesNothing)
{
    const std::string answer = RunWithModule([] {
        int error = 0;
        const std::string empty = WriteStreamBytes(72, [](LcUWriteStream *) {});
        // The stream is built by hand here, because the test needs its error and the buffer's fill
        // while it is still open.
        LcUStreamBuffer buffer;
        LcUWriteStream out(&buffer);
        out.SetFormatVersion(72);
        out.Begin(0, 0);
        LcOwUtil::WriteEntity(&out, nullptr, LcOwSerialize::eHINT_SINGLE);
        error = out.GetError();
        // Measured before End, so anything that closing the stream might add is not counted
        // against WriteEntity.
        const bool nothing = buffer.GetUsed() == 0;
        out.End();
        return std::to_string(error) + (nothing ? " nothing" : " bytes") + (empty.empty() ? "" : "");
    });
    EXPECT_EQ(answer, "16 nothing");
}

TEST(LcOwSerializeTest, TheByteSourceWithoutBufferSkipsExactlyTheLengthAskedFor)
{
    struct Case
    {
        // With 12 bytes the skip ends exactly at the marker; with 5 the data runs out within it,
        // and the error must be end of data.
        int available;
        unsigned status;
        int error;
        bool marker;
    } cases[] = {{12, 0, 0, true}, {5, 2, LcUStream::eEND_OF_DATA, false}};
    for (const Case &c : cases) {
        const std::string bytes = WriteStreamBytes(72, [&](LcUWriteStream *out) {
            for (int i = 0; i < c.available; ++i)
                out->WriteNat8((unsigned char)(0xA0 + i));
            // Only the full case gets a marker. In the short one its four bytes would count
            // towards the twelve asked for and blur where the data ends.
            if (c.available == 12)
                out->WriteInt32(kMarker);
        });
        // Neither case expects 99, so a status that was never assigned cannot pass.
        unsigned status = 99;
        int marker = 0;
        const int error = ReadStreamBytes(bytes, 72, [&](LcUReadStream *in) {
            // A null buffer means the bytes are passed over and not stored. The length still
            // counts: skipping 11 or 13 instead of 12 would make the next read miss the marker.
            status = LcOwEntityIO::ReadEntity(nullptr, 12, in);
            marker = in->ReadInt32();
        });
        EXPECT_EQ(status, c.status) << c.available;
        EXPECT_EQ(error, c.error) << c.available;
        EXPECT_EQ(marker == kMarker, c.marker) << c.available;
    }
}

TEST(LcOwSerializeTest, ADamagedEntityReadsAsNoneWithTheStreamsError)
{
    const std::string answer = RunWithModule([] {
        LtEntity brick = Material("Brick");
        const std::string bytes = WriteStreamBytes(
            72, [&](LcUWriteStream *out) { LcOwUtil::WriteEntity(out, brick, LcOwSerialize::eHINT_SINGLE); });
        LiEntityDestroy(brick);
        std::string text;
        // The stream cut after its first half.
        const std::string cut = bytes.substr(0, (bytes.size() / 2) & ~size_t(7));
        LtEntity read = nullptr;
        const int error = ReadStreamBytes(cut, 72, [&](LcUReadStream *in) {
            read = LcOwUtil::ReadEntity(in, LcOwSerialize::eHINT_SINGLE);
        });
        text += std::string(read ? "entity" : "none") + " " + std::to_string(error);
        if (read)
            LiEntityDestroy(read);
        // A stream already failed reads nothing.
        ReadStreamBytes(bytes, 72, [&](LcUReadStream *in) {
            // The bytes are whole this time, so the missing entity can be due only to the error
            // set beforehand.
            in->SetError(LcUStream::ePARSE_ERROR);
            read = LcOwUtil::ReadEntity(in, LcOwSerialize::eHINT_SINGLE);
        });
        text += std::string(" ") + (read ? "entity" : "none");
        if (read)
            LiEntityDestroy(read);
        return text;
    });
    EXPECT_EQ(answer, "none 18 none");
}

TEST(LcOwSerializeTest, NamesPassThroughTheMultiByteCodePage)
{
    const std::string answer = RunWithModule([] {
        std::string text;
        // One plain name and one with letters outside ASCII, which a multi-byte code page may or
        // may not be able to hold.
        for (const std::u16string &name : {U16("Brick"), std::u16string(u"Ziegel \u00fc\u03a9")}) {
            LtEntity m = Material("x");
            // Made under another name, so a SetEntityName that did nothing would show as a
            // difference.
            LcOwUtil::SetEntityName(m, W(name));
            LcUWideStringBuffer back;
            LcOwUtil::GetEntityName(m, &back);
            // What the code page keeps of the name, widened again.
            LcUStringBuffer multi;
            // The expected name takes the same trip through the code page instead of being written
            // out, so the test holds whichever code page is in force, even where a letter is lost.
            LcUWideString::ExtractMultiString(W(name), &multi);
            LcUWideStringBuffer expected;
            expected.SetFromMultiString(multi.GetString());
            text += (LcUWideString::Equal(back.GetString(), expected.GetString())
                         ? "same"
                         : "differs:" + Utf8(back.GetString())) +
                    std::string(" ");
            LiEntityDestroy(m);
        }
        LcUWideStringBuffer none;
        // Filled first, so a null buffer afterwards shows that asking for the name of no entity
        // clears the old text.
        none.SetString(W(U16("stale")));
        LcOwUtil::GetEntityName(nullptr, &none);
        text += none.IsNull() ? "null" : "kept";
        return text;
    });
    EXPECT_EQ(answer, "same same null");
}

} // namespace
