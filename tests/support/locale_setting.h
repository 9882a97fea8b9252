// LC_ALL set for the life of one value and then put back as it was, so that
// a test can choose the locale the program reads from the environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

struct LocaleSetting {
    explicit LocaleSetting(const char* lcAll) {
        if (const char* value = std::getenv("LC_ALL")) former = value;
        ::setenv("LC_ALL", lcAll, 1);
    }
    ~LocaleSetting() {
        if (former) {
            ::setenv("LC_ALL", former->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }
    LocaleSetting(const LocaleSetting&) = delete;
    LocaleSetting& operator=(const LocaleSetting&) = delete;
    std::optional<std::string> former;
};

}  // namespace testing_support
