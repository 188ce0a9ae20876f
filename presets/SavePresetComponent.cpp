#include "presets/SavePresetComponent.h"

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "presets/JsonFileSaver.h"
#include "presets/PresetManager.h"
#include "toolkit/ColorThemeManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/Helpers.h"

namespace kvn
{
namespace
{
// A file name holds at most 255 bytes: ".json", and room for the temporary name the file is
// first written under beside it.
constexpr size_t longestNameBytes = 240;

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

bool isControlCharacter(juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
} // namespace

SavePresetComponent::SavePresetComponent(QuorvaneEditor& owner, juce::AudioProcessorValueTreeState& state)
    : editor(owner),
      apvts(state),
      categoryBox(owner, state, "Category: "),
      saveButton("Save"),
      cancelButton("Cancel")
{
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &nameEditor, &authorEditor, &commentEditor, &categoryBox, &saveButton, &cancelButton })
        addAndMakeVisible(child);
    addChildComponent(messageLabel);
    messageLabel.warn = true;
    messageLabel.heightFactor = 0.7f;

    nameEditor.setJustification(juce::Justification::centredLeft);
    authorEditor.setJustification(juce::Justification::centredLeft);

    nameEditor.onTextChange = [this] { checkValidity(); };
    authorEditor.onTextChange = [this] { checkValidity(); };
    for (auto* field : { &nameEditor, &authorEditor, &commentEditor })
    {
        field->onReturnKey = [this] { savePresetIfValid(); };
        field->onEscapeKey = [this] { close(); };
        field->setSelectAllWhenFocused(true);
    }
    saveButton.onClick = [this] { savePresetIfValid(); };
    cancelButton.onClick = [this] { close(); };

    categoryBox.wrap = true;
    for (const auto& category : presetCategories)
        categoryBox.addItemAndMapIt(category.text, category.id, false);
    categoryBox.closeChain();
    categoryBox.setSelectedId(noCategoryId, juce::dontSendNotification);
    categoryBox.fontFactor = 5.0f / 11.0f;

    // Return saves in the comment too, as in the other two fields.
    commentEditor.setMultiLine(true, true);
    commentEditor.setReturnKeyStartsNewLine(false);

    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setClickingTogglesState(false);
        button->setToggleState(true, juce::dontSendNotification);
    }
    saveButton.inactive = true;

    getColorTheme();
    authorEditor.setText(fromUtf8(QuorvaneConfigFileManager::getInstance().preset_author), true);
}

SavePresetComponent::~SavePresetComponent() = default;

void SavePresetComponent::checkValidity()
{
    saveButton.inactive = nameEditor.isEmpty() || authorEditor.isEmpty();
    saveButton.repaint();
    showMessage({});
}

void SavePresetComponent::close()
{
    setVisible(false);
    editor.dimCurtain.setVisible(false);
}

void SavePresetComponent::visibilityChanged()
{
    if (! isVisible())
        showMessage({});
}

void SavePresetComponent::showMessage(const juce::String& message)
{
    // Whatever the dialog says next, it is no longer about the save that happened.
    saved = false;
    const auto text = message.toStdString();
    if (messageLabel.text != text || messageLabel.isVisible() != message.isNotEmpty())
    {
        messageLabel.text = text;
        messageLabel.setVisible(message.isNotEmpty());
        // A longer message takes a second line.
        resized();
    }
    messageLabel.repaint();
}

std::optional<juce::String> SavePresetComponent::refusalFor(const juce::String& name) const
{
    // A name of blanks is a name like any other: it makes a file of its own.
    if (name.isEmpty())
        return juce::String("Please give the preset a name.");
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isControlCharacter(*p))
            return juce::String("A preset name cannot hold control characters.");
    if (name.toStdString().size() > longestNameBytes)
        return juce::String("That name is too long for a preset file.");
    // A user file of a factory preset's name could never be listed or loaded: the browser
    // lists the factory preset under that name.
    for (const auto& factory : editor.presetManager.factoryPresets.entries)
        if (factory.name == name.toStdString() + "_json")
            return juce::String("A factory preset has that name.");
    return std::nullopt;
}

void SavePresetComponent::savePresetIfValid()
{
    // The fields as they are now: their change notices arrive later than a quick Return.
    if (saved)
        return close();
    checkValidity();
    if (saveButton.inactive)
        return;
    if (const auto refusal = refusalFor(nameEditor.getText()))
        return showMessage(*refusal);

    const auto name = nameEditor.getText().toStdString();
    const auto author = authorEditor.getText().toStdString();
    const auto comment = commentEditor.getText().toStdString();
    const auto category = categoryBox.getText().toStdString();

    const auto folder = PresetManager::getPresetFolder();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return showMessage("Not saved: the presets folder cannot be made.");

    // The document carries the entered texts; the state takes them only once the file is written.
    nlohmann::json document;
    editor.audioProcessor.apvtsToJson(document);
    auto& strings = document["non_audio"]["string"];
    strings["preset_name"] = name;
    strings["preset_author"] = author;
    strings["preset_comment"] = comment;
    strings["preset_category"] = category;

    const auto file = PresetManager::fileForName(name);
    const bool replacing = file.existsAsFile();
    JsonFileSaver::getInstance().saveToLocation(
        file.getFullPathName(), document,
        [safe = SafePointer<SavePresetComponent>(this), file, name, author, comment, category, replacing](bool written)
        {
            if (safe == nullptr)
                return;
            if (! written)
                return safe->showMessage(replacing ? "Not saved: the existing preset was kept."
                                                   : "Not saved: the file could not be written.");
            safe->finishSave(file, name, author, comment, category);
        });
    if (replacing)
        overwriteQuestion.watchNewestAlert();
}

