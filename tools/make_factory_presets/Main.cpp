// Writes the factory preset documents, one "<preset name>.json" per preset, into the folder given
// as the first argument. The names the build expects follow; they must be exactly the table's,
// so that the build's list of outputs and the table cannot drift apart.

#include "FactoryPresetTable.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: make_factory_presets <output folder> [expected preset name]...\n";
        return 2;
    }

    try
    {
        const std::filesystem::path folder = std::filesystem::u8path(argv[1]);
        std::set<std::string> expected(argv + 2, argv + argc);
        std::set<std::string> written;
        std::filesystem::create_directories(folder);

        for (const auto& row : factoryPresetTable())
        {
            if (! written.insert(row.name).second)
                throw DesignError(std::string("the table holds ") + row.name + " twice");
            const auto text = makePresetDocument(row).dump();
            std::ofstream file(folder / std::filesystem::u8path(std::string(row.name) + ".json"), std::ios::binary);
            file << text;
            if (! file.flush())
                throw DesignError(std::string("cannot write ") + row.name + ".json");
        }

        if (argc > 2 && written != expected)
            throw DesignError("the build's list of factory presets differs from the table");
    }
    catch (const std::exception& error)
    {
        std::cerr << "make_factory_presets: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
