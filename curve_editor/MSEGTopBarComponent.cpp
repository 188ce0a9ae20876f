#include "curve_editor/MSEGTopBarComponent.h"

#include "editor/PluginEditor.h"
#include <algorithm>
#include <iterator>

namespace kvn
{
namespace
{
// All seven buttons share it; each bar is its own parent, so the four panels never interfere.
constexpr int brushRadioGroup = 420721;

struct BrushButtonFace
{
    const char* image; // base name: + "_on_1", "_off_1", "_hover_1"
    const char* layoutEntry;
    BrushMode brush;
};

// In the bar's member order.
constexpr BrushButtonFace faces[7] = {
    { "button_square_wave", "button_square_waveon_1", BrushMode::Square },
    { "button_pulse_wave", "button_pulse_wave_on_1", BrushMode::Pulse },
    { "button_saw_tooth_wave", "button_saw_tooth_wave_on_1", BrushMode::SawTooth },
    { "button_ramp_wave", "button_ramp_wave_on_1", BrushMode::Ramp },
    { "button_triangular_wave", "button_triangular_wave_on_1", BrushMode::Triangular },
    { "button_triangle_wave", "button_triangle_wave_on_1", BrushMode::Triangle },
    { "button_free_wave", "button_free_wave_on_1", BrushMode::Free },
};

std::string on(const BrushButtonFace& f) { return std::string(f.image) + "_on_1"; }
std::string off(const BrushButtonFace& f) { return std::string(f.image) + "_off_1"; }
} // namespace

MSEGTopBarComponent::MSEGTopBarComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state,
                                         const std::string& curveIndex)
    : CurtainComponent(owner, state),
      squareButton(owner, on(faces[0]), on(faces[0]), off(faces[0]), off(faces[0])),
      pulseButton(owner, on(faces[1]), on(faces[1]), off(faces[1]), off(faces[1])),
      sawToothButton(owner, on(faces[2]), on(faces[2]), off(faces[2]), off(faces[2])),
      rampButton(owner, on(faces[3]), on(faces[3]), off(faces[3]), off(faces[3])),
      triangularButton(owner, on(faces[4]), on(faces[4]), off(faces[4]), off(faces[4])),
      triangleButton(owner, on(faces[5]), on(faces[5]), off(faces[5]), off(faces[5])),
      freeButton(owner, on(faces[6]), on(faces[6]), off(faces[6]), off(faces[6])),
      index(curveIndex),
      buttons { &squareButton, &pulseButton, &sawToothButton, &rampButton, &triangularButton, &triangleButton,
                &freeButton }
{
    for (size_t i = 0; i < 7; ++i)
    {
        auto& button = *buttons[i];
        button.hoverName = std::string(faces[i].image) + "_hover_1";
        button.hasHover = true;
        button.setClickingTogglesState(true);
        button.brushMode = faces[i].brush;
        button.setRadioGroupId(brushRadioGroup);
        // A click on the button that is on already keeps it on and reports it again.
        button.onClick = [this, &button]
        {
            if (button.getToggleState() && onBrushChange)
                onBrushChange(static_cast<BrushMode>(button.brushMode));
        };
        addAndMakeVisible(button);
    }
    curtain.toFront(false);
}

MSEGTopBarComponent::~MSEGTopBarComponent() = default;

void MSEGTopBarComponent::paint(juce::Graphics&) {}

void MSEGTopBarComponent::resized()
{
    CurtainComponent::resized();
    for (size_t i = 0; i < 7; ++i)
        buttons[i]->setBounds(getLocalArea(&editor, editor.guiProvider.getBounds(faces[i].layoutEntry, false)));
    // The first layout starts in free editing. Later ones (a zoom) keep the button that is on: it
    // names the brush the surface draws with, which the refresh after a zoom leaves alone when
    // the stored brush is one no button stands for.
    if (std::none_of(std::begin(buttons), std::end(buttons), [](auto* b) { return b->getToggleState(); }))
        freeButton.setToggleState(true, juce::dontSendNotification);
}

BrushImgButton* MSEGTopBarComponent::buttonFor(int brush)
{
    for (auto* button : buttons)
        if (button->brushMode == brush)
            return button;
    return nullptr;
}

bool MSEGTopBarComponent::selectBrush(int brush)
{
    auto* button = buttonFor(brush);
    if (button == nullptr)
        return false;
    button->setToggleState(true, juce::dontSendNotification);
    return true;
}
} // namespace kvn
