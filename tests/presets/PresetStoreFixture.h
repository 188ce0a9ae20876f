#pragma once

#include "presets/PresetManager.h"
#include "toolkit/ConfigFileManager.h"
#include "toolkit/TemporaryHome.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A temporary HOME with the per-user data folder made as the editor makes it (by reading the
// settings first), and the sqlite3 command-line tool to look at presets.db from outside.
class PresetStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvn::QuorvaneConfigFileManager::getInstance().loadFromFile();
    }

    static juce::File presetFolder()
    {
        return kvn::PresetManager::getPresetFolder();
    }

    // The output of the sqlite3 tool on presets.db: one line per row, columns separated by '|'.
    static std::string sqlite(const std::string& sql)
    {
        juce::ChildProcess process;
        const juce::StringArray arguments { "sqlite3", "-batch", "-noheader", "-separator", "|",
                                            kvn::PresetManager::getDatabaseFile().getFullPathName(),
                                            juce::String::fromUTF8(sql.c_str()) };
        if (! process.start(arguments, juce::ChildProcess::wantStdOut))
            return "sqlite3 did not start";
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish(10000);
        return output.toStdString();
    }

    static nlohmann::json indexDocument(const std::string& name, const std::string& author = "Someone",
                                        const std::string& comment = "", const std::string& date = "2024-01-01 12:00",
                                        const std::string& category = "Other")
    {
        return { { "non_audio",
                   { { "string",
                       { { "preset_name", name },
                         { "preset_author", author },
                         { "preset_comment", comment },
                         { "preset_date", date },
                         { "preset_category", category } } } } } };
    }

    // A user preset file where the save dialog puts it.
    static juce::File writeUserPreset(const nlohmann::json& document)
    {
        return writeFile(kvn::PresetManager::fileForName(document.at("non_audio").at("string").at("preset_name").get<std::string>()),
                         document.dump());
    }

    static juce::File writeFile(const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData(bytes.data(), bytes.size());
        return file;
    }

    static std::vector<std::string> namesOf(const std::vector<PresetMetaData>& rows)
    {
        std::vector<std::string> names;
        for (const auto& row : rows)
            names.push_back(row.name);
        return names;
    }

    TemporaryHome home;
};
