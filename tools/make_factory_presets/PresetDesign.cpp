/*
 * Turns one compact design line into the JSON document of a preset. makePresetDocument feeds the
 * line word by word to a DocumentBuilder, which starts from a set of defaults and lets each word
 * change its part; shape words become a Curve, a list of points with a bend for each segment
 * between them. A routing may come before the drawing of its curve, because the check that both
 * exist waits until finish. Mistakes found in a design are thrown as DesignError, to which the
 * preset's name is added at the top.
 */
#include "PresetDesign.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
using json = nlohmann::json;

// Every number goes through a 32-bit float, as the plug-in holds them, so a document the plug-in
// reads and writes again carries the same numbers.
double f32(double value)
{
    return static_cast<double>(static_cast<float>(value));
}

// Being noreturn lets functions such as shape end in a call to this without a return value.
[[noreturn]] void fail(const std::string& message)
{
    throw DesignError(message);
}

// Keeps empty parts: getline would drop the one after a final separator, so 'a,' gets it added and
// gives 'a' and ''. Empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    if (! text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Accepts text only when strtod consumes all of it, so '3x' fails, and refuses infinities and NaN.
// Both limits are inclusive; what names the value in the message.
double number(const std::string& text, double min, double max, const std::string& what)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || ! std::isfinite(value))
        fail(what + ": '" + text + "' is not a number");
    if (value < min || value > max)
        fail(what + ": " + text + " lies outside " + std::to_string(min) + " .. " + std::to_string(max));
    return value;
}

int integer(const std::string& text, int min, int max, const std::string& what)
{
    // The check is on the value rather than the spelling, so '4.0' passes as 4.
    const double value = number(text, min, max, what);
    if (value != std::floor(value))
        fail(what + ": '" + text + "' is not a whole number");
    return static_cast<int>(value);
}

// bends[i] shapes the segment from points[i] to points[i + 1], so there must be one bend fewer
// than points. x runs from 0 to 1 without decreasing; two points with equal x make a vertical
// jump. A default Curve is a straight ramp upwards.
struct Curve
{
    std::vector<std::pair<double, double>> points { { 0.0, 0.0 }, { 1.0, 1.0 } };
    std::vector<double> bends { 0.0 };
    int brush = 10;
};

// Held levels over equal steps; neighbours with the same level merge into one flat segment.
Curve heldLevels(const std::vector<std::pair<double, double>>& intervals, int brush)
{
    // intervals must not be empty and its first entry must start at 0. For gate 'x.' the input (0,
    // 1), (0.5, 0) gives points (0, 1), (0.5, 1), (0.5, 0), (1, 0) and three zero bends.
    Curve curve;
    curve.points.clear();
    curve.bends.clear();
    curve.brush = brush;
    double level = intervals.front().second;
    curve.points.emplace_back(0.0, level);
    for (const auto& [start, value] : intervals)
    {
        if (value == level)
            continue;
        curve.points.emplace_back(start, level);
        curve.points.emplace_back(start, value);
        level = value;
    }
    curve.points.emplace_back(1.0, level);
    curve.bends.assign(curve.points.size() - 1, 0.0);
    return curve;
}

Curve heldSteps(const std::vector<double>& levels, int brush)
{
    std::vector<std::pair<double, double>> intervals;
    for (size_t i = 0; i < levels.size(); ++i)
        intervals.emplace_back(static_cast<double>(i) / static_cast<double>(levels.size()), levels[i]);
    return heldLevels(intervals, brush);
}

Curve pointList(const std::vector<std::pair<double, double>>& points, const std::vector<double>& bends, int brush)
{
    Curve curve;
    curve.points = points;
    curve.bends = bends;
    curve.brush = brush;
    return curve;
}

