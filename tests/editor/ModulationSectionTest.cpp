/*
 * Works the modulation section of a shown editor with mouse input and checks what follows in its
 * components, the processor's misc tree, the saved host state and the sound. Arrays of panels and
 * selectors count from 0, while the stored selection and activeCurve count from 1, so index 2 is
 * curve 3. Frame counters are atomics read while rendering goes on, so tests compare readings
 * before and after a pumped wait. The routing test runs the same noise through the processor
 * before and after a learn gesture.
 */
#include "curve_editor/CurvePanelWindow.h"
#include "toolkit/ColorThemeManager.h"
#include <nlohmann/json.hpp>
#include <algorithm>
#include <array>
#include <cmath>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::panels;

namespace
{
using ModulationSectionWindow = PanelWindowTest;

ModulationSection& section()
{
    return PanelWindowTest::shownEditor().modulationSection;
}

// The four counters are read one after another, not at one instant, so compare each with its own
// earlier value and not with its neighbours.
std::array<int, 4> framesOfSurfaces()
{
    std::array<int, 4> frames {};
    for (int k = 0; k < 4; ++k)
        frames[(size_t) k] = section().curvePanels[k].surface.framesRendered.load();
    return frames;
}

// Which panels show and which selectors are marked, as "1010".
std::string shownPanels()
{
    std::string s;
    for (auto& panel : section().curvePanels)
        s += panel.isVisible() ? '1' : '0';
    return s;
}

std::string selectedSelectors()
{
    std::string s;
    for (auto& selector : section().curveSelectors)
        s += selector.isSelected() ? '1' : '0';
    return s;
}
} // namespace

TEST_F(ModulationSectionWindow, SelectingACurveShowsOnlyItsPanelStoresItAndRendersOnlyItsSurface)
{
    EXPECT_EQ(shownPanels(), "1000");
    // A quarter of the way down is y = 26 of 104, on the number. The centre, y = 52, would hit the
    // handle, which starts learn mode instead of selecting.
    clickOn(editor(), section().curveSelectors[2], 0.5f, 0.25f);
    EXPECT_EQ(miscInt(processor(), "mseg_selected"), 3);
    EXPECT_EQ(shownPanels(), "0010");
    EXPECT_EQ(selectedSelectors(), "0010");
    EXPECT_EQ(section().activeCurve.load(), 3);

    // Curve 3 now draws; the others do not, even while their flags ask for a rebuild.
    const auto before = framesOfSurfaces();
    section().curvePanels[0].surface.setRepaintNeeded();
    section().curvePanels[2].surface.setRepaintNeeded();
    // Waits for the one surface that must draw, then gives the others 200 ms in which a wrong
    // frame would show up.
    pumpUntil([&] { return framesOfSurfaces()[2] > before[2]; }, 3000);
    pump(200);
    const auto after = framesOfSurfaces();
    EXPECT_GT(after[2], before[2]);
    for (const size_t other : { 0u, 1u, 3u })
        EXPECT_EQ(after[other], before[other]) << "surface " << other + 1;

    clickOn(editor(), section().stereoSelector);
    EXPECT_EQ(miscInt(processor(), "mseg_selected"), 3) << "the stereo selector selects nothing";
    EXPECT_EQ(shownPanels(), "0010");

    // A stored selection outside 1..4 shows no curve at all.
    processor().miscTree.setProperty("mseg_selected", 7, nullptr);
    // The stored 7 is not pulled back to a valid curve: it matches no panel and no selector, so
    // everything is off.
    editor().refreshFromState();
    EXPECT_EQ(shownPanels(), "0000");
    EXPECT_EQ(selectedSelectors(), "0000");
}

