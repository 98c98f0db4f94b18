// Switches the process time zone for one scope and restores the one before.
#pragma once

#include <ctime>

#include "tests/support/scoped_env.h"

namespace testsupport {

// Central European time with summer time from the last Sunday of March
// (02:00) to the last Sunday of October (03:00).
inline constexpr char kSummerTimeZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : zone_("TZ", zone) { tzset(); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    struct ReloadOnExit {
        ~ReloadOnExit() { tzset(); }
    };
    // Members end in reverse order: TZ is restored first, then reloaded.
    ReloadOnExit reload_;
    ScopedEnv zone_;
};

}  // namespace testsupport
