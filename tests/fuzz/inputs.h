// The fuzzer's inputs: seeded mutations of scripts, of calls of built-ins, and of outside data.
#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/keywords.h"

namespace fuzz {

enum class Target {
    Script,     // script text; only built-ins that touch nothing outside the interpreter are on
    Arguments,  // one call with awkward arguments, all of them from fixed texts and numbers
    DataFile,   // a program, icon, shortcut or CSV file, for the built-ins that parse those
    MenuFile,
    DialogControl,
    KeyText,
    Tag,
    DialogDefinition,  // the variables of a whole dialog, set by a script that may only compute
    Edges,             // calls with texts and numbers at the lengths and values where system functions break
};

/// What stands in the other arguments of a call that tries an edge in one. OnFullVolume is Plain with texts that
/// name the files of the full volume, where the writers run out of room. AcrossDrives is Plain with the first text
/// naming a file of the work folder and the others files of the full volume, so that a copy, a move or an append
/// goes from drive C: over an existing file of another drive.
enum class Others { Blank, Plain, OnFullVolume, AcrossDrives, Mixed };

/// What one batch tries. A worker's batches are numbered from a multiple of kBatchesPerWorker; each first
/// runs a batch of every other target, then one round of the edge rota with blank and plain other arguments, with
/// those on the full volume where another argument is a text, and across drives where the call takes two texts,
/// then mixes the other targets, edges at random and further rounds with other arguments at random.
struct Plan {
    Target Kind;
    bool Mixed;     // edges at random, not a turn of the rota
    uint64_t Turn;  // of the rota, counted from 0 for the first round
    bool FirstRound;
};

/// Must match scripts/fuzz.
constexpr uint32_t kBatchesPerWorker = 1'000'000;

Plan PlanBatch(uint32_t batch);

struct Input {
    Target Kind;
    std::string Bytes;
};

/// Seed texts by the name of their folder.
using Corpus = std::map<std::string, std::vector<std::string>>;

/// Makes the variables that the calls of Target::Arguments and Target::Edges use.
extern const char* const kPrelude;

/// Whether the keyword is a built-in function that a script calls by its name.
bool IsBuiltinFunction(const KeywordRecord& keyword);
/// The lower-case names of the built-ins that a mutated script may call, in the order of the keyword table.
std::vector<std::string> SelfContainedBuiltins();
/// The lower-case names of the built-ins that the generated calls reach: all but those that cannot run here.
std::vector<std::string> ReachableBuiltins();

class Generator {
public:
    Generator(const Corpus& corpus, uint32_t seed, uint32_t batch);

    Input Next(Target kind);

    /// The calls of a batch of Target::Edges.
    std::vector<std::string> EdgeCalls(const Plan& plan);

private:
    size_t Below(size_t limit) { return limit ? random_() % limit : 0; }
    template <typename Range>
    auto Pick(const Range& range) {
        return range[Below(std::size(range))];
    }

    std::string Mutated(const std::string& folder, bool binary);
    void MutateOnce(std::string& bytes, const std::string& other, bool binary);
    std::string Call();
    std::string Handle(std::string_view name);
    std::string Edge(zor::ArgTypeCode type);
    std::string Other(std::string_view name, size_t index, zor::ArgTypeCode type, Others rest);

    const Corpus& corpus_;
    std::mt19937 random_;
};

}  // namespace fuzz
