#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <iostream>

namespace kvn
{

/** One machine-readable line of the host's stdout: a key, then tab-separated fields. */
class OutputLine
{
public:
    explicit OutputLine (const juce::String& key) : text (key) {}

    OutputLine& add (const juce::String& field)
    {
        // A tab or newline inside a field would break the line apart for a reader.
        text << '\t' << field.replaceCharacters ("\t\r\n", "   ");
        return *this;
    }

    OutputLine& add (const char* field) { return add (juce::String (field)); }
    OutputLine& add (int value) { return add (juce::String (value)); }
    OutputLine& add (juce::int64 value) { return add (juce::String (value)); }

    OutputLine& add (double value)
    {
        char number[32];
        std::snprintf (number, sizeof (number), "%.9g", value);
        return add (juce::String (number));
    }

    OutputLine& add (float value) { return add ((double) value); }

    void print() const { std::cout << text << '\n'; }

private:
    juce::String text;
};

} // namespace kvn