// One character per step of equal length: x is on, . is off, and h is on for the first half of its
// step. Adjacent x steps merge in heldLevels into one long level without a gap.
Curve gate(const std::string& steps)
{
    if (steps.empty())
        fail("gate: no steps");
    std::vector<std::pair<double, double>> intervals;
    const double width = 1.0 / static_cast<double>(steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const double start = static_cast<double>(i) * width;
        const char step = steps[i];
        if (step == 'x')
            intervals.emplace_back(start, 1.0);
        else if (step == 'h')
        {
            intervals.emplace_back(start, 1.0);
            intervals.emplace_back(start + 0.5 * width, 0.0);
        }
        else if (step == '.')
            intervals.emplace_back(start, 0.0);
        else
            fail(std::string("gate: unknown step '") + step + "'");
    }
    return heldLevels(intervals, 30);
}

Curve euclid(const std::string& spec)
{
    const auto parts = split(spec, '/');
    if (parts.size() != 2)
        fail("euclid: write <hits>/<steps>");
    // Steps come first because they bound the hits.
    const int steps = integer(parts[1], 1, 64, "euclid steps");
    const int hits = integer(parts[0], 0, steps, "euclid hits");
    std::string pattern;
    // For 3/8 the remainders are 0 3 6 1 4 7 2 5, and those below 3 turn into hits, giving
    // 'x..x..x.'. No hits gives all rests; hits equal to steps fills every step.
    for (int i = 0; i < steps; ++i)
        pattern += (i * hits) % steps < hits ? 'x' : '.';
    return gate(pattern);
}

// The same seed yields the same levels on every platform, as uint32_t arithmetic wraps by
// definition. The constants are part of the presets: changing one changes the curves of presets
// that use rand.
Curve pseudoRandom(const std::string& spec)
{
    const auto parts = split(spec, '#');
    if (parts.size() != 2)
        fail("rand: write rand<steps>#<seed>");
    const int steps = integer(parts[0], 1, 64, "rand steps");
    uint32_t state = static_cast<uint32_t>(integer(parts[1], 0, 1 << 30, "rand seed")) * 2654435761u + 1u;
    std::vector<double> levels;
    for (int i = 0; i < steps; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly. Its
        // remainder by 9 gives nine levels from 0 to 1 in steps of 0.125.
        levels.push_back(static_cast<double>((state >> 24) % 9u) / 8.0);
    }
    return heldSteps(levels, 30);
}

// divisor is both the highest value accepted and the scale: with 24, an item 12 becomes 0.5 and 24
// becomes 1.
std::vector<double> levelList(const std::string& spec, double divisor, const std::string& what)
{
    std::vector<double> levels;
    for (const auto& item : split(spec, '|'))
        levels.push_back(number(item, 0.0, divisor, what) / divisor);
    if (levels.empty())
        fail(what + ": no levels");
    return levels;
}

// A bend written after a point belongs to the segment that starts there.
// '0/0~.3|.35/1|.65/1~-.3|1/0' gives four points and the bends 0.3, 0, -0.3.
Curve explicitPoints(const std::string& spec)
{
    std::vector<std::pair<double, double>> points;
    std::vector<double> bends;
    for (const auto& item : split(spec, '|'))
    {
        const auto bendParts = split(item, '~');
        const auto xy = split(bendParts[0], '/');
        if (xy.size() != 2 || bendParts.size() > 2)
            fail("pts: write <x>/<y>[~<bend>], not '" + item + "'");
        const double x = number(xy[0], 0.0, 1.0, "point x");
        // Equal x is allowed, for a vertical jump.
        if (! points.empty() && x < points.back().first)
            fail("pts: x must not decrease");
        points.emplace_back(x, number(xy[1], 0.0, 1.0, "point y"));
        bends.push_back(bendParts.size() == 2 ? number(bendParts[1], -1.0, 1.0, "bend") : 0.0);
    }
    if (points.size() < 2 || points.front().first != 0.0 || points.back().first != 1.0)
        fail("pts: the points must run from x 0 to x 1");
    // The last point starts no segment, so its bend goes; this restores one bend fewer than
    // points.
    bends.pop_back();
    return pointList(points, bends, 10);
}

