#pragma once

namespace kvn
{
// How the curve surface draws its lines, chosen once per OpenGL context from the driver's
// widest line: as GL line strips, or as anti-aliased triangle bands where wide lines are missing.
enum class GLLineRenderMode : int
{
    Lines = 0,
    FakeAA = 1
};
} // namespace kvn
