#pragma once

namespace kvn
{
// Implemented by every themed GUI class: getColorTheme() reads the colours the object draws
// with from the current theme, and a container also calls it on the themed children it owns.
class ColorThemeComponent
{
public:
    virtual ~ColorThemeComponent() = default;
    virtual void getColorTheme() = 0;
};
} // namespace kvn