// The same sine the curve editor draws with eight bent segments.
Curve sine()
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i / 8.0, 0.5 + 0.5 * std::sin(2.0 * M_PI * i / 8.0));
    // Set as a plain 0.5 so that the end equals the start exactly, with no rounding left from
    // std::sin.
    points.emplace_back(1.0, 0.5);
    const double quarter[4] = { -0.33 / 11.0, -2.1 / 11.0, 2.1 / 11.0, 0.33 / 11.0 };
    std::vector<double> bends;
    for (int i = 0; i < 8; ++i)
        bends.push_back(quarter[i % 4]);
    return pointList(points, bends, 10);
}

// Splits at the first colon into kind and argument. up, down and rand carry their details inside
// kind instead, so they are matched by prefix.
Curve shape(const std::string& spec)
{
    const auto colon = spec.find(':');
    const std::string kind = spec.substr(0, colon);
    const std::string argument = colon == std::string::npos ? std::string() : spec.substr(colon + 1);

    if (kind.rfind("up", 0) == 0 || kind.rfind("down", 0) == 0)
    {
        const bool rising = kind[0] == 'u';
        const auto bendParts = split(kind, '~');
        if (bendParts[0] != (rising ? "up" : "down") || bendParts.size() > 2)
            fail("unknown shape '" + spec + "'");
        const double bend = bendParts.size() == 2 ? number(bendParts[1], -1.0, 1.0, "bend") : 0.0;
        return pointList({ { 0.0, rising ? 0.0 : 1.0 }, { 1.0, rising ? 1.0 : 0.0 } }, { bend }, rising ? 60 : 50);
    }
    if (kind == "tri")
        return pointList({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }, { 0.0, 0.0 }, 20);
    if (kind == "sine")
        return sine();
    if (kind == "square")
        return gate("x.");
    if (kind == "pulse")
    {
        const double width = number(argument, 0.0, 1.0, "pulse width");
        return heldLevels({ { 0.0, 1.0 }, { width, 0.0 } }, 40);
    }
    if (kind == "spike")
    {
        const auto parts = split(argument, '/');
        if (parts.size() != 2)
            fail("spike: write spike:<x>/<width>");
        // The width is read first, as it limits where the peak may stand: .5/.3 allows 0.15 to
        // 0.85 and gives points at 0.35, 0.5 and 0.65, so the feet stay within 0 to 1.
        const double width = number(parts[1], 0.0, 1.0, "spike width");
        const double x = number(parts[0], 0.5 * width, 1.0 - 0.5 * width, "spike position");
        return pointList({ { 0.0, 0.0 }, { x - 0.5 * width, 0.0 }, { x, 1.0 }, { x + 0.5 * width, 0.0 }, { 1.0, 0.0 } },
                         { 0.0, 0.45, -0.45, 0.0 }, 10);
    }
    if (kind == "gate")
        return gate(argument);
    if (kind == "steps")
        return heldSteps(levelList(argument, 1.0, "steps"), 30);
    if (kind == "semis")
        return heldSteps(levelList(argument, 24.0, "semis"), 30);
    if (kind == "euclid")
        return euclid(argument);
    // rand takes no colon: 'rand32#11' passes '32#11' on.
    if (kind.rfind("rand", 0) == 0 && colon == std::string::npos)
        return pseudoRandom(kind.substr(4));
    if (kind == "pts")
        return explicitPoints(argument);
    fail("unknown shape '" + spec + "'");
}

const std::map<std::string, int>& filterTypes()
{
    static const std::map<std::string, int> types {
        { "lp24", 10 },  { "lp18", 20 },  { "lp12", 30 },    { "lp6", 40 },     { "bp12", 50 },    { "bp126", 60 },
        { "bp612", 70 }, { "bp6", 80 },   { "hp24", 90 },    { "hp18", 100 },   { "hp12", 110 },   { "hp6", 120 },
        { "notcha", 130 }, { "notchb", 140 }, { "ap4", 150 }, { "ap3", 160 },   { "ap2", 170 },    { "ap1", 180 },
        { "formant", 200 }, { "comb+", 220 }, { "comb-", 230 },
    };
    return types;
}