TEST_F(ModulationSectionWindow, SelectorsSplitIntoNumberAndHandleAtZoomEight)
{
    auto& curve = section().curveSelectors[0];
    EXPECT_EQ(curve.getBounds().getWidth(), 56);
    EXPECT_EQ(curve.getBounds().getHeight(), 104);
    // Number and handle meet without overlapping: the text covers y 9 to 49 and the handle 49 to
    // 89. The stereo selector has only its handle checked, which starts near the top at 7.
    EXPECT_EQ(curve.getTextBounds(), juce::Rectangle<int>(7, 9, 41, 40));
    EXPECT_EQ(curve.trigger.getBounds(), juce::Rectangle<int>(7, 49, 41, 40));
    EXPECT_EQ(section().stereoSelector.getBounds().getWidth(), 56);
    EXPECT_EQ(section().stereoSelector.trigger.getBounds(), juce::Rectangle<int>(7, 7, 41, 40));

    // Hovering a number draws it in its curve's point colour.
    auto& third = section().curveSelectors[2];
    moveMouse(editor(), pointOf(editor(), third, 0.5f, 0.25f));
    EXPECT_TRUE(third.isHovered());
    EXPECT_EQ(third.textColour(), ColorThemeManager::getColor("MSEG", "Points3"));
    // Hover ends only when the mouse moves to another component, so it is sent to a curve surface.
    moveMouse(editor(), centreOf(editor(), section().curvePanels[0].surface));
    EXPECT_FALSE(third.isHovered());
}

TEST_F(ModulationSectionWindow, AHandleStartsLearnForItsSourceWithoutSelectingItsCurve)
{
    auto& selector = section().curveSelectors[3];
    clickOn(editor(), selector.trigger);
    EXPECT_EQ(miscInt(processor(), "mseg_selected"), 1);
    EXPECT_EQ(shownPanels(), "1000");
    // Learn mode has to reach every registered knob, so adding or removing a modulatable knob
    // changes this count.
    ASSERT_EQ(editor().modKnobRegistrar.size(), 28u);
    for (auto* knob : editor().modKnobRegistrar)
    {
        EXPECT_EQ(knob->learnMode, 1);
        EXPECT_EQ(knob->learnSource, ModSource::MSEG4);
    }
    EXPECT_TRUE(selector.curtain.isVisible()) << "a dimmed selector cannot be pressed";
    EXPECT_TRUE(section().curvePanels[0].curtain.isVisible());
    EXPECT_FALSE(section().curvePanels[0].sideBar.curtain.isVisible()) << "the curve knobs stay usable";

    // The surface lies under its curtain at this point; a click there cancels learn mode for
    // selectors and knobs alike.
    clickOn(editor(), section().curvePanels[0].surface);
    EXPECT_FALSE(selector.curtain.isVisible());
    EXPECT_EQ(section().curvePanels[0].sideBar.rateKnob.learnMode, 0);
}

namespace
{
// Per 50 ms window, the level of noise through the processor: a cutoff that moves makes it move.
std::vector<float> windowLevels(QuorvaneAudioProcessor& processor)
{
    // A block of 480 samples at 48 kHz lasts 10 ms, so five blocks make one 50 ms window of 2400
    // samples.
    processor.prepareToPlay(48000.0, 480);
    // The fixed seed gives identical noise on each call, so two measurements differ by the
    // processing and not by the input.
    juce::Random random(7);
    juce::AudioBuffer<float> block(2, 480);
    juce::MidiBuffer midi;
    std::vector<float> levels;
    double sum = 0.0;
    // 200 blocks are 2 s of sound and 40 levels, long enough for four turns of a 2 Hz curve.
    for (int b = 1; b <= 200; ++b)
    {
        for (int i = 0; i < 480; ++i)
        {
            const float sample = random.nextFloat() - 0.5f;
            block.setSample(0, i, sample);
            block.setSample(1, i, sample);
        }
        processor.processBlock(block, midi);
        // Processing is in place, so the block now holds the output. The left channel alone is
        // measured, as a root mean square.
        for (int i = 0; i < 480; ++i)
            sum += block.getSample(0, i) * block.getSample(0, i);
        if (b % 5 == 0)
        {
            levels.push_back((float) std::sqrt(sum / 2400.0));
            sum = 0.0;
        }
    }
    processor.releaseResources();
    // Drops the first 100 ms, where the sound is still starting up, and leaves 38 levels.
    return { levels.begin() + 2, levels.end() };
}

// Needs at least one level, because both iterators are dereferenced.
float spread(const std::vector<float>& levels)
{
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return *high - *low;
}
} // namespace

