// The "interlace" shader: rows woven from two field buffers in either field
// order, at full and at half resolution, and the buffers it refuses.
#include "PostprocessFixture.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012;

// A field buffer whose every pixel tells its buffer and row.
std::array<double, 3> Tagged(double tag, LtNat32 x, LtNat32 y)
{
    return {tag, double(y), double(x)};
}

class PostprocessInterlaceTest : public PostprocessTest
{
protected:
    // A null field buffer is passed on as it is, which is how a test leaves buffer1 unset.
    LtShader Interlace(LtScreenBuffer first, LtScreenBuffer second, bool half)
    {
        LtShader s = Post("interlace");
        EXPECT_EQ(Set(s, "buffer1", RlDataPointer(first)), 0u);
        EXPECT_EQ(Set(s, "buffer2", RlDataPointer(second)), 0u);
        EXPECT_EQ(Set(s, "half resolution", RlDataNat32(half, LtTypeBoolean)), 0u);
        return s;
    }
    // The field order is a control, not an argument of the shader, so it has to be set before the
    // list runs and holds for later runs until set again.
    static void Order(LtNat32 order)
    {
        const LtData v = RlDataNat32(order, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x440008, &v), 0u);
    }
    LtScreenBuffer Field(double tag, LtNat32 w, LtNat32 h)
    {
        return Buffer(w, h, [tag](LtNat32 x, LtNat32 y) { return Tagged(tag, x, y); });
    }
    static std::array<double, 3> At(const std::vector<double> &px, LtNat32 w, LtNat32 x, LtNat32 y)
    {
        // Three values per pixel, row after row: at width 6, pixel (4, 1) starts at (6 + 4) * 3 =
        // 30.
        const size_t i = (size_t{y} * w + x) * 3;
        return {px[i], px[i + 1], px[i + 2]};
    }
};

} // namespace

TEST_F(PostprocessInterlaceTest, EachRowComesFromTheBufferOfItsParity)
{
    struct Case
    {
        LtNat32 order;
        bool half;
        LtNat32 frameRows;
        // Frame row, the buffer's tag and the row it is read from.
        LtNat32 row;
        double tag;
        LtNat32 fromRow;
    };
    // Order 0x440002 takes even rows from buffer1 and odd ones from buffer2; 0x440001 does the
    // reverse. At full resolution the row number stays, at half it is halved downwards: frame row
    // 479 reads field row 239.
    const Case cases[] = {
        {0x440002, false, 10, 0, 1, 0}, {0x440002, false, 10, 1, 2, 1},     {0x440002, false, 10, 9, 2, 9},
        {0x440001, false, 10, 0, 2, 0}, {0x440001, false, 10, 3, 1, 3},     {0x440001, true, 480, 3, 1, 1},
        {0x440001, true, 480, 2, 2, 1}, {0x440002, true, 480, 479, 2, 239}, {0x440002, true, 480, 0, 1, 0},
    };
    constexpr LtNat32 kW = 6;
    for (const Case &c : cases) {
        Order(c.order);
        const LtNat32 fieldRows = c.half ? c.frameRows / 2 : c.frameRows;
        LtScreenBuffer first = Field(1, kW, fieldRows), second = Field(2, kW, fieldRows);
        // The frame starts with tag 0, so a row that was not written matches neither field.
        LtScreenBuffer frame =
            Buffer(kW, c.frameRows, [](LtNat32, LtNat32) { return std::array<double, 3>{}; });
        ASSERT_EQ(RunList(frame, {Interlace(first, second, c.half)}), 0u) << c.row;
        const auto px = Pixels(frame);
        EXPECT_EQ(At(px, kW, 4, c.row), Tagged(c.tag, 4, c.fromRow)) << c.order << " row " << c.row;
    }
}

TEST_F(PostprocessInterlaceTest, MismatchedBuffersAreRefusedByMessage)
{
    struct Case
    {
        LtNat32 w1, h1, w2, h2, frameW, frameH;
        bool half, unsetFirst;
        LtNat32 message;
    };
    // In order: fields of unequal height, a frame one row too high, a frame one column too wide,
    // half-resolution fields of 241 rows where 481 / 2 gives 240, and a missing first buffer.
    const Case cases[] = {
        {640, 480, 640, 479, 640, 480, false, false, 862},
        {640, 480, 640, 480, 640, 481, false, false, 863},
        {640, 480, 640, 480, 641, 480, false, false, 863},
        {8, 241, 8, 241, 8, 481, true, false, 863},
        {8, 4, 8, 4, 8, 4, false, true, 859},
    };
    for (const Case &c : cases) {
        LtScreenBuffer first = Field(1, c.w1, c.h1), second = Field(2, c.w2, c.h2);
        LtScreenBuffer frame = Field(0, c.frameW, c.frameH);
        const auto before = Pixels(frame);
        Recorded().clear();
        EXPECT_EQ(RunList(frame, {Interlace(c.unsetFirst ? nullptr : first, second, c.half)}), kRefused)
            << c.message;
        EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.message;
        // The refusal has to come before any row is copied.
        EXPECT_EQ(Pixels(frame), before) << c.message;
    }
    // A frame of 481 rows at half resolution takes fields of 240 rows.
    Recorded().clear();
    // The size check passes because 481 / 2 rounds down to 240. Row 480 would then need field row
    // 240, but the fields end at 239.
    LtScreenBuffer frame = Field(0, 8, 481);
    const LtStatus status = RunList(frame, {Interlace(Field(1, 8, 240), Field(2, 8, 240), true)});
    EXPECT_TRUE(RecordedWith(863).empty());
    // Its last row has no field row to come from, which the run says.
    EXPECT_NE(status, 0u);
}

TEST_F(PostprocessInterlaceTest, AnUnknownFieldOrderCopiesNothing)
{
    // This value is neither of the two orders used above. All three buffers have the same size, so
    // the order alone makes the run fail, and the frame's tag 0 would show any copied row.
    Order(0x440007);
    LtScreenBuffer frame = Field(0, 4, 6);
    const auto before = Pixels(frame);
    EXPECT_NE(RunList(frame, {Interlace(Field(1, 4, 6), Field(2, 4, 6), false)}), 0u);
    EXPECT_EQ(Pixels(frame), before);
}
