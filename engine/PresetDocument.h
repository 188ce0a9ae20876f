#pragma once

#include "engine/SmallFileReader.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <nlohmann/json.hpp>
#include <atomic>
#include <functional>
#include <memory>

namespace kvn
{
class QuorvaneAudioProcessor;

// The whole state of the processor as one JSON document: parameters, the "misc", "string" and
// "filter" trees, the four curves, the routing list and a version stamp. Preset files carry it
// as text, the host as BSON.
//
// Reading checks the whole document before it touches anything, so a document that is refused
// (from a newer version, or malformed) leaves the state exactly as it was. Work the audio thread
// owns (filter memories, the right play positions) is handed to it as requests honoured at the
// start of its next block; GUI work runs on the message thread.
class PresetDocument
{
public:
    static constexpr int presetVersion = 1;
    static constexpr int versionMajor = 1;
    static constexpr int versionMinor = 0;
    static constexpr int versionPatch = 2;

    enum class Origin
    {
        preset,
        hostState
    };

    enum class Outcome
    {
        applied,
        refusedVersion,
        malformed
    };

    // What the user is told when a document is refused.
    struct Notice
    {
        juce::String title, message, button;
    };

    explicit PresetDocument(QuorvaneAudioProcessor& owner);
    ~PresetDocument();

    // Sets the five keys of `document` from the current state; other keys stay.
    void write(nlohmann::json& document);
    // The BSON bytes of a freshly written document.
    void writeBson(juce::MemoryBlock& destData);

    Outcome read(const nlohmann::json& document, Origin origin);
    // Exactly one BSON document, nothing before or after it.
    Outcome readBson(const void* data, size_t size);
    // JSON text: UTF-16 after a UTF-16 byte-order mark, else UTF-8 (a UTF-8 mark skipped), up to
    // the first zero character.
    Outcome readText(const void* data, size_t size);
    // Reads the file by the same rule as readText; a path that names no regular file (nothing, a
    // directory, a FIFO, a device) does nothing, and a file too large for a preset document is
    // refused as malformed. Tells what the reader found at the path.
    SmallFileReader::Result readFile(juce::StringRef path);
    // The result of the open dialog: the chosen name gets ".json" unless it has it.
    void readChosenFile(const juce::URL& chosen);

    // Shows a notice to the user; called on any thread. By default an asynchronous alert on the
    // message thread: a plug-in must never run a modal loop inside its host.
    std::function<void(const Notice&)> notifyUser = showAlert;

    static void showAlert(const Notice& notice);

private:
    struct Plan;
    struct PendingSettings;

    Plan makePlan(const nlohmann::json& document) const;
    Outcome refuse(Outcome outcome, const Notice& notice);
    void apply(Plan& plan);
    // Everything the GUI shows of the state is redrawn from here, on the message thread.
    void refreshGui();

    QuorvaneAudioProcessor& processor;
    // Work posted to the message thread checks this before touching the processor, which may
    // have been destroyed in the meantime.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    // Shared with the hand-overs to the message thread, which may outlive the processor.
    std::shared_ptr<PendingSettings> pendingSettings;
};
} // namespace kvn