TEST_F(ModulationSectionWindow, TheLearnGestureFromHandleTwoRoutesCurveTwoToTheCutoffAndItIsHeard)
{
    auto* cutoff = knobFor(editor(), ModDestination::Filter1Freq);
    ASSERT_NE(cutoff, nullptr);
    // Curve 2 runs freely at 2 Hz; the cutoff sits low, where a move is loud.
    processor().miscTree.setProperty("mseg2_run", 20, nullptr);
    processor().miscTree.setProperty("mseg2_timemode", 10, nullptr);
    setParameter(processor(), "mseg2_rate", 2.0f);
    setParameter(processor(), "fil1_freq", 300.0f);
    // The baseline is taken before the routing exists, with the curve and cutoff already set, so
    // that only the routing differs later.
    const float unmodulated = spread(windowLevels(processor()));

    clickOn(editor(), section().curveSelectors[1].trigger);
    pump(30);
    // 54 pixels upwards in 6 moves. At zoom 8 a full amount takes 8 * 33.33 = 266.7 pixels, so the
    // stored amount should be about 0.2025.
    dragUp(editor(), *cutoff, 54, 6);
    pump(30);
    EXPECT_EQ(cutoff->learnMode, 0) << "the release ends learn mode";

    // Reads the routing back from the state a host would save, so the gesture is checked beyond
    // the live objects.
    const auto state = hostState(processor());
    const auto document = nlohmann::json::from_bson(state);
    bool routed = false;
    for (const auto& routing : document.at("modulation"))
        if (routing.at("src") == 200 && routing.at("dst") == 2100)
        {
            routed = true;
            EXPECT_NEAR(routing.at("amount").get<double>(), 54.0 / (8 * 33.333333), 1e-4);
        }
    EXPECT_TRUE(routed) << document.at("modulation").dump();
    EXPECT_EQ(section().curveSelectors[1].trigger.modulationData->getModulationDestinationsForSource(ModSource::MSEG2).size(), 1u);

    const float modulated = spread(windowLevels(processor()));
    // A ratio is used so the result does not hang on the absolute level: a baseline spread of 0.01
    // would call for more than 0.03.
    EXPECT_GT(modulated, 3.0f * unmodulated) << "unmodulated " << unmodulated << ", modulated " << modulated;
}

TEST_F(ModulationSectionWindow, TheHandlesAreListedForRepaintsOnlyWhileTheirWindowLives)
{
    auto& triggers = processor().modulationData.triggers;
    // Four curve handles and the stereo handle. The list holds plain pointers into the window, so
    // they must leave it when the window dies.
    ASSERT_EQ(triggers.size(), 5u);
    for (auto& selector : section().curveSelectors)
        EXPECT_NE(std::find(triggers.begin(), triggers.end(), &selector.trigger), triggers.end());

    QuorvaneAudioProcessor other;
    {
        // The inner block deletes this window before the list is checked again, while its
        // processor lives on.
        std::unique_ptr<QuorvaneEditor> window(dynamic_cast<QuorvaneEditor*>(other.createEditorIfNeeded()));
        EXPECT_EQ(other.modulationData.triggers.size(), 5u);
        other.editorBeingDeleted(window.get());
    }
    EXPECT_TRUE(other.modulationData.triggers.empty());
    // A routing change after the window closed repaints nothing that is gone.
    other.modulationData.createOrEditModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.5f);
}
