/*
 * Supplies fonts from embedded data, parses embedded JSON and asks a two-button question. Each
 * font getter keeps its typeface in a function-local static, so the data is loaded on the first
 * call only and later calls just wrap it in a new font.
 */
#include "toolkit/Helpers.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <BinaryData.h>
#include <climits>

namespace Helpers
{
namespace
{
juce::Typeface::Ptr createTypeface(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
}
} // namespace

juce::Font getRobotoFont()
{
    static const juce::Typeface::Ptr typeface_roboto =
        createTypeface(BinaryData::roboto_regular_ttf, BinaryData::roboto_regular_ttfSize);
    return juce::Font(typeface_roboto);
}

juce::Font getRobotoFontBold()
{
    // This loads the same regular data as getRobotoFont(); the bold look is requested through the
    // style alone.
    static const juce::Typeface::Ptr typeface_roboto_bold =
        createTypeface(BinaryData::roboto_regular_ttf, BinaryData::roboto_regular_ttfSize);
    return juce::Font(typeface_roboto_bold).boldened();
}

juce::Font getVavAzuroFont()
{
    static const juce::Typeface::Ptr typeface_cat =
        createTypeface(BinaryData::cat_arena_ttf, BinaryData::cat_arena_ttfSize);
    return juce::Font(typeface_cat);
}

nlohmann::json parseJsonResource(const void* data, size_t size)
{
    // Missing or oversized data fails the way empty text does.
    if (data == nullptr || size > static_cast<size_t>(INT_MAX))
        return nlohmann::json::parse(std::string());

    // The size check above makes the cast to int safe. Going through juce::String turns either
    // encoding into the UTF-8 that the parser expects.
    const auto text = juce::String::createStringFromData(data, static_cast<int>(size));
    return nlohmann::json::parse(text.toStdString());
}

void askOkCancelAsync(const juce::String& title, const juce::String& message, std::function<void(bool)> answer)
{
    // The call returns at once and the answer comes later, so whatever the callback captures must
    // still be alive by then.
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle(title)
                                     .withMessage(message)
                                     .withButton("OK")
                                     .withButton("Cancel"),
                                 [answer = std::move(answer)](int result)
                                 {
                                     // JUCE reports the first of two buttons as 1 and the last as
                                     // 0, so Cancel gives false.
                                     if (answer)
                                         answer(result == 1);
                                 });
}
} // namespace Helpers
