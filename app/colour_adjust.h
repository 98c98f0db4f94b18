// The colour adjustment of the video, passed by name from the settings and
// the colour dialog to the engine wrappers, never as a bare list of values.
#pragma once

struct ColourAdjust {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;
    int contrast = 0;
};
