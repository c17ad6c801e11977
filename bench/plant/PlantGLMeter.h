#pragma once
// PlantGLMeter: the wall-clock time a frame spends inside OpenGL, so that the
// rest of the frame (the walk of the runtime hierarchy, the budget checks,
// the viewer's own work) can be told apart from drawing.
//
// The meter is a thin layer in this program: it defines the OpenGL entry
// points that the drawing layer and the viewer call to draw, clear, finish
// and wait for occlusion query results, times each call and forwards it to
// the driver's own entry point. A shape's drawing is bracketed by a matrix
// push and pop, and a query box by an attribute push and pop, so the state
// changes made between them count as drawing too. Nested timed calls count
// once. llvmpipe rasterises on threads of its own: what the meter sees is
// the calling thread's share, which is what the frame waits for.

namespace PlantGLMeter
{

// Seconds spent inside OpenGL since the last Reset.
double Seconds();
void Reset();
// OpenGL calls made to draw (strips, arrays and query boxes) since Reset.
long DrawCalls();

} // namespace PlantGLMeter
