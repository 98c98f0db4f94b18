/*
 * Keeps one LogProfile and a detached flag behind a single mutex, and readers take a copy under
 * that lock. Attach stores a profile and clears the flag. Detach sets the flag and then destroys
 * the logger, unless the stored profile keeps it.
 */
#include "foundation/helpers/log_profile.h"

#include <mutex>

#include "foundation/helpers/log.h"

namespace {

struct ProfileState {
    std::mutex lock;
    LogProfile profile = kDefaultLogProfile;
    bool detached = false;
};

// Function-local, so a module's attach can use it before the module's
// namespace-scope objects are built.
ProfileState& State() {
    static ProfileState state;
    return state;
}

}  // namespace

void InstallLogProfile(const LogProfile& profile) {
    ProfileState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.profile = profile;
}

LogProfile InstalledLogProfile() {
    ProfileState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.profile;
}

void AttachModuleLog(const LogProfile& profile) {
    ProfileState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.profile = profile;
    state.detached = false;
}

void DetachModuleLog() {
    {
        ProfileState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.profile.keptAtDetach) return;
        state.detached = true;
    }
    // Runs after the guard's block has closed, so the profile lock is free during the teardown and
    // ModuleLogDetached already answers true.
    CLog::DestroyInstance();
}

bool ModuleLogDetached() {
    ProfileState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.detached;
}
