/*
 * Rethrows the exception now being handled so that its type can select the text.
 */
#include "platform/core/call_guard.h"

#include <exception>

namespace core {

const char* CaughtExceptionText() noexcept {
    try {
        throw;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace core