// Beat parameter values by note value; the cycle is that many quarter notes long.
const std::map<std::string, int>& beats()
{
    static const std::map<std::string, int> table {
        { "64/4", 1 }, { "32/4", 2 },  { "16/4", 3 },  { "12/4", 4 },  { "8/4", 5 },   { "6/4", 6 },
        { "4/4", 7 },  { "3/4", 8 },   { "2/4", 9 },   { "3/8", 10 },  { "1/4", 11 },  { "3/16", 12 },
        { "1/8", 13 }, { "3/32", 14 }, { "1/16", 15 }, { "1/32", 16 },
    };
    return table;
}

const std::map<std::string, int>& destinations()
{
    static const std::map<std::string, int> table {
        { "f1freq", 2100 },  { "f2freq", 2200 },  { "f1res", 2300 },   { "f2res", 2400 },   { "f1drive", 2500 },
        { "f2drive", 2600 }, { "f1vol", 2700 },   { "f2vol", 2800 },   { "f1pan", 2900 },   { "f2pan", 3000 },
        { "f1form", 3010 },  { "f2form", 3020 },  { "m1rate", 3400 },  { "m1scale", 3600 }, { "m2rate", 3700 },
        { "m2scale", 3900 }, { "m3rate", 4000 },  { "m3scale", 4200 }, { "m4rate", 4300 },  { "m4scale", 4500 },
    };
    return table;
}

// Collects one preset. Construct it, call apply for each word, then finish, which checks and
// assembles the parts without changing them. A new object is needed for each preset, because
// settings and the defined and routed marks carry over from word to word.
class DocumentBuilder
{
public:
    // Fills in defaults first, so settings that a design does not name still appear in the
    // document.
    explicit DocumentBuilder(const PresetRow& row)
    {
        params = json::object();
        setParam("dry_wet", 1.0);
        setParam("enabled", 1.0);
        for (const char* slot : { "1", "2" })
        {
            const std::string prefix = std::string("fil") + slot + "_";
            // With the types set below, slot 1 starts as a low-pass at the top of the cutoff range
            // and slot 2 as a high-pass at its bottom.
            setParam(prefix + "freq", slot[0] == '1' ? 20000.0 : 20.0);
            for (const char* name : { "formant", "res", "drive", "vol", "pan" })
                setParam(prefix + name, 0.0);
            setParam(prefix + "enabled", 1.0);
        }
        misc = { { "routing", 2.0 }, { "mseg_selected", 1.0 } };
        for (int n = 1; n <= 4; ++n)
        {
            const std::string prefix = "mseg" + std::to_string(n) + "_";
            const std::pair<const char*, double> defaults[] = { { "rate", 1.0 },   { "beat", 7.0 },   { "smooth", 0.0 },
                                                                { "grid_x", 8.0 }, { "grid_y", 4.0 }, { "scale", 1.0 },
                                                                { "rand", 0.0 } };
            for (const auto& [name, value] : defaults)
                setParam(prefix + name, value);
            misc[prefix + "timemode"] = 20.0;
            misc[prefix + "bi"] = 2.0;
            misc[prefix + "run"] = 10.0;
            misc[prefix + "brush"] = 10.0;
            // All four curves are present in the document, drawn or not; an undrawn one keeps this
            // straight ramp.
            curves[n - 1] = curveDocument(Curve(), 0.0, 0.0);
        }
        filter = { { "fil1_type", 10.0 }, { "fil2_type", 90.0 } };
        strings = { { "preset_name", row.name },
                    { "preset_author", row.author },
                    { "preset_comment", row.comment },
                    { "preset_category", "Sync to Track" },
                    { "preset_date", row.date } };
    }

