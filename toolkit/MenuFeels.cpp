#include "toolkit/MenuFeels.h"

namespace kvn
{
void MenuFeels::getColorTheme() {}
} // namespace kvn
