#include "FactoryPresetTable.h"

namespace
{
// The guest designers.
constexpr const char* jonas = "Jonas Vellacourt";
constexpr const char* maren = "Maren Oduya";
constexpr const char* teodor = "Teodor Brackwell";
constexpr const char* lina = "Lina Marchetti";
constexpr const char* house = "Sollumbra";
} // namespace

// The grammar of the design column is described in PresetDesign.h.
//
// Levels are set on program material at -18 dBFS RMS (drums, a full mix, pink noise, a sine sweep):
// each preset stays within 3.5 LU of the material's loudness and peaks below -1 dBFS, also when
// the transport starts mid-bar. On an unmastered kick-heavy loop (peaks near -5 dBFS, RMS near
// -19 dBFS), laid on the beats or up to three sixteenths late, each preset still peaks below about
// -1 dBFS. What that asks of a design:
// - A preset that uses one slot switches the other off. The open high-pass of a fresh slot is
//   inaudible, but its phase shift in the bass undoes a mastered track's rounded-off peaks (+3.6 dB
//   on a full mix).
// - Comb feedback and formant peaks lift a pure tone far more than a broad signal: such presets keep
//   their resonance moderate and lower their own gain, and formant presets keep part of the dry signal.
// - Panning folds one channel into the other and so raises that side's peaks: pan depths stay small.
// - A volume that a preset raises to make up for what its filter takes from a broad signal passes a
//   kick whole whenever the filter stands open or a volume curve is up, wherever in the bar the kick
//   falls: such presets keep their make-up gain, their volume swells and their pan depths within
//   what a -5 dBFS kick can take, and a filter that opens on a curve's peak opens without a swell.
// - High-pass and band-pass designs keep the kick's body (cutoffs near 100..250 Hz), or a drum loop
//   loses half its level while noise gets louder.
const std::vector<PresetRow>& factoryPresetTable()
{
    static const std::vector<PresetRow> table {
        { "Bolero", jonas, "2022-08-25 15:37", "",
          "s1=lp24,900,r.4,v5.25 s2=hp24,20,off c1=gate:x..xxx.xxx..@3/4,sm3 c2=up~.3@12/4,sm20 c1>f1freq=.18 c1>f1vol=.06 c2>f1freq=.16" },
        { "Computations", maren, "2022-08-08 12:49", "",
          "s1=bp6,200,r0,v.5 s2=hp12,60,off c1=rand32#11@8/4 c2=gate:xhxhhxhxxhhxhxhh@4/4,sm2 c1>f1freq=.4 c2>f1vol=.04" },
        { "Dotted Madness", teodor, "2022-08-03 15:08", "dotted 8 note vibe with big filter modulation",
          "s1=lp24,1200,r.35,v7.5 s2=hp24,20,off c1=down~-.45@3/16,sm2 c2=square@3/8,bi c1>f1freq=.42 c2>f1pan=.1" },
        { "Drifting", maren, "2022-08-08 12:58", "",
          "s1=lp12,3500,r.25,v6 s2=ap2,900,r.15 c1=sine@8/4,bi,ph.25 c2=sine@16/4,bi,ph.5 c1>f1freq=.12 c2>f2freq=.2 c2>f1pan=.08" },
        { "Ethereal Whale Song", house, "2022-09-03 16:02", "Put a delay after this!",
          "s1=formant,f.2,v2.5 s2=lp12,4000,r.1,v4.5 c1=sine@8/4,sm10,ph.15 c2=tri@16/4,bi c1>f1form=.5 c2>f2freq=.15" },
        { "Eurhythmic", house, "2022-09-06 22:32", "",
          "s1=lp24,2500,r.3,v-9.25 s2=hp24,20,off c1=euclid:7/16@4/4,sm3 c2=euclid:3/8@4/4,sm4 c1>f1vol=.257 c2>f1freq=.15" },
        { "Haunted Mansion", house, "2022-09-03 19:13", "",
          "s1=comb-,180,r.8,v.5 s2=lp12,2400,r.3 mix=.8 c1=sine@8/4,bi,ph.3,sm5 c2=tri@16/4 c1>f1freq=.06 c2>f1res=.04 c2>f2freq=.1" },
        { "Instant Groove", teodor, "2022-08-03 15:00", "Quickly add filter, volume and panning groove to any sound!",
          "s1=lp24,2500,r.3,v5.5 s2=hp24,20,off c1=down~-.5@1/8,sm2 c2=up~.6@1/4,sm3 c3=square@4/4,bi,sm8 c1>f1freq=.22 c2>f1vol=.03 c3>f1pan=.07" },
        { "Metallic Sequence", teodor, "2022-08-25 15:44", "",
          "s1=comb+,110,r.45,v2.5 s2=hp12,90 c1=semis:0|12|7|10|3|15|5|12|0|7|10|19|3|12|5|24@4/4 c1>f1freq=.1875" },
        { "Modulation Crossfade", house, "2022-09-06 22:23", "",
          "par s1=lp24,900,r.1,v3 s2=hp24,2500,r.1,v-3 c1=tri@8/4,sm5 c1>f1vol=-.14 c1>f2vol=.14" },
        { "Noisy Intentions", lina, "2022-08-25 15:45", "",
          "s1=hp12,80,r.4,d.2,v.25 s2=lp12,6000 c1=pulse:.4@1/8T,sm1 c2=rand16#5@4/4 c1>f1drive=.3 c1>f1res=.15 c2>f1freq=.15" },
        { "Offbeat Spike", jonas, "2022-08-25 15:47", "",
          "s1=lp24,350,r.55,v10 s2=hp24,20,off c1=spike:.5/.3@1/4 c1>f1freq=.35" },
        { "Open The Gates", jonas, "2022-08-25 15:48", "",
          "s1=lp24,700,r.3,v9.25 s2=hp24,20,off c1=gate:.x@1/16,sm2 c2=up@16/4,sm10 c1>f1vol=-.3 c2>m1scale=-.5 c2>f1freq=.35" },
        { "Particulants", maren, "2022-08-25 15:52", "",
          "s1=hp6,250,r.2,v-2.75 s2=comb+,2000,r.2 mix=.7 c1=rand32#23@4/4 c2=rand32#13@4/4,bi c3=gate:hxh.hhx.h.hxhh.x@2/4 c1>f2freq=.2 c2>f1pan=.15 c3>f1vol=.1" },
        { "Pattern", maren, "2022-08-08 18:08", "",
          "s1=lp24,1200,r.4,v-4.5 s2=hp24,20,off c1=gate:x.xx.x.xx.x.x.xx@4/4,sm3 c2=steps:.2|.8|.5|1@2/4 c1>f1vol=.2 c2>f1freq=.15" },
        { "Phaser", house, "2022-09-06 22:29", "",
          "s1=ap4,700,r.35,v1 s2=ap4,700,r.35 mix=.5 c1=sine@8/4,bi,ph.25 c1>f1freq=.2 c1>f2freq=.2" },
        { "Plucky Movement", teodor, "2022-08-25 15:55", "",
          "s1=lp24,300,r.5,v10.5 s2=hp24,20,off c1=down~-.6@1/8,sm1,sc.6 c2=tri@8/4 c1>f1freq=.35 c2>m1scale=.4" },
        { "Riser Bandpass", house, "2022-09-06 22:20", "Use with noisy input!",
          "s1=hp6,100,v3 s2=lp6,1000 c1=up~.35@16/4,sm10 c1>f1freq=.4 c1>f2freq=.4 c1>f1vol=.03" },
        { "Riser Comb", house, "2022-09-04 16:20", "Use with noisy input!",
          "s1=comb+,90,r.4,v.3 c1=up~.3@16/4,sm10 c1>f1freq=.42 c1>f1res=.2" },
        { "Rising Groove", teodor, "2022-09-06 23:03", "",
          "s1=lp24,400,r.35,v8.25 s2=hp24,20,off c1=up@8/4,sm10 c2=down~-.4@1/8,sm2 c3=tri@2/4,bi,pl.25,ph.25 c1>f1freq=.3 c2>f1freq=.12 c3>f1pan=.07" },
        { "Robotocize", maren, "2022-08-08 18:14", "",
          "s1=formant,v3 s2=comb+,150,r.35 mix=.35 c1=steps:0|.5|.25|.75|1|.25|.5|0|.75|.5|1|.25|0|.75|.5|.25@4/4 c2=gate:x.x.x.x.xx.x.x.x@4/4,sm2 c1>f1form=.7 c2>f2vol=.12" },
        { "SequenceInterruptor", jonas, "2022-08-25 16:06", "",
          "s1=lp24,1500,r.4,v-8.5 s2=hp24,20,off c1=gate:xxxxxxxxxxxx.h.h@4/4,sm2 c2=steps:0|.6|.3|.9@1/4 c1>f1vol=.257 c2>f1freq=.15" },
        { "Serate", maren, "2022-08-25 16:07", "",
          "s1=lp12,600,r.35,v7 s2=hp12,60,off c1=down@1/16T,sm1 c2=tri@8/4,bi c1>f1freq=.25 c2>f1res=.1" },
        { "Sixteenth Groove", house, "2022-09-04 16:05", "",
          "s1=lp24,2000,r.25,v4.5 s2=hp24,20,off c1=down~-.3@1/16,sm2 c2=square@1/8,bi,sm6 c3=steps:.3|1|.6|.8@4/4 c1>f1vol=.1 c2>f1pan=.15 c3>f1freq=.2" },
        { "SterRhythmic", house, "2022-09-06 22:25", "",
          "s1=lp24,1800,r.3,v-1.5 s2=hp24,20,off c1=gate:x.@1/8,ph.5,sm3 c2=down@1/4,ph.25 c1>f1vol=.12 st>f1vol=.02 c2>f1freq=.2" },
        { "The Wands Have Walls", jonas, "2022-08-25 16:10", "",
          "s1=bp6,350,r.1,v5.25 s2=comb-,700,r.1,v2 mix=.75 c1=pts:0/0~.3|.35/1|.65/1~-.3|1/0@1/4 c2=sine@16/4,bi c1>f1freq=.22 c2>f2freq=.1" },
        { "Voice Chamber", maren, "2022-08-25 16:11", "",
          "s1=formant,f.25,v7 s2=comb+,320,r.15,v2 mix=.5 c1=tri@4/4,sm8,ph.1 c2=sine@8/4,bi c1>f1form=.5 c2>f2freq=.05" },
    };
    return table;
}