    // Sorts a word by how it begins or what it contains. A later word overwrites an earlier one
    // for the same setting, except for curves, where a second drawing is refused, and routings,
    // which gather in a list.
    void apply(const std::string& word)
    {
        if (word == "par")
            misc["routing"] = 1.0;
        else if (word.rfind("mix=", 0) == 0)
            setParam("dry_wet", number(word.substr(4), 0.0, 1.0, "mix"));
        else if (word.rfind("s1=", 0) == 0 || word.rfind("s2=", 0) == 0)
            slot(word.substr(1, 1), word.substr(3));
        else if (word.find('>') != std::string::npos)
            routing(word);
        else if (word.size() > 3 && word[0] == 'c' && word[2] == '=')
            curve(integer(word.substr(1, 1), 1, 4, "curve number"), word.substr(3));
        else
            fail("unknown word '" + word + "'");
    }

    json finish() const
    {
        // A drawn curve without a routing would have no effect, and a routed one never drawn would
        // silently use the default ramp, so both are refused. An unused curve passes, as both
        // marks are false.
        for (int n = 1; n <= 4; ++n)
            if (defined[n - 1] != routed[n - 1])
                fail("curve " + std::to_string(n) + (defined[n - 1] ? " moves but has no routing" : " is routed but not drawn"));
        json document;
        document["audio_params"] = params;
        document["modulation"] = routings;
        document["mseg_data"] = json::array({ curves[0], curves[1], curves[2], curves[3] });
        document["non_audio"] = { { "filter", filter }, { "misc", misc }, { "string", strings } };
        document["version"] = { { "major", 1 }, { "minor", 0 }, { "patch", 2 }, { "preset_version", 1 } };
        return document;
    }

private:
    void setParam(const std::string& id, double value)
    {
        params[id] = f32(value);
    }

    // The first field is the filter type and the rest may come in any order. 'lp24,900,r.4,v5.25'
    // stores type 10, cutoff 900, resonance 0.4 and volume 5.25; settings not named keep what they
    // had.
    void slot(const std::string& slot, const std::string& spec)
    {
        const auto fields = split(spec, ',');
        const auto type = filterTypes().find(fields.front());
        if (type == filterTypes().end())
            fail("unknown filter type '" + fields.front() + "'");
        filter["fil" + slot + "_type"] = static_cast<double>(type->second);
        const std::string prefix = "fil" + slot + "_";
        for (size_t i = 1; i < fields.size(); ++i)
        {
            const auto& field = fields[i];
            if (field == "off")
                setParam(prefix + "enabled", 0.0);
            else if (! field.empty() && std::isdigit(static_cast<unsigned char>(field[0])))
                setParam(prefix + "freq", number(field, 20.0, 20000.0, "cutoff"));
            else if (field.size() > 1 && field[0] == 'r')
                setParam(prefix + "res", number(field.substr(1), 0.0, 1.0, "resonance"));
            else if (field.size() > 1 && field[0] == 'f')
                setParam(prefix + "formant", number(field.substr(1), 0.0, 1.0, "formant"));
            else if (field.size() > 1 && field[0] == 'd')
                setParam(prefix + "drive", number(field.substr(1), 0.0, 1.0, "drive"));
            else if (field.size() > 1 && field[0] == 'v')
                setParam(prefix + "vol", number(field.substr(1), -55.0, 15.0, "volume"));
            else if (field.size() > 1 && field[0] == 'p')
                setParam(prefix + "pan", number(field.substr(1), -1.0, 1.0, "pan"));
            else
                fail("unknown slot field '" + field + "'");
        }
    }

