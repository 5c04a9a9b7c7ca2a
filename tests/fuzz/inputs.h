// The fuzzer's inputs: seeded mutations of scripts, of calls of built-ins, and of outside data.
#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

enum class Target {
    Script,     // script text; only built-ins that touch nothing outside the interpreter are on
    Arguments,  // one call with awkward arguments; file built-ins get harmless names
    DataFile,   // a program, icon, shortcut or CSV file, for the built-ins that parse those
    MenuFile,
    DialogControl,
    KeyText,
    Tag,
    DialogDefinition,  // the variables of a whole dialog, set by a script that may only compute
};

struct Input {
    Target Kind;
    std::string Bytes;
};

/// Seed texts by the name of their folder.
using Corpus = std::map<std::string, std::vector<std::string>>;

/// Makes the variables that the calls of Target::Arguments use.
extern const char* const kPrelude;

/// The lower-case names of the built-ins that may run, in the order of the keyword table.
std::vector<std::string> AllowedBuiltins(bool withFiles);

class Generator {
public:
    Generator(const Corpus& corpus, uint32_t seed, uint32_t batch);

    Input Next(Target kind);

private:
    size_t Below(size_t limit) { return limit ? random_() % limit : 0; }
    template <typename Range>
    auto Pick(const Range& range) {
        return range[Below(std::size(range))];
    }

    std::string Mutated(const std::string& folder, bool binary);
    void MutateOnce(std::string& bytes, const std::string& other, bool binary);
    std::string Call();

    const Corpus& corpus_;
    std::mt19937 random_;
};

}  // namespace fuzz
