#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// One factory preset: its index texts and one line of sound design.
//
// A design line is a list of blank-separated words:
//   s1=<type>[,<field>...]   filter slot 1 (s2= slot 2; an absent s2 keeps the open high-pass of a
//                            fresh instance). Type: lp24 lp18 lp12 lp6 bp12 bp126 bp612 bp6 hp24
//                            hp18 hp12 hp6 notcha notchb ap4 ap3 ap2 ap1 formant comb+ comb-.
//                            Fields: a bare number is the cutoff in Hz; r<res> f<formant>
//                            d<drive> v<volume dB> p<pan>; "off" switches the slot off.
//   par                      run the slots in parallel (default: in series)
//   mix=<x>                  dry/wet
//   c<N>=<shape>@<beat>[,<option>...]
//                            curve N (1..4), synced to the track, at a note value: 64/4 32/4 16/4
//                            12/4 8/4 6/4 4/4 3/4 2/4 3/8 1/4 3/16 1/8 3/32 1/16 1/32, a trailing
//                            T for triplets. Options: bi (bipolar) sm<smooth> sc<scale>
//                            pl<left phase> ph<right phase>.
//   c<N>><destination>=<amount>
//                            a routing from curve N (or "st", the stereo source). Destinations:
//                            f1freq f1res f1drive f1vol f1pan f1form (and f2...), m1rate m1scale
//                            (and m2..m4). Cutoff moves 128 semitones per 1.0, volume 70 dB per
//                            1.0, pan and curve scale 2 per 1.0.
//
// Shapes (values 0..1 over one cycle):
//   up[~b] down[~b]       a ramp, bent by b (-1..1; negative is fast then slow)
//   tri sine square       the basic shapes (square: high for the first half)
//   pulse:<w>             high for the fraction w, then low
//   spike:<x>/<w>         a sharp peak at x, w wide
//   gate:<steps>          one step per character: x high, h high for its first half, . low
//   steps:<y>|<y>|...     held levels
//   semis:<n>|<n>|...     held levels n/24 (route with 0.1875 for semitone steps)
//   euclid:<k>/<n>        k hits spread over n steps
//   rand<n>#<seed>        n held pseudo-random levels in eighths, the same for every run
//   pts:<x>/<y>[~b]|...   explicit points; b bends the segment that starts at the point
struct PresetRow
{
    const char* name;
    const char* author;
    const char* date;
    const char* comment;
    const char* design;
};

struct DesignError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The complete preset document of a row, as the plug-in writes one: 44 parameters, every
// "misc", "filter" and "string" entry, four curves, the routings and the version.
// Throws DesignError when the design line does not read or holds a value out of range.
nlohmann::json makePresetDocument(const PresetRow& row);
