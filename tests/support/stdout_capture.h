#pragma once

// Runs a piece of the program with standard output sent to a temporary file
// and returns the bytes it printed.

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/console_output.h"

namespace loopfinder {

template <typename Body>
std::string captureStdout(Body&& body) {
    flushStdout();
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        throw std::runtime_error("cannot create a temporary file");
    }
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file), STDOUT_FILENO);
    body();
    flushStdout();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string printed;
    std::rewind(file);
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        printed.append(chunk, got);
    }
    std::fclose(file);
    return printed;
}

}  // namespace loopfinder
