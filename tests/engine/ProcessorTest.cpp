#include "ProcessorFixture.h"

using namespace kvn;
using namespace kvn::test;

namespace
{
juce::StringArray expectedParameterIds()
{
    juce::StringArray ids { "dry_wet", "enabled" };
    for (int slot = 1; slot <= 2; ++slot)
        for (const auto* suffix : { "freq", "formant", "res", "drive", "vol", "pan", "enabled" })
            ids.add("fil" + juce::String(slot) + "_" + suffix);
    for (int curve = 1; curve <= 4; ++curve)
        for (const auto* suffix : { "rate", "beat", "smooth", "grid_x", "grid_y", "scale", "rand" })
            ids.add("mseg" + juce::String(curve) + "_" + suffix);
    return ids;
}

float defaultOf(QuorvaneAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter(id);
    return parameter->convertFrom0to1(parameter->getDefaultValue());
}
} // namespace

TEST(Processor, ExposesTheParametersInOrderWithNamesAndDefaults)
{
    QuorvaneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto ids = expectedParameterIds();
    ASSERT_EQ(parameters.size(), 44);
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->getParameterID(), ids[i]);

    struct Case { const char* id; const char* name; float defaultValue; };
    const Case cases[] = {
        { "dry_wet", "DryWet", 1.0f },          { "fil1_freq", "Filter1 Frequency", 20000.0f },
        { "fil2_freq", "Filter2 Frequency", 20.0f }, { "fil2_vol", "Filter2 Volume", 0.0f },
        { "mseg3_beat", "Curve 3 Beat", 7.0f },  { "mseg4_grid_y", "Curve 4 Grid Y", 4.0f },
        { "mseg1_rate", "Curve 1 Rate", 1.0f },  { "mseg2_scale", "Curve 2 Scale", 1.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(processor.apvts.getParameter(c.id)->getName(100), c.name);
        EXPECT_FLOAT_EQ(defaultOf(processor, c.id), c.defaultValue) << c.id;
    }

    for (const auto* id : { "enabled", "fil1_enabled", "fil2_enabled", "mseg1_rand", "mseg4_rand" })
    {
        auto* parameter = processor.apvts.getParameter(id);
        EXPECT_EQ(parameter->getText(1.0f, 1), "On") << id;
        EXPECT_EQ(parameter->getText(0.0f, 100), "Off") << id;
    }
    EXPECT_EQ(processor.getProgramName(0), "Default");
    EXPECT_EQ(processor.getName(), "Quorvane");
}

TEST(Processor, ChildTreesHoldTheirDefaults)
{
    QuorvaneAudioProcessor processor;
    auto& state = processor.apvts.state;
    EXPECT_EQ(state.getType().toString(), "Quorvane");
    EXPECT_EQ(state.getChild(state.getNumChildren() - 3).getType().toString(), "misc");
    EXPECT_EQ(state.getChild(state.getNumChildren() - 1).getType().toString(), "filter");

    EXPECT_EQ((int) processor.miscTree["routing"], 2);
    EXPECT_EQ((int) processor.miscTree["mseg_selected"], 1);
    EXPECT_EQ((int) processor.miscTree["mseg3_timemode"], 20);
    EXPECT_EQ((int) processor.miscTree["mseg4_bi"], 2);
    EXPECT_EQ((int) processor.miscTree["mseg2_run"], 10);
    EXPECT_EQ((int) processor.miscTree["mseg1_brush"], 10);
    EXPECT_EQ(processor.miscTree.getNumProperties(), 18);

    EXPECT_EQ(processor.stringTree["preset_name"].toString(), "INIT PATCH");
    EXPECT_EQ(processor.stringTree["preset_author"].toString(), "Sollumbra");
    EXPECT_EQ(processor.stringTree["preset_comment"].toString(), "");
    EXPECT_EQ(processor.stringTree["preset_category"].toString(), "-");
    const auto date = processor.stringTree["preset_date"].toString();
    EXPECT_TRUE(date.matchesWildcard("2???-??-?? ??:??", true)) << date;

    EXPECT_EQ((int) processor.filterTree["fil1_type"], 10);
    EXPECT_EQ((int) processor.filterTree["fil2_type"], 90);
}

