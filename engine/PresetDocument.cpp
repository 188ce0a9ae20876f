#include "engine/PresetDocument.h"

#include "editor/PluginEditor.h"
#include "engine/DepthLimitedBuilder.h"
#include "engine/MessageThreadWork.h"
#include "engine/PluginProcessor.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvn
{
namespace
{
using json = nlohmann::json;

const juce::Identifier parameterNode { "PARAM" };
const juce::Identifier parameterId { "id" };
const juce::Identifier parameterValue { "value" };
const char* const groupNames[3] = { "misc", "string", "filter" };
constexpr int stringGroup = 1;

// Thrown by the checks below; like the JSON library's own errors it refuses the whole document.
struct MalformedDocument : std::runtime_error
{
    MalformedDocument() : std::runtime_error("malformed preset document") {}
};

const json& memberAt(const json& object, const char* key)
{
    if (! object.is_object())
        throw MalformedDocument();
    return object.at(key);
}

const json& objectAt(const json& object, const char* key)
{
    const auto& value = memberAt(object, key);
    if (! value.is_object())
        throw MalformedDocument();
    return value;
}

const json& arrayAt(const json& object, const char* key)
{
    const auto& value = memberAt(object, key);
    if (! value.is_array())
        throw MalformedDocument();
    return value;
}

// NaN and infinity cannot be written as JSON text, but BSON carries them.
double finiteNumber(const json& value)
{
    if (! value.is_number())
        throw MalformedDocument();
    const auto number = value.get<double>();
    if (! std::isfinite(number))
        throw MalformedDocument();
    return number;
}

// Ids, versions and the settings of the "misc" and "filter" trees are integers wherever they are
// used, taken by truncation; a number no 32-bit integer holds is not one of them.
int truncatedInt(const json& value)
{
    const auto number = finiteNumber(value);
    if (number <= -2147483649.0 || number >= 2147483648.0)
        throw MalformedDocument();
    return static_cast<int>(number);
}

// Numbers in the "misc" and "filter" trees are stored as floating-point values after a read.
double integerSetting(const json& value)
{
    truncatedInt(value);
    return value.get<double>();
}

int intAt(const json& object, const char* key)
{
    return truncatedInt(memberAt(object, key));
}

// An amount is applied to every sample: it must stay finite as a 32-bit float.
float amountAt(const json& object, const char* key)
{
    const auto amount = static_cast<float>(finiteNumber(memberAt(object, key)));
    if (! std::isfinite(amount))
        throw MalformedDocument();
    return amount;
}

bool allFinite(const MSEGData& curve)
{
    if (! std::isfinite(curve.phaseLeft) || ! std::isfinite(curve.phaseRight))
        return false;
    for (const auto& point : curve.points)
        if (! std::isfinite(point.x) || ! std::isfinite(point.y))
            return false;
    for (const auto& curvature : curve.curvatures)
        if (! std::isfinite(curvature.curve))
            return false;
    return true;
}

void checkCurve(const json& document)
{
    ThreadSafeMSEGData scratch;
    scratch.fromJson(document);
    if (! allFinite(scratch))
        throw MalformedDocument();
}

// The existing property of `tree` named `key`, or a null identifier. Properties are never
// created from a document, so names are matched without interning the document's keys.
juce::Identifier findProperty(const juce::ValueTree& tree, const std::string& key)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        if (key == name.getCharPointer().getAddress())
            return name;
    }
    return {};
}

// A tree property as the document holds it: text in "string", a floating-point number (of
// float precision, as the engine keeps it) in the other groups.
json settingEntry(int group, const juce::var& value)
{
    if (group == stringGroup)
        return value.toString().toStdString();
    return static_cast<double>(static_cast<float>(value));
}

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

json parseBson(const std::uint8_t* bytes, size_t size)
{
    json document;
    DepthLimitedBuilder builder(document);
    if (! json::sax_parse(bytes, bytes + size, &builder, json::input_format_t::bson, true))
        throw MalformedDocument();
    return document;
}

void onMessageThread(std::function<void()> work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        work();
    else
        juce::MessageManager::callAsync(std::move(work));
}

