// A file that exists while a unit test needs it.
#pragma once

#include <doctest.h>

#include <cstdio>
#include <string>
#include <string_view>

class ScratchFile {
public:
    ScratchFile(std::string path, std::string_view content) : path_(std::move(path)) {
        FILE* file = std::fopen(path_.c_str(), "wb");
        REQUIRE(file);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    ScratchFile(const ScratchFile&) = delete;
    ~ScratchFile() { std::remove(path_.c_str()); }

private:
    const std::string path_;
};
