// The global rendering settings of AVPLAY_SetDDrawParam and
// AVPLAY_SetVideoParam. The settings load may set them before the engine is
// initialised; rendering reads them per picture.
#pragma once

namespace zentho {

// Render RGB565 instead of RGB32.
void SetRgb16Rendering(bool on);
bool Rgb16Rendering();

// Check the watermark of each key frame.
void SetWatermarkCheck(bool on);
bool WatermarkCheck();

}  // namespace zentho