void SavePresetComponent::finishSave(const juce::File& file, const std::string& name, const std::string& author,
                                     const std::string& comment, const std::string& category)
{
    auto strings = apvts.state.getChildWithName("string");
    strings.setProperty("preset_name", fromUtf8(name), nullptr);
    strings.setProperty("preset_author", fromUtf8(author), nullptr);
    strings.setProperty("preset_comment", fromUtf8(comment), nullptr);
    strings.setProperty("preset_category", fromUtf8(category), nullptr);

    auto& settings = QuorvaneConfigFileManager::getInstance();
    settings.preset_author = author;
    settings.saveDataToFile();

    const auto indexing = editor.presetManager.indexPresetFile(file);
    editor.presetSection.APVTSToGUI(apvts);
    editor.topBar.patchSelector.setText(name);
    if (indexing == PresetManager::Indexing::listed)
    {
        editor.presetSection.model.refresh();
        return close();
    }
    // The preset is saved, but the index did not take it: the list stays as it was. Another
    // window may hold the database for now, and the next opening's scan lists the file; a
    // database that cannot be used lists nothing new until it can be. Either way there is
    // nothing left to save, so Save closes the dialog from here on, as Cancel does.
    showMessage(indexing == PresetManager::Indexing::databaseUnusable
                    ? "Saved as a file, but the preset database cannot be used: the preset will not be listed "
                      "until it can be."
                    : "Saved as a file, but it could not be added to the preset list: it will be listed at the "
                      "next opening of the window.");
    saved = true;
}

void SavePresetComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = static_cast<int>(0.04 * h);
    const int e = static_cast<int>(0.02 * h);
    const int W = juce::jmax(w - 2 * c, 0);
    const int H = juce::jmax(h - 2 * c, 0);
    const int r = static_cast<int>(0.15 * h);
    const int b = juce::jmin(H, static_cast<int>(0.14 * h));
    const int x = c + e;
    const int width = juce::jmax(W - 2 * e, 0);

    const int n = juce::jmin(H - b, r);
    const int a = juce::jmin(H - b - n, r);
    const int k = juce::jmin(H - b - n - a, r);
    nameEditor.setBounds(x, c + e, width, juce::jmax(n - 2 * e, 0));
    authorEditor.setBounds(x, c + n + e, width, juce::jmax(a - 2 * e, 0));
    categoryBox.setBounds(x, c + n + a + e, width, juce::jmax(k - 2 * e, 0));

    // A message takes a strip at the foot of the comment field while it shows: one line, or
    // two when one is too short for it.
    int commentHeight = juce::jmax(H - b - n - a - k - 2 * e, 0);
    const int line = static_cast<int>(0.07 * h);
    const auto messageFont = Helpers::getRobotoFont().withHeight(messageLabel.heightFactor * static_cast<float>(line));
    const bool longMessage = messageFont.getStringWidthFloat(juce::String(messageLabel.text)) > static_cast<float>(width);
    messageLabel.maxLines = longMessage ? 2 : 1;
    const int message = messageLabel.isVisible() ? juce::jmin(commentHeight, messageLabel.maxLines * line) : 0;
    commentHeight -= message;
    commentEditor.setBounds(x, c + n + a + k + e, width, commentHeight);
    messageLabel.setBounds(x, commentEditor.getBottom(), width, message);

    const auto font = Helpers::getRobotoFont().withHeight(0.15f * 0.4f * static_cast<float>(h));
    for (auto* field : { &nameEditor, &authorEditor, &commentEditor })
        field->applyFontToAllText(font);

    const int buttonY = c + e + H - b;
    const int buttonHeight = juce::jmax(b - 2 * e, 0);
    const int half = juce::jmin(W, static_cast<int>(0.5 * W));
    saveButton.setBounds(c + e + W - half, buttonY, juce::jmax(half - 2 * e, 0), buttonHeight);
    cancelButton.setBounds(c + e, buttonY, juce::jmax(W - 2 * e - half, 0), buttonHeight);
}

void SavePresetComponent::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto d = 0.0015f * h / 2.0f;
    const juce::Rectangle<float> body(d, d, juce::jmax(w - 2.0f * d, 0.0f), juce::jmax(h - 2.0f * d, 0.0f));
    g.setColour(backgroundColour.withAlpha(static_cast<juce::uint8>(0xD9)));
    g.fillRoundedRectangle(body, 0.01f * h);
    g.setColour(borderColour);
    g.drawRoundedRectangle(body, 0.01f * h, 0.0015f * h);
}

void SavePresetComponent::getColorTheme()
{
    saveButton.getColorTheme();
    cancelButton.getColorTheme();
    categoryBox.getColorTheme();
    messageLabel.getColorTheme();
    backgroundColour = ColorThemeManager::getColor("Main", "Background");
    borderColour = ColorThemeManager::getColor("Main", "Borders");

    const auto text = ColorThemeManager::getColor("Main", "Text");
    const auto border = ColorThemeManager::getColor("DropDowns", "Borders");
    const auto empty = ColorThemeManager::getColor("Text", "Empty");
    const std::pair<juce::TextEditor*, const char*> fields[] = {
        { &nameEditor, "Preset Name..." }, { &authorEditor, "Author..." }, { &commentEditor, "Comment..." }
    };
    for (const auto& [field, placeholder] : fields)
    {
        field->setColour(juce::TextEditor::textColourId, text);
        field->setColour(juce::TextEditor::backgroundColourId, backgroundColour.darker(0.3f));
        field->setColour(juce::TextEditor::outlineColourId, border);
        field->setColour(juce::TextEditor::focusedOutlineColourId, border.brighter(0.01f));
        field->applyColourToAllText(text);
        field->setTextToShowWhenEmpty(placeholder, empty);
    }
    repaint();
}
} // namespace kvn
