// Names avsrc_krv's logger from a text; the module's attach names it
// "avsrc_krv" already, so nothing calls this.
#pragma once

void SetKrvLoggerName(const char* name);
