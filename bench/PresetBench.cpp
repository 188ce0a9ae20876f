// The preset library with a large user collection: 5,000 user presets in the presets folder,
// already indexed. Opening the browser, one search keystroke and one sort, each with the table
// repainted as it shows.
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/QuietX11Errors.h"
#include "toolkit/TemporaryHome.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int userPresets = 5000;

// Full preset documents, as saved, under varied names, authors, comments and categories.
void writeUserPresets()
{
    kvn::QuorvaneAudioProcessor processor;
    nlohmann::json document;
    processor.apvtsToJson(document);
    const char* categories[] = { "None", "Sync to Track", "Free Running", "Key Retrigger", "Key Gate", "Other" };
    const char* words[] = { "Groove", "Sweep", "Pulse", "Drift", "Gate", "Wobble", "Riser", "Chop" };

    kvn::PresetManager::getPresetFolder().createDirectory();
    for (int i = 0; i < userPresets; ++i)
    {
        auto& strings = document["non_audio"]["string"];
        const auto name = std::string(words[i % 8]) + " " + std::string(words[(i / 8) % 8]) + " " + std::to_string(i);
        strings["preset_name"] = name;
        strings["preset_author"] = "Author " + std::to_string(i % 37);
        strings["preset_comment"] = "A " + std::string(words[(i / 3) % 8]) + " for take " + std::to_string(i);
        strings["preset_category"] = categories[i % 6];
        strings["preset_date"] = "2024-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18) + " 12:00";
        const auto text = document.dump();
        kvn::PresetManager::fileForName(name).replaceWithData(text.data(), text.size());
    }
    // The first opening indexes them; the benchmarks open an index that is up to date.
    kvn::PresetManager index;
}

// One window of a real processor, its browser shown at zoom 8 as the patch name shows it.
struct Window
{
    Window()
    {
        editor.reset(dynamic_cast<kvn::QuorvaneEditor*>(processor.createEditorIfNeeded()));
        editor->presetSection.setVisible(true);
    }

    ~Window()
    {
        processor.editorBeingDeleted(editor.get());
        editor.reset();
    }

    // What the user sees of the list after a change: the table's visible rows painted.
    void paintTable()
    {
        auto& table = editor->presetSection.table;
        benchmark::DoNotOptimize(table.createComponentSnapshot(table.getLocalBounds()));
    }

    kvn::QuorvaneAudioProcessor processor;
    std::unique_ptr<kvn::QuorvaneEditor> editor;
};

// The part of opening the window that the collection costs: the store brings its index up to
// date (missing-file check, factory list, scan of every file) and the browser runs its first
// query and paints.
void openBrowser(benchmark::State& state)
{
    for (auto _ : state)
    {
        kvn::PresetManager store;
        std::vector<PresetMetaData> rows;
        store.requestMetaDataVector({}, false, 2, true, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = userPresets + 27;
}
BENCHMARK(openBrowser)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole window with its browser, opened and shown.
void openWindowWithBrowser(benchmark::State& state)
{
    for (auto _ : state)
    {
        Window window;
        window.paintTable();
    }
}
BENCHMARK(openWindowWithBrowser)->Unit(benchmark::kMillisecond)->Iterations(10);

// Typing "groove" one letter after another, then clearing the field: each step is one
// keystroke's query and table refresh.
void searchKeystroke(benchmark::State& state)
{
    Window window;
    auto& section = window.editor->presetSection;
    const std::vector<std::string> typed { "g", "gr", "gro", "groo", "groov", "groove", "" };
    size_t step = 0;
    for (auto _ : state)
    {
        section.model.search = typed[step++ % typed.size()];
        section.model.refresh();
        window.paintTable();
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

// A click on each sortable header in turn, each direction in turn, with the whole collection
// listed.
void sortColumn(benchmark::State& state)
{
    Window window;
    auto& section = window.editor->presetSection;
    auto& header = section.table.getHeader();
    int step = 0;
    for (auto _ : state)
    {
        header.setSortColumnId(2 + step % 4, (step / 4) % 2 == 0);
        section.model.tableSortOrderChanged(&header);
        window.paintTable();
        ++step;
    }
}
BENCHMARK(sortColumn)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    TemporaryHome home;
    quietX11Errors();
    juce::ScopedJuceInitialiser_GUI juce;
    auto& settings = kvn::QuorvaneConfigFileManager::getInstance();
    settings.loadFromFile();
    settings.gui_size = 8;
    settings.tour_taken = true;
    writeUserPresets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
