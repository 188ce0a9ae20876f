#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>

namespace kvn
{
// Writes JSON values to files as compact UTF-8 text, to a given path or to one the user picks,
// and asks before it replaces an existing file. A process-wide singleton on the message thread.
//
// The question is asked asynchronously (a plug-in must not run a modal loop inside its host):
// each save keeps its own path and value in its callback, so saves from two editors that wait
// for their answers at the same time never exchange documents. A file is replaced only by
// renaming a completely written temporary file over it, so a failed write leaves the old file.
class JsonFileSaver
{
public:
    // Called with true when the file was written, false when the user declined or the write failed.
    using Completion = std::function<void(bool written)>;
    // Asks whether `file` may be replaced and calls `answer` with the reply, now or later.
    using OverwriteQuestion = std::function<void(const juce::File& file, std::function<void(bool)> answer)>;

    static JsonFileSaver& getInstance();

    // Writes `value` to the file at the absolute `path`, after asking when a file exists there;
    // `onFinished` runs once the question (if any) is answered and the write is done.
    void saveToLocation(juce::StringRef path, const nlohmann::json& value, Completion onFinished = {});
    // Keeps a copy of `value` and opens the asynchronous save dialog in the user's documents
    // folder; a chosen file gets ".json" appended unless it ends with it, then the copy is
    // written through saveToLocation. `owner` (the window or plug-in instance asking) may later
    // discard the dialog.
    void saveWithFileChooser(const nlohmann::json& value, const void* owner = nullptr);
    // Closes the pending dialog if `owner` opened it: what it would save for is going away.
    void discardChooserOf(const void* owner);

    // The chosen path as it is saved: ".json" appended unless it already ends with ".json".
    static juce::String withJsonExtension(const juce::String& path);
    // The default question: an asynchronous OK/Cancel alert window.
    static void askWithAlertWindow(const juce::File& file, std::function<void(bool)> answer);

    // How the overwrite question is asked; replaceable so that tests can answer it.
    OverwriteQuestion askOverwrite = askWithAlertWindow;

    std::unique_ptr<juce::FileChooser> fileChooser;
    nlohmann::json jsonToSave;
    const void* chooserOwner = nullptr;

private:
    JsonFileSaver() = default;

    static bool writeReplacing(const juce::File& target, const std::string& text);

    JUCE_DECLARE_NON_COPYABLE(JsonFileSaver)
};
} // namespace kvn