PresetDocument::Notice versionNotice(const json& version)
{
    const auto created = juce::String(intAt(version, "major")) + "." + juce::String(intAt(version, "minor")) + "."
                         + juce::String(intAt(version, "patch"));
    const auto running = juce::String(PresetDocument::versionMajor) + "." + juce::String(PresetDocument::versionMinor)
                         + "." + juce::String(PresetDocument::versionPatch);
    return { "Unsupported Version!",
             "The preset you're trying to load was created on Quorvane version " + created
                 + ", but you're running version " + running + ". Please download the latest version to load this preset.",
             "Ok" };
}

PresetDocument::Notice malformedNotice(PresetDocument::Origin origin)
{
    if (origin == PresetDocument::Origin::hostState)
        return { "Invalid State!",
                 "The settings your host restored for Quorvane are damaged and could not be loaded. Quorvane keeps "
                 "its current settings.",
                 "Ok" };
    return { "Invalid Preset!",
             "The preset you're trying to load is damaged or is not a Quorvane preset. Nothing was changed.", "Ok" };
}
} // namespace

// A checked document, ready to be applied without any further reading of the document.
struct PresetDocument::Plan
{
    struct Setting
    {
        int group = 0;
        juce::ValueTree tree;
        juce::Identifier property;
        juce::var value;
    };

    std::vector<std::pair<juce::RangedAudioParameter*, float>> parameters;
    std::vector<Setting> settings;
    const json* curves[4] {};
    json routings = json::array();
    std::vector<ModMatrixRow> rows;
};

// The tree settings of loads handed to the message thread and not applied there yet, in the
// order they were handed over. A host that asks for the state on its own thread while the message
// thread is busy gets them, not the trees' older values: the parameters, curves and routings of
// such a load are in place already, so the document is the one the host set, not a mix.
struct PresetDocument::PendingSettings
{
    std::uint64_t add(const std::vector<Plan::Setting>& settings)
    {
        const juce::ScopedLock scope(lock);
        batches.push_back({ ++lastBatch, settings });
        return lastBatch;
    }

    void remove(std::uint64_t batch)
    {
        const juce::ScopedLock scope(lock);
        batches.erase(std::remove_if(batches.begin(), batches.end(), [batch](const auto& b) { return b.first == batch; }),
                      batches.end());
    }

    // Over the "non_audio" groups read from the trees, later loads over earlier ones.
    void writeInto(json& nonAudio) const
    {
        const juce::ScopedLock scope(lock);
        for (const auto& [id, settings] : batches)
            for (const auto& setting : settings)
                nonAudio[groupNames[setting.group]][setting.property.toString().toStdString()] =
                    settingEntry(setting.group, setting.value);
    }

    // Held while a hand-over is applied, so that the writer sees its settings either pending or
    // in the trees. Re-entrant: a tree listener may ask for the state on the message thread.
    juce::CriticalSection lock;
    std::vector<std::pair<std::uint64_t, std::vector<Plan::Setting>>> batches;
    std::uint64_t lastBatch = 0;
};

PresetDocument::PresetDocument(QuorvaneAudioProcessor& owner)
    : processor(owner), pendingSettings(std::make_shared<PendingSettings>())
{
}

PresetDocument::~PresetDocument()
{
    alive->store(false);
}

void PresetDocument::write(json& document)
{
    if (! document.is_object())
        document = json::object();

    document["version"] = { { "major", versionMajor },
                            { "minor", versionMinor },
                            { "patch", versionPatch },
                            { "preset_version", presetVersion } };

    auto parameters = json::object();
    auto nonAudio = json::object();
    const auto readTrees = [&]
    {
        const juce::ScopedLock pendingScope(pendingSettings->lock);
        // The copy first flushes the parameters into their nodes, so it holds their current
        // values even when the message thread has not run since they changed.
        const auto state = processor.apvts.copyState();

        for (const auto& child : state)
            if (child.hasType(parameterNode))
                parameters[child.getProperty(parameterId).toString().toStdString()] =
                    static_cast<double>(child.getProperty(parameterValue));

        for (int group = 0; group < 3; ++group)
        {
            const auto tree = state.getChildWithName(groupNames[group]);
            auto entries = json::object();
            for (int i = 0; i < tree.getNumProperties(); ++i)
            {
                const auto name = tree.getPropertyName(i);
                entries[name.toString().toStdString()] = settingEntry(group, tree.getProperty(name));
            }
            nonAudio[groupNames[group]] = std::move(entries);
        }
        pendingSettings->writeInto(nonAudio);
    };
    // The message thread writes the trees, so it reads them too; a host asking on a thread of its
    // own reads them itself only when the message thread does not come in time.
    if (! runOnMessageThread(readTrees, messageThreadWaitMs, LateWork::dropped))
        readTrees();
    document["audio_params"] = std::move(parameters);
    nonAudio["string"]["preset_date"] = juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M").toStdString();
    document["non_audio"] = std::move(nonAudio);

    {
        const juce::ScopedLock routingsScope(processor.modulationData.routingsLock);
        document["modulation"] = processor.modulationData.routings;
    }

    auto curves = json::array();
    for (auto& curve : processor.msegData)
    {
        json curveDocument;
        curve.toJson(curveDocument);
        curves.push_back(std::move(curveDocument));
    }
    document["mseg_data"] = std::move(curves);
}

