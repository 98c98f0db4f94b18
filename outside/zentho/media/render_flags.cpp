/*
 * Keeps two process-wide switches in atomics, both off at first, so that threads can set and read
 * them without a lock.
 */
#include "outside/zentho/media/render_flags.h"

#include <atomic>

namespace zentho {

namespace {

std::atomic<bool> g_rgb16{false};
std::atomic<bool> g_watermarkCheck{false};

}  // namespace

void SetRgb16Rendering(bool on) { g_rgb16.store(on); }
bool Rgb16Rendering() { return g_rgb16.load(); }

void SetWatermarkCheck(bool on) { g_watermarkCheck.store(on); }
bool WatermarkCheck() { return g_watermarkCheck.load(); }

}  // namespace zentho