TEST(Processor, ListenersCopyRoutingAndFilterTypes)
{
    QuorvaneAudioProcessor processor;
    EXPECT_EQ(processor.routingMode.load(), 2);
    processor.miscTree.setProperty("routing", 1, nullptr);
    EXPECT_EQ(processor.routingMode.load(), 1);
    processor.miscTree.setProperty("routing", 2, nullptr);
    processor.miscTree.removeProperty("routing", nullptr);
    EXPECT_EQ(processor.routingMode.load(), 0);
    processor.miscTree.setProperty("routing", 2.0, nullptr);
    EXPECT_EQ(processor.routingMode.load(), 2);

    processor.filterTree.setProperty("fil2_type", 220, nullptr);
    EXPECT_EQ(processor.filterTypes[1].load(), 220);
    processor.filterTree.setProperty("fil3_type", 200, nullptr);
    EXPECT_EQ(processor.filterTypes[0].load(), 10);
    EXPECT_EQ(processor.filterTypes[1].load(), 220);
}

TEST(Processor, AcceptsMonoOrStereoWithEqualInputAndOutput)
{
    QuorvaneAudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },  { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },   { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor.isBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
}

TEST(Processor, PrepareSizesEveryBufferAndTheStereoSource)
{
    QuorvaneAudioProcessor processor;
    EXPECT_EQ(processor.modMatrix.destinations.filter1.freq.getNumSamples(), 1);
    processor.prepareToPlay(48000.0, 512);
    auto& d = processor.modMatrix.destinations;
    for (auto* buffer : { &d.filter1.freq, &d.filter2.pan, &d.mseg4Scale, &d.dryWet, &processor.parallelBuffer,
                          &processor.dryBuffer, &processor.stereoBuffer })
    {
        EXPECT_EQ(buffer->getNumChannels(), 2);
        EXPECT_EQ(buffer->getNumSamples(), 512);
    }
    EXPECT_EQ(processor.stereoBuffer.getSample(0, 311), 0.0f);
    EXPECT_EQ(processor.stereoBuffer.getSample(1, 311), 1.0f);
}