void PresetDocument::writeBson(juce::MemoryBlock& destData)
{
    // Nothing may be thrown into the host; a state that cannot be written is saved empty.
    try
    {
        json document;
        write(document);
        const auto bytes = json::to_bson(document);
        destData.replaceAll(bytes.data(), bytes.size());
    }
    catch (const std::exception&)
    {
        destData.reset();
    }
}

PresetDocument::Outcome PresetDocument::read(const json& document, Origin origin)
{
    Plan plan;
    std::optional<Notice> refusal;
    try
    {
        const auto& version = objectAt(document, "version");
        if (intAt(version, "preset_version") > presetVersion)
            refusal = versionNotice(version);
        else
            plan = makePlan(document);
    }
    catch (const std::exception&)
    {
        return refuse(Outcome::malformed, malformedNotice(origin));
    }

    if (refusal)
        return refuse(Outcome::refusedVersion, *refusal);
    apply(plan);
    return Outcome::applied;
}

PresetDocument::Outcome PresetDocument::readBson(const void* data, size_t size)
{
    json document;
    try
    {
        document = parseBson(static_cast<const std::uint8_t*>(data), size);
    }
    catch (const std::exception&)
    {
        return refuse(Outcome::malformed, malformedNotice(Origin::hostState));
    }
    return read(document, Origin::hostState);
}

PresetDocument::Outcome PresetDocument::readText(const void* data, size_t size)
{
    json document;
    try
    {
        if (size > (size_t) std::numeric_limits<int>::max())
            throw MalformedDocument();
        // Converting to UTF-8 ends the text at its first zero character.
        const auto text = juce::String::createStringFromData(data, (int) size).toStdString();
        document = json::parse(text, nullptr, true, false);
    }
    catch (const std::exception&)
    {
        return refuse(Outcome::malformed, malformedNotice(Origin::preset));
    }
    return read(document, Origin::preset);
}

SmallFileReader::Result PresetDocument::readFile(juce::StringRef path)
{
    const juce::String text(path);
    if (! juce::File::isAbsolutePath(text))
        return {};
    // A FIFO, a device or a directory at the path is no preset file: nothing happens, as for a
    // missing one. A file far larger than any preset document is not one either.
    const auto content = SmallFileReader::read(juce::File(text), SmallFileReader::presetDocumentLimit);
    if (content.status == SmallFileReader::Status::tooLarge)
        refuse(Outcome::malformed, malformedNotice(Origin::preset));
    else if (content.wasRead())
        readText(content.bytes.data(), content.bytes.size());
    return content;
}

void PresetDocument::readChosenFile(const juce::URL& chosen)
{
    if (chosen.isEmpty())
        return;
    auto path = chosen.isLocalFile() ? chosen.getLocalFile().getFullPathName() : chosen.toString(false);
    if (! path.endsWith(".json"))
        path += ".json";
    readFile(path);
}

void PresetDocument::showAlert(const Notice& notice)
{
    onMessageThread(
        [notice]
        {
            // A host that runs without a screen (an offline renderer) has nowhere to show it.
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                return;
            juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                             .withIconType(juce::MessageBoxIconType::WarningIcon)
                                             .withTitle(notice.title)
                                             .withMessage(notice.message)
                                             .withButton(notice.button),
                                         nullptr);
        });
}

PresetDocument::Outcome PresetDocument::refuse(Outcome outcome, const Notice& notice)
{
    if (notifyUser)
        notifyUser(notice);
    return outcome;
}

