#pragma once
// ZuglAccumBuffer: the accumulation buffer of a context that has none.
//
// Framebuffer objects and EGL contexts have no accumulation buffer, so this
// stands in for one: a floating-point (RGBA 32-bit float) texture in a
// framebuffer object of its own, with glAccum's load, accumulate and return
// operations. A colour buffer is copied into an 8-bit texture and drawn over
// the float target as one screen-filling textured quad, scaled by the
// operation's value and added (accumulate) or written (load); return draws the
// float texture into the colour buffer scaled by the value. Everything is
// done on the graphics side; the caller's OpenGL state (attributes,
// matrices, bindings, program) is saved and restored around each operation.
//
// All calls need the owning context current. The buffer is made for one
// size; a new size needs a new Create.

class ZuglAccumBuffer
{
public:
    enum Op
    {
        eLOAD = 0,  // accumulation = value × colour
        eACCUM = 1, // accumulation += value × colour
        eRETURN = 2 // colour = value × accumulation
    };

    ZuglAccumBuffer() = default;
    // The textures are not freed here: the context may not be current.
    // Destroy frees them while it is.
    ~ZuglAccumBuffer() = default;
    ZuglAccumBuffer(const ZuglAccumBuffer &) = delete;
    ZuglAccumBuffer &operator=(const ZuglAccumBuffer &) = delete;

    // Makes the buffer for width × height pixels in the current context,
    // cleared to 0. 1 on success; 0 when the context has no float textures
    // or framebuffer objects, or refuses the size.
    int Create(int width, int height);
    // Frees what Create made (the context must be current).
    void Destroy();
    int IsCreated() const { return m_framebuffer[0] != 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Applies op between the buffer and colour attachment 0 of the
    // framebuffer object framebuffer, which has the buffer's size; value
    // is not clamped (a return may scale up), but an 8-bit colour buffer
    // clamps what it stores to [0, 1]. The
    // framebuffer bound before is bound again. 1 on success, 0 when the
    // buffer was not made.
    int Apply(Op op, unsigned framebuffer, float value);

private:
    struct Procs;
    void DrawQuad(unsigned texture, float value);

    int m_width = 0;
    int m_height = 0;
    // [0] the float accumulation target, [1] the 8-bit copy of a colour buffer.
    unsigned m_framebuffer[2] = {0, 0};
    unsigned m_texture[2] = {0, 0};
    Procs *m_procs = nullptr;
};
