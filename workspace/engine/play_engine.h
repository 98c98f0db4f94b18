// Brings the display library and the playback engine up once at start-up,
// before the main window exists, and down once at exit, after it is gone.
#pragma once

void InitPlayEngine();
void UninitPlayEngine();
