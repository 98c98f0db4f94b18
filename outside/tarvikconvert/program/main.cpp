// TarvikConvert: converts one group's task for the player (converter_run.h).
#include <string>
#include <vector>

#include "outside/tarvikconvert/program/converter_run.h"

int main(int argc, char** argv) { return RunConverter(std::vector<std::string>(argv, argv + argc)); }
