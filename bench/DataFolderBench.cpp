// Opening the window with what a user's data folder may hold besides presets: a 400 MB file
// that is not a preset ("huge.json") and a link to /usr in the presets folder. Each iteration
// opens the whole window, as a host does when the user clicks the plug-in; the first iteration
// is the first opening, the others are the openings after it.
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/QuietX11Errors.h"
#include "toolkit/TemporaryHome.h"
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <memory>

namespace
{
constexpr juce::int64 hugeFileBytes = 400LL * 1024 * 1024;

// The large file holds bytes, as a copied recording would: a sparse file would read as zeros
// from memory and hide what reading it costs.
void fillPresetFolder()
{
    const auto folder = kvn::PresetManager::getPresetFolder();
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile("huge.json"));
    juce::MemoryBlock chunk(1 << 20);
    for (size_t i = 0; i < chunk.getSize(); ++i)
        static_cast<char*>(chunk.getData())[i] = static_cast<char>('a' + i % 26);
    for (juce::int64 written = 0; written < hugeFileBytes; written += (juce::int64) chunk.getSize())
        out.write(chunk.getData(), chunk.getSize());
    out.flush();
    symlink("/usr", folder.getChildFile("usr").getFullPathName().toRawUTF8());
}

void openWindow(benchmark::State& state)
{
    for (auto _ : state)
    {
        kvn::QuorvaneAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        benchmark::DoNotOptimize(editor.get());
        processor.editorBeingDeleted(editor.get());
        editor.reset();
    }
}
BENCHMARK(openWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    TemporaryHome home;
    quietX11Errors();
    juce::ScopedJuceInitialiser_GUI juce;
    auto& settings = kvn::QuorvaneConfigFileManager::getInstance();
    settings.loadFromFile();
    settings.tour_taken = true;
    settings.saveDataToFile();
    fillPresetFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
