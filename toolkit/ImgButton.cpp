/*
 * Draws buttons by choosing one of several ready-made pictures. resized() fetches them all from
 * the editor's provider and paintButton() merely selects, so nothing shows before the first layout
 * pass.
 */
#include "toolkit/ImgButton.h"

#include "editor/PluginEditor.h"

namespace kvn
{
ImgButton::ImgButton(QuorvaneEditor& owner, const std::string& onUp, const std::string& onDown,
                     const std::string& offUp, const std::string& offDown)
    : juce::Button("ImgButton"),
      onUpName(onUp),
      onDownName(onDown),
      offUpName(offUp),
      offDownName(offDown),
      editor(owner)
{
    setTriggeredOnMouseDown(true);
}

ImgButton::~ImgButton() = default;

void ImgButton::resized()
{
    const auto& provider = editor.guiProvider;
    onUpImage = provider.getImage(onUpName);
    onDownImage = provider.getImage(onDownName);
    offUpImage = provider.getImage(offUpName);
    offDownImage = provider.getImage(offDownName);
    // A hover picture switched off again must not linger from an earlier layout pass.
    hoverImage = hasHover ? provider.getImage(hoverName) : juce::Image();
}

void ImgButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // A press outranks hovering, and hovering outranks the toggle state. The picture is drawn
    // unscaled from the top left corner, so the bounds should match its size.
    const bool on = getToggleState();
    const juce::Image& picture = (!down && hasHover && highlighted) ? hoverImage
                                 : on                               ? (down ? onDownImage : onUpImage)
                                                                    : (down ? offDownImage : offUpImage);
    g.drawImageAt(picture, 0, 0);
}

void BrushImgButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    // Selection outranks hovering here. hasHover is not tested, but resized() loads the hover
    // picture only when it is set; without it a hovered, unselected button draws nothing.
    const juce::Image& picture = getToggleState() ? onDownImage : highlighted ? hoverImage : offDownImage;
    g.drawImageAt(picture, 0, 0);
}
} // namespace kvn
