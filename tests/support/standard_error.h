// What a piece of code writes to standard error, caught through a pipe.
#pragma once

#include <unistd.h>

#include <string>

namespace testing_support {

// Runs action with standard error going into a pipe and gives back what it
// wrote, also when the action ends by throwing. The pipe holds 64 KiB, far
// more than any line of the program.
template <typename Action>
std::string standardErrorOf(Action action) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "(no pipe)";
    const int formerError = dup(STDERR_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    auto giveBack = [&] {
        dup2(formerError, STDERR_FILENO);
        close(formerError);
    };
    try {
        action();
    } catch (...) {
        giveBack();
        close(pipeEnds[0]);
        throw;
    }
    giveBack();
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    return text;
}

}  // namespace testing_support