TEST(Processor, PowerOffLeavesTheBlockBitForBit)
{
    PreparedProcessor p;
    setParameter(p.processor, "fil1_freq", 300.0f);
    setParameter(p.processor, "enabled", 0.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    double phase = 0.0;
    fillSine(buffer, 1000.0, p.sampleRate, phase);
    juce::AudioBuffer<float> input(buffer);
    p.process(buffer);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(buffer.getSample(channel, i), input.getSample(channel, i));
}

TEST(Processor, SerialAndParallelRoutingAndDryWet)
{
    PreparedProcessor p;
    // With both filters switched off each slot passes its input through its unity stage.
    setParameter(p.processor, "fil1_enabled", 0.0f);
    setParameter(p.processor, "fil2_enabled", 0.0f);

    struct Case { int routing; float dryWet; float expectedGain; };
    const Case cases[] = { { 2, 1.0f, 1.0f }, { 1, 1.0f, 2.0f }, { 1, 0.5f, 1.5f }, { 1, 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        p.processor.miscTree.setProperty("routing", c.routing, nullptr);
        setParameter(p.processor, "dry_wet", c.dryWet);
        juce::AudioBuffer<float> buffer(2, 512);
        double phase = 0.0;
        fillSine(buffer, 440.0, p.sampleRate, phase);
        juce::AudioBuffer<float> input(buffer);
        p.process(buffer);
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR(buffer.getSample(1, i), c.expectedGain * input.getSample(1, i), 1e-6f)
                << "routing " << c.routing << " dry/wet " << c.dryWet;
    }
}

TEST(Processor, DryWetZeroGivesTheInputExactly)
{
    PreparedProcessor p;
    setParameter(p.processor, "fil1_freq", 200.0f);
    setParameter(p.processor, "fil1_drive", 1.0f);
    setParameter(p.processor, "dry_wet", 0.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    double phase = 0.0;
    fillSine(buffer, 3000.0, p.sampleRate, phase);
    juce::AudioBuffer<float> input(buffer);
    p.process(buffer);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(buffer.getSample(0, i), input.getSample(0, i));
}

namespace
{
float tailEnergy(PreparedProcessor& p, int channel)
{
    juce::AudioBuffer<float> silence(2, p.blockSize);
    silence.clear();
    p.process(silence);
    float energy = 0.0f;
    for (int i = 0; i < p.blockSize; ++i)
        energy += silence.getSample(channel, i) * silence.getSample(channel, i);
    return energy;
}

void ringBothCombs(PreparedProcessor& p)
{
    p.processor.miscTree.setProperty("routing", 1, nullptr);
    for (const auto* slot : { "fil1", "fil2" })
    {
        p.processor.filterTree.setProperty(juce::String(slot) + "_type", 220, nullptr);
        setParameter(p.processor, juce::String(slot) + "_freq", 500.0f);
        setParameter(p.processor, juce::String(slot) + "_res", 1.0f);
    }
    // Slot 2 is panned hard right and slot 1 hard left, so each channel shows one slot's tail.
    setParameter(p.processor, "fil1_pan", -1.0f);
    setParameter(p.processor, "fil2_pan", 1.0f);
    juce::AudioBuffer<float> impulse(2, p.blockSize);
    // Let the combs' frequency ramps settle so both echo within one block.
    for (int block = 0; block < 5; ++block)
    {
        impulse.clear();
        p.process(impulse);
    }
    impulse.clear();
    impulse.setSample(0, 0, 1.0f);
    impulse.setSample(1, 0, 1.0f);
    p.process(impulse);
}
} // namespace

TEST(Processor, SwitchingASlotOffClearsOnlyItsFilters)
{
    PreparedProcessor p;
    ringBothCombs(p);
    ASSERT_GT(tailEnergy(p, 0), 1e-3f);
    ASSERT_GT(tailEnergy(p, 1), 1e-3f);

    setParameter(p.processor, "fil1_enabled", 0.0f);
    setParameter(p.processor, "fil1_enabled", 1.0f);
    EXPECT_EQ(tailEnergy(p, 0), 0.0f);
    EXPECT_GT(tailEnergy(p, 1), 1e-3f);

    // Switching on again clears nothing: a fresh tail keeps ringing.
    ringBothCombs(p);
    setParameter(p.processor, "fil1_enabled", 1.0f);
    EXPECT_GT(tailEnergy(p, 0), 1e-3f);
}

TEST(Processor, PowerOffAndResetSilenceRingingFilters)
{
    {
        PreparedProcessor p;
        ringBothCombs(p);
        setParameter(p.processor, "enabled", 0.0f);
        setParameter(p.processor, "enabled", 1.0f);
        EXPECT_EQ(tailEnergy(p, 0), 0.0f);
        EXPECT_EQ(tailEnergy(p, 1), 0.0f);
    }
    {
        PreparedProcessor p;
        ringBothCombs(p);
        p.processor.reset();
        EXPECT_EQ(tailEnergy(p, 0), 0.0f);
        EXPECT_EQ(tailEnergy(p, 1), 0.0f);
    }
}

TEST(Processor, SlotResumesTheCombItLeft)
{
    PreparedProcessor p;
    ringBothCombs(p);
    p.processor.filterTree.setProperty("fil1_type", 10, nullptr);
    tailEnergy(p, 0);
    p.processor.filterTree.setProperty("fil1_type", 220, nullptr);
    EXPECT_GT(tailEnergy(p, 0), 1e-3f);
}

TEST(Processor, LongHostBlocksMatchPreparedSizedBlocks)
{
    auto render = [](bool oneCall)
    {
        PreparedProcessor p(48000.0, 256);
        setParameter(p.processor, "fil1_freq", 800.0f);
        setParameter(p.processor, "fil1_res", 0.7f);
        p.processor.modulationData.createModulation(ModSource::Stereo, ModDestination::Filter1Pan, 0.5f);
        juce::AudioBuffer<float> buffer(2, 256 * 3 + 77);
        double phase = 0.0;
        fillSine(buffer, 330.0, p.sampleRate, phase);
        if (oneCall)
            p.process(buffer);
        else
            p.processInBlocks(buffer);
        return buffer;
    };
    const auto whole = render(true);
    const auto pieces = render(false);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < whole.getNumSamples(); ++i)
            ASSERT_EQ(whole.getSample(channel, i), pieces.getSample(channel, i)) << channel << " " << i;
}

TEST(Processor, MonoBlockUsesOnlyTheHostChannel)
{
    PreparedProcessor stereo;
    PreparedProcessor mono;
    for (auto* p : { &stereo, &mono })
    {
        setParameter(p->processor, "fil1_freq", 1200.0f);
        setParameter(p->processor, "fil1_drive", 0.4f);
    }
    juce::AudioBuffer<float> stereoBuffer(2, 512);
    double phase = 0.0;
    fillSine(stereoBuffer, 500.0, 48000.0, phase);
    // The mono buffer is exactly one channel long: ASan reports any access to a second one.
    juce::AudioBuffer<float> monoBuffer(1, 512);
    monoBuffer.copyFrom(0, 0, stereoBuffer, 0, 0, 512);
    stereo.process(stereoBuffer);
    mono.process(monoBuffer);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR(monoBuffer.getSample(0, i), stereoBuffer.getSample(0, i), 1e-6f);
}
