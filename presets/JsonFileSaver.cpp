/*
 * Both ways of saving meet in saveToLocation: it checks the path, turns the value into text, asks
 * if a file is there, and hands path and text to writeReplacing. The dialog route first parks its
 * value in jsonToSave, because the choice arrives after saveWithFileChooser has returned. There is
 * one chooser and one parked value for the whole process, so a second dialog replaces the first,
 * while questions already asked keep their own data.
 */
#include "presets/JsonFileSaver.h"

#include <string>
#include <utility>

namespace kvn
{
JsonFileSaver& JsonFileSaver::getInstance()
{
    static JsonFileSaver instance;
    return instance;
}

void JsonFileSaver::saveToLocation(juce::StringRef path, const nlohmann::json& value, Completion onFinished)
{
    // Captured by value because it may run long after this call has returned. Each way out goes
    // through it, so an empty onFinished needs no test elsewhere.
    const auto finish = [onFinished](bool written)
    {
        if (onFinished)
            onFinished(written);
    };

    const juce::String pathText(path);
    if (! juce::File::isAbsolutePath(pathText))
        return finish(false);

    // Serialised before anything is asked or touched: a value that cannot be written as JSON
    // text (a string that is not UTF-8) leaves every file as it was.
    std::string text;
    try
    {
        text = value.dump();
    }
    catch (const nlohmann::json::exception&)
    {
        return finish(false);
    }

    const juce::File target(pathText);
    // A declined answer stops at the &&, so no file is touched and the completion gets false.
    auto write = [target, text = std::move(text), finish](bool confirmed) { finish(confirmed && writeReplacing(target, text)); };
    if (target.existsAsFile())
        askOverwrite(target, std::move(write));
    else
        write(true);
}

bool JsonFileSaver::writeReplacing(const juce::File& target, const std::string& text)
{
    // existsAsFile() is false for a directory, so one at the target path arrives here without a
    // question and is refused.
    if (target.isDirectory())
        return false;

    // Not "*.json", so that a leftover after a crash is never taken for a preset.
    const auto temporary = target.getSiblingFile(target.getFileName() + ".tmp").getNonexistentSibling(false);
    bool written = false;
    {
        // The inner block closes the stream before the rename; Windows does not replace a file
        // with one that is still open.
        juce::FileOutputStream stream(temporary);
        written = stream.openedOk() && stream.write(text.data(), text.size());
        // Small writes sit in the stream's buffer, so a full disk may show only at the flush; the
        // status is therefore read after it.
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }
    if (written && temporary.replaceFileIn(target))
        return true;
    // Reached when either the write or the rename failed: the partial copy goes and the target
    // keeps its old content.
    temporary.deleteFile();
    return false;
}

void JsonFileSaver::saveWithFileChooser(const nlohmann::json& value, const void* owner)
{
    jsonToSave = value;
    // An absolute start: a bare file name would resolve against the host's working directory.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const auto folder = documents.isDirectory() ? documents : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    fileChooser = std::make_unique<juce::FileChooser>("Choose a file to save...", folder.getChildFile("Preset.json"),
                                                      "*.json", true, false, nullptr);
    chooserOwner = owner;
    // The flags leave out warnAboutOverwriting: saveToLocation asks instead, and it sees the final
    // path, so choosing "Lead" asks about "Lead.json".
    fileChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser)
                             {
                                 const auto chosen = chooser.getURLResult();
                                 // A cancelled dialog gives an empty URL.
                                 if (chosen.isEmpty())
                                     return;
                                 const auto text = chosen.isLocalFile() ? chosen.getLocalFile().getFullPathName()
                                                                        : chosen.toString(false);
                                 if (text.isNotEmpty())
                                     saveToLocation(withJsonExtension(text), jsonToSave);
                             });
}

void JsonFileSaver::discardChooserOf(const void* owner)
{
    // Without the null test, a null owner would match a dialog that was opened without one.
    if (fileChooser != nullptr && owner != nullptr && owner == chooserOwner)
    {
        fileChooser.reset();
        chooserOwner = nullptr;
    }
}

juce::String JsonFileSaver::withJsonExtension(const juce::String& path)
{
    // The comparison is case-sensitive: "Lead.JSON" becomes "Lead.JSON.json".
    return path.endsWith(".json") ? path : path + ".json";
}

void JsonFileSaver::askWithAlertWindow(const juce::File&, std::function<void(bool)> answer)
{
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "File already exists!",
                                       "Are you sure you want to overwrite it?", {}, {}, nullptr,
                                       juce::ModalCallbackFunction::create([answer = std::move(answer)](int result)
                                                                           { answer(result != 0); }));
}
} // namespace kvn