    void curve(int n, const std::string& spec)
    {
        const auto at = spec.find('@');
        if (at == std::string::npos)
            fail("curve " + std::to_string(n) + ": write <shape>@<beat>");
        if (defined[n - 1])
            fail("curve " + std::to_string(n) + " is drawn twice");
        defined[n - 1] = true;

        const auto drawn = shape(spec.substr(0, at));
        auto options = split(spec.substr(at + 1), ',');
        std::string beat = options.front();
        const std::string prefix = "mseg" + std::to_string(n) + "_";
        // A trailing T changes the time mode and is then cut, as the table has no T entries: 1/8T
        // looks up 1/8 and stores 13.
        if (! beat.empty() && beat.back() == 'T')
        {
            misc[prefix + "timemode"] = 40.0;
            beat.pop_back();
        }
        const auto beatValue = beats().find(beat);
        if (beatValue == beats().end())
            fail("unknown note value '" + options.front() + "'");
        setParam(prefix + "beat", beatValue->second);
        misc[prefix + "brush"] = static_cast<double>(drawn.brush);

        double phaseLeft = 0.0, phaseRight = 0.0;
        for (size_t i = 1; i < options.size(); ++i)
        {
            const auto& option = options[i];
            if (option == "bi")
                misc[prefix + "bi"] = 1.0;
            else if (option.rfind("sm", 0) == 0)
                setParam(prefix + "smooth", integer(option.substr(2), 0, 100, "smooth"));
            else if (option.rfind("sc", 0) == 0)
                setParam(prefix + "scale", number(option.substr(2), 0.0, 2.0, "scale"));
            else if (option.rfind("pl", 0) == 0)
                phaseLeft = number(option.substr(2), 0.0, 1.0, "left phase");
            else if (option.rfind("ph", 0) == 0)
                phaseRight = number(option.substr(2), 0.0, 1.0, "right phase");
            else
                fail("unknown curve option '" + option + "'");
        }
        // Done last, because the phases are stored inside the curve's document and are known only
        // after the options.
        curves[n - 1] = curveDocument(drawn, phaseLeft, phaseRight);
    }

    // For 'c1>f1freq=.18' this stores source 100, destination 2100 and amount 0.18 as a 32-bit
    // float. Two routings with the same ends both stay in the list.
    void routing(const std::string& word)
    {
        const auto arrow = word.find('>');
        const auto equals = word.find('=', arrow);
        if (equals == std::string::npos)
            fail("routing '" + word + "': write <source>><destination>=<amount>");
        const std::string source = word.substr(0, arrow);
        // st is the one source that is not a curve, so it marks nothing in routed and finish
        // expects no drawing for it.
        int sourceId = 500;
        if (source != "st")
        {
            if (source.size() != 2 || source[0] != 'c')
                fail("unknown source '" + source + "'");
            const int n = integer(source.substr(1), 1, 4, "curve number");
            routed[n - 1] = true;
            sourceId = n * 100;
        }
        const auto destination = destinations().find(word.substr(arrow + 1, equals - arrow - 1));
        if (destination == destinations().end())
            fail("unknown destination in '" + word + "'");
        routings.push_back({ { "amount", f32(number(word.substr(equals + 1), -4.0, 4.0, "amount")) },
                             { "dst", destination->second },
                             { "src", sourceId } });
    }

    static json curveDocument(const Curve& curve, double phaseLeft, double phaseRight)
    {
        json points = json::array();
        for (const auto& [x, y] : curve.points)
            points.push_back({ { "x", f32(x) }, { "y", f32(y) } });
        json bends = json::array();
        for (double bend : curve.bends)
            bends.push_back({ { "curve", f32(bend) } });
        return { { "curves", bends }, { "phase_left", f32(phaseLeft) }, { "phase_right", f32(phaseRight) }, { "points", points } };
    }

    json params, misc, filter, strings;
    // Starts as an array because a json value is null by default, and a design without routings
    // would then write null.
    json routings = json::array();
    json curves[4];
    // curve sets defined, routing sets routed and finish compares them; index 0 is curve 1.
    bool defined[4] {};
    bool routed[4] {};
};
} // namespace

nlohmann::json makePresetDocument(const PresetRow& row)
{
    DocumentBuilder builder(row);
    std::istringstream words(row.design);
    for (std::string word; words >> word;)
    {
        // Messages from the builder do not name the preset, so its name is put in front here and
        // again around finish.
        try
        {
            builder.apply(word);
        }
        catch (const DesignError& error)
        {
            throw DesignError(std::string(row.name) + ": " + error.what());
        }
    }
    try
    {
        return builder.finish();
    }
    catch (const DesignError& error)
    {
        throw DesignError(std::string(row.name) + ": " + error.what());
    }
}
