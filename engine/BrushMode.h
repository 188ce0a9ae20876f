#pragma once

// Curve drawing modes; the numbers are stored in the "misc" tree as mseg<N>_brush.
enum BrushMode : int
{
    Free = 10,
    Triangle = 20,
    Square = 30,
    Pulse = 40,
    SawTooth = 50,
    Ramp = 60,
    Triangular = 70
};

// Whether a stored number names one of the modes above.
constexpr bool isBrushMode(int value)
{
    return value >= BrushMode::Free && value <= BrushMode::Triangular && value % 10 == 0;
}
