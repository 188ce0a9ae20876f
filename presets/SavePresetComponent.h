#pragma once

#include "presets/AsyncQuestion.h"
#include "presets/PresetDropdown.h"
#include "toolkit/ColorThemeComponent.h"
#include "toolkit/TextButton.h"
#include "toolkit/TextLabel.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>
#include <string>

namespace kvn
{
class QuorvaneEditor;

// The save dialog: name, author, comment and category of a new user preset. Saving writes the
// current state as a preset file into the presets folder, indexes it, refreshes the browser and
// shows the name in the top bar. A name that cannot be saved, a declined overwrite or a failed
// write keep the dialog open with a message and change nothing. A file written that the index
// did not take keeps it open with a message too, the preset saved but not yet listed; Save or
// Cancel then closes it.
//
// It reaches the preset store, the browser and the top bar's patch name through the editor, and
// only when it saves: the editor builds the dialog before all three.
class SavePresetComponent : public juce::Component, public ColorThemeComponent
{
public:
    SavePresetComponent(QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts);
    ~SavePresetComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getColorTheme() override;
    void visibilityChanged() override;

    // The save, run by Save and by Return in any of the three editors; nothing while the dialog
    // is not valid (name or author empty).
    void savePresetIfValid();

    // Why a name cannot be saved, or nothing when it can.
    std::optional<juce::String> refusalFor(const juce::String& name) const;

    QuorvaneEditor& editor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::TextEditor nameEditor;
    juce::TextEditor authorEditor;
    juce::TextEditor commentEditor;
    PresetDropdown categoryBox;
    BigTextButton saveButton;
    BigTextButton cancelButton;
    // Why the last save did not happen; hidden while there is nothing to say.
    TextLabel messageLabel;
    juce::Colour backgroundColour;
    juce::Colour borderColour;

private:
    void checkValidity();
    void close();
    void showMessage(const juce::String& message);
    void finishSave(const juce::File& file, const std::string& name, const std::string& author,
                    const std::string& comment, const std::string& category);

    AsyncQuestion overwriteQuestion;
    // The last Save wrote the file but the index did not list it; the message says so, and the
    // next Save only closes the dialog.
    bool saved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SavePresetComponent)
};
} // namespace kvn
