#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

// Sets the locale variables the program reads (LC_ALL, LC_CTYPE, LANG) for
// one test, so that a test never depends on the machine's; puts them back
// as they were afterwards. Only the variables change: the C library's locale
// stays as it is, since a machine need not have the locale named.
class ScopedLocale {
public:
    // LANG = `lang`; LC_ALL and LC_CTYPE unset.
    explicit ScopedLocale(const std::string& lang) : ScopedLocale("", "", lang) {}
    // Each empty string unsets its variable.
    ScopedLocale(const std::string& lcAll, const std::string& lcCtype, const std::string& lang) {
        Set(0, lcAll);
        Set(1, lcCtype);
        Set(2, lang);
    }
    ~ScopedLocale() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i])
                ::setenv(Names[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(Names[i]);
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    static constexpr const char* Names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

    void Set(int i, const std::string& value) {
        if (const char* old = std::getenv(Names[i]))
            saved_[i] = old;
        if (value.empty())
            ::unsetenv(Names[i]);
        else
            ::setenv(Names[i], value.c_str(), 1);
    }

    std::optional<std::string> saved_[3];
};

} // namespace testing_support
