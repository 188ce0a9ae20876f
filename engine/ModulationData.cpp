/*
 * Keeps two forms of the routing list in step: JSON objects that are edited, queried and stored,
 * and matrix rows that the audio thread applies. An edit takes routingsLock first and matrixLock
 * second; keep that order, because the reverse could deadlock two threads. Both lists are in
 * insertion order, so the first match in one belongs to the first match in the other. Adding or
 * deleting a routing then refreshes the curves' in-use flags and repaints the triggers.
 */
#include "engine/ModulationData.h"

#include "engine/SafeNumbers.h"

namespace kvn
{
namespace
{
// Stored ids may come back from a document as floating-point numbers: compare them numerically.
bool idEquals(const nlohmann::json& value, int32_t id)
{
    // 100 and 100.0 both match the id 100; a value that is not a number matches nothing.
    return value.is_number() && value.get<double>() == static_cast<double>(id);
}

bool matches(const nlohmann::json& routing, ModSource src, ModDestination dst)
{
    // Reading a const object by key does not add a missing key, so a routing must hold both src
    // and dst.
    return idEquals(routing["src"], (int32_t) src) && idEquals(routing["dst"], (int32_t) dst);
}
} // namespace

ModulationData::ModulationData(ModMatrix* matrix) : modMatrix(matrix) {}

// The pointer leads into the list and the lock taken here ends with the return. A caller that
// reads through it holds routingsLock itself, as getModulationAmount does, and lets go of the
// pointer before the list changes.
const nlohmann::json* ModulationData::findFirst(ModSource src, ModDestination dst) const
{
    const juce::ScopedLock routingsScope(routingsLock);
    for (const auto& routing : routings)
        if (matches(routing, src, dst))
            return &routing;
    return nullptr;
}

// Takes no lock: the caller holds matrixLock for as long as it uses the pointer, since adding or
// erasing rows can move them.
ModMatrixRow* ModulationData::findFirstRow(ModSource src, ModDestination dst)
{
    for (auto& row : modMatrix->matrixRows)
        if (row.source == src && row.destination == dst)
            return &row;
    return nullptr;
}

nlohmann::json ModulationData::makeRouting(ModSource src, ModDestination dst, float amount)
{
    return { { "amount", (double) amount }, { "dst", (int32_t) dst }, { "src", (int32_t) src } };
}

// Does not look for an existing routing: a second one for the same pair gets its own row, and the
// two amounts add up in the destination.
void ModulationData::createModulation(ModSource src, ModDestination dst, float amount)
{
    const juce::ScopedLock routingsScope(routingsLock);
    routings.push_back(makeRouting(src, dst, amount));
    // Built outside the spin lock, because making a row allocates and the audio thread may be
    // spinning on that lock.
    auto row = modMatrix->makeRow(src, dst, amount);
    {
        const juce::SpinLock::ScopedLockType lock(modMatrix->matrixLock);
        modMatrix->matrixRows.push_back(std::move(row));
    }
    refreshInUseFlags();
    repaintTriggers();
}

void ModulationData::createOrEditModulation(ModSource src, ModDestination dst, float amount)
{
    const juce::ScopedLock routingsScope(routingsLock);
    // The critical section is re-entrant, so the calls below may take routingsLock again on this
    // thread.
    if (! hasModulation(src, dst))
    {
        createModulation(src, dst, amount);
        return;
    }

    for (auto& routing : routings)
    {
        if (matches(routing, src, dst))
        {
            routing["amount"] = (double) amount;
            break;
        }
    }
    const juce::SpinLock::ScopedLockType lock(modMatrix->matrixLock);
    // A new amount does not change which sources are in use, so no flags are refreshed here.
    if (auto* row = findFirstRow(src, dst))
        row->amount = amount;
}

void ModulationData::deleteModulation(ModSource src, ModDestination dst)
{
    const juce::ScopedLock routingsScope(routingsLock);
    for (auto it = routings.begin(); it != routings.end(); ++it)
    {
        if (! matches(*it, src, dst))
            continue;

        routings.erase(it);
        {
            const juce::SpinLock::ScopedLockType lock(modMatrix->matrixLock);
            auto& rows = modMatrix->matrixRows;
            // erase needs an iterator, so the row's address is turned back into its index.
            if (auto* row = findFirstRow(src, dst))
                rows.erase(rows.begin() + (row - rows.data()));
        }
        refreshInUseFlags();
        repaintTriggers();
        // The erase made the iterator invalid, so the loop must end here. A duplicate routing for
        // the same pair stays.
        return;
    }
}

bool ModulationData::hasModulation(ModSource src, ModDestination dst) const
{
    return findFirst(src, dst) != nullptr;
}

bool ModulationData::hasModulationWithSource(ModSource src) const
{
    const juce::ScopedLock routingsScope(routingsLock);
    for (const auto& routing : routings)
        if (idEquals(routing["src"], (int32_t) src))
            return true;
    return false;
}

float ModulationData::getModulationAmount(ModSource src, ModDestination dst) const
{
    const juce::ScopedLock routingsScope(routingsLock);
    if (const auto* routing = findFirst(src, dst))
        return (float) (*routing)["amount"].get<double>();
    // A missing routing and one with an amount of 0 read the same; hasModulation tells them apart.
    return 0.0f;
}

// Sources come in list order, and one that is routed here twice appears twice.
std::vector<ModSource> ModulationData::getModulationSourcesForDestination(ModDestination dst) const
{
    const juce::ScopedLock routingsScope(routingsLock);
    std::vector<ModSource> sources;
    for (const auto& routing : routings)
        if (idEquals(routing["dst"], (int32_t) dst))
            sources.push_back((ModSource) routing["src"].get<int32_t>());
    return sources;
}

std::vector<ModDestination> ModulationData::getModulationDestinationsForSource(ModSource src) const
{
    const juce::ScopedLock routingsScope(routingsLock);
    std::vector<ModDestination> destinations;
    for (const auto& routing : routings)
        if (idEquals(routing["src"], (int32_t) src))
            destinations.push_back((ModDestination) routing["dst"].get<int32_t>());
    return destinations;
}

void ModulationData::registerChangeListener(ModMatrixChangeEnabled* listener)
{
    // Stores the pointer without owning it or setting its flag; inUse keeps its value until the
    // next refresh.
    changeListeners.push_back(listener);
}

void ModulationData::setMiscValueTree(juce::ValueTree* misc)
{
    miscListener.onValueChange = [this](juce::ValueTree& tree, const juce::Identifier& property)
    {
        static const juce::Identifier bipolarIds[4] { "mseg1_bi", "mseg2_bi", "mseg3_bi", "mseg4_bi" };
        for (int curve = 0; curve < 4; ++curve)
        {
            if (property == bipolarIds[curve])
            {
                // 1 means bipolar; another value, such as the default 2, switches it off.
                isBipolar[curve] = truncatedInt(tree.getProperty(property)) == 1;
                return;
            }
        }
    };
    // A ValueTree listener belongs to this very tree object, not to the data it shares with other
    // handles, so the object passed in must live on. Values already in the tree are not read, only
    // later changes.
    misc->addListener(&miscListener);
}

void ModulationData::refreshInUseFlags()
{
    // Reads the JSON list, so it has to run after the list was changed. A routing with an amount
    // of 0 still counts as use.
    for (auto* listener : changeListeners)
        listener->inUse.store(hasModulationWithSource((ModSource) listener->source));
}

void ModulationData::repaintTriggers()
{
    for (auto* trigger : triggers)
        trigger->repaint();
}
} // namespace kvn
