#pragma once

#include "presets/PresetManager.h"
#include <sqlite3.h>

namespace kvn::test
{
// Another connection to presets.db in a transaction that holds a lock, as another window of
// the plug-in may while it writes: IMMEDIATE keeps other writers out, EXCLUSIVE readers too.
class HeldDatabase
{
public:
    explicit HeldDatabase(const char* begin)
    {
        const auto path = PresetManager::getDatabaseFile().getFullPathName();
        held = sqlite3_open_v2(path.toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
               && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ~HeldDatabase()
    {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    bool held = false;

private:
    sqlite3* db = nullptr;
};
} // namespace kvn::test
