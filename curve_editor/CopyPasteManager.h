#pragma once

#include <nlohmann/json.hpp>

namespace kvn
{
// The curve clipboard shared by the four curve panels of every open editor: a curve copied in
// one panel pastes into any other, also after the window was closed and opened again. Message
// thread only; it lives until the plug-in is unloaded.
class CopyPasteManager
{
public:
    static CopyPasteManager& getInstance();

    // 1 until the first copy, then 0.
    int isEmpty = 1;
    // The copied curve document.
    nlohmann::json curve;

private:
    CopyPasteManager() = default;
};
} // namespace kvn