PresetDocument::Plan PresetDocument::makePlan(const json& document) const
{
    Plan plan;

    for (const auto& [key, value] : objectAt(document, "audio_params").items())
    {
        if (auto* parameter = processor.apvts.getParameter(fromUtf8(key));
            parameter != nullptr && parameter->getParameterID().toStdString() == key)
            plan.parameters.emplace_back(parameter, parameter->convertTo0to1((float) finiteNumber(value)));
    }

    const auto& nonAudio = objectAt(document, "non_audio");
    const juce::ValueTree trees[3] = { processor.miscTree, processor.stringTree, processor.filterTree };
    for (int group = 0; group < 3; ++group)
    {
        if (! nonAudio.contains(groupNames[group]))
            continue;
        for (const auto& [key, value] : objectAt(nonAudio, groupNames[group]).items())
        {
            const auto property = findProperty(trees[group], key);
            if (property.isNull())
                continue;
            if (group == stringGroup)
            {
                if (! value.is_string())
                    throw MalformedDocument();
                plan.settings.push_back({ group, trees[group], property, fromUtf8(value.get<std::string>()) });
            }
            else
            {
                plan.settings.push_back({ group, trees[group], property, integerSetting(value) });
            }
        }
    }

    const auto& curves = arrayAt(document, "mseg_data");
    if (curves.size() < 4)
        throw MalformedDocument();
    for (size_t k = 0; k < 4; ++k)
    {
        checkCurve(curves[k]);
        plan.curves[k] = &curves[k];
    }

    for (const auto& routing : arrayAt(document, "modulation"))
    {
        const auto src = static_cast<ModSource>(intAt(routing, "src"));
        const auto dst = static_cast<ModDestination>(intAt(routing, "dst"));
        const auto amount = amountAt(routing, "amount");
        plan.routings.push_back(ModulationData::makeRouting(src, dst, amount));
        plan.rows.push_back(processor.modMatrix.makeRow(src, dst, amount));
    }
    return plan;
}

void PresetDocument::apply(Plan& plan)
{
    // setValueNotifyingHost is setValue followed by the change message: the store's raw values
    // and its listeners follow, and the host hears of a preset load. While the host itself sets
    // the state, the VST3 wrapper keeps the message from coming back to the host as an edit.
    for (const auto& [parameter, value] : plan.parameters)
        parameter->setValueNotifyingHost(value);

    // The trees belong to the message thread, and their listeners (the engine's copies for the
    // audio thread among them) run there. A late hand-over still lands, before the refresh below;
    // until it has, the state written for the host takes the settings from the hand-over.
    const auto batch = pendingSettings->add(plan.settings);
    runOnMessageThread(
        [settings = std::move(plan.settings), alive = alive, pending = pendingSettings, batch]() mutable
        {
            const juce::ScopedLock pendingScope(pending->lock);
            if (alive->load())
                for (auto& setting : settings)
                    setting.tree.setProperty(setting.property, setting.value, nullptr);
            pending->remove(batch);
        },
        messageThreadWaitMs, LateWork::runsLater);

    for (int k = 0; k < 4; ++k)
    {
        processor.msegData[k].fromJson(*plan.curves[k]);
        // The selected curve's surface shows a replaced curve at its next frame, as it shows
        // the generator's random redraws, whichever thread applied the state.
        processor.msegs[k].curveChanged.store(true, std::memory_order_release);
        // Only a free-running generator realigns; it checks its run mode when it honours this.
        processor.msegs[k].requestRightPhaseRealign();
    }

    // The whole routing list changes at once: the audio thread sees either the old rows or the
    // new ones, and the lock is held only for the swap.
    {
        // The list and the rows change together, so an edit from the window never lands between
        // them and puts them out of step.
        const juce::ScopedLock routingsScope(processor.modulationData.routingsLock);
        processor.modulationData.routings = std::move(plan.routings);
        {
            const juce::SpinLock::ScopedLockType lock(processor.modMatrix.matrixLock);
            processor.modMatrix.matrixRows.swap(plan.rows);
        }
        processor.modulationData.refreshInUseFlags();
    }

    onMessageThread(
        [this, alive = alive]
        {
            if (alive->load())
                refreshGui();
        });

    processor.requestSlotClear(0);
    processor.requestSlotClear(1);
}

void PresetDocument::refreshGui()
{
    processor.modulationData.repaintTriggers();
    if (processor.openEditor != nullptr)
        processor.openEditor->refreshFromState();
}
} // namespace kvn
